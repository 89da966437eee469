#include "QuarkBlock.h"

#if defined(__SANITIZE_ADDRESS__)
#include <glib.h>
#include <link.h>
#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstring>

// The allocator's queries, which GCC's runtime has without a header for them.
extern "C" int __sanitizer_get_ownership(const volatile void* pointer);
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
#endif

namespace screen {

#if defined(__SANITIZE_ADDRESS__)

namespace {

// GLib's own size of a block of the table.
constexpr std::size_t quarkBlockSize = 2048;

struct Search {
    const char* firstName;
    void* block;
};

// The block is the one heap chunk of a table's size that a word of GLib's writable data points to and
// whose second entry names the first quark.
int searchGLib(dl_phdr_info* info, std::size_t, void* data) {
    auto& search = *static_cast<Search*>(data);
    if (search.block || !info->dlpi_name || !std::strstr(info->dlpi_name, "libglib-2.0.so")) return 0;
    for (int index = 0; index < info->dlpi_phnum && !search.block; ++index) {
        const auto& segment = info->dlpi_phdr[index];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_W)) continue;
        const auto* word = reinterpret_cast<void* const*>(info->dlpi_addr + segment.p_vaddr);
        const std::size_t count = segment.p_memsz / sizeof(void*);
        for (std::size_t at = 0; at < count; ++at) {
            void* candidate = word[at];
            if (!candidate || !__sanitizer_get_ownership(candidate) ||
                __sanitizer_get_allocated_size(candidate) != quarkBlockSize * sizeof(char*))
                continue;
            if (static_cast<const char* const*>(candidate)[1] == search.firstName) {
                search.block = candidate;
                break;
            }
        }
    }
    return search.block ? 1 : 0;
}

} // namespace

void keepGLibsFirstQuarkBlock() {
    static bool done = false;
    if (done) return;
    done = true;
    Search search{g_quark_to_string(1), nullptr};
    if (!search.firstName) return;
    dl_iterate_phdr(searchGLib, &search);
    if (search.block) __lsan_ignore_object(search.block);
}

#else

void keepGLibsFirstQuarkBlock() {}

#endif

} // namespace screen
