// Any bytes go to the index set unarchiver: it must return a set or throw foundation::Error; what it accepts
// must archive back to the same bytes, since the form has one spelling per set.
#include <foundation/Error.h>
#include <foundation/KeyedArchiver.h>
#include <foundation/KeyedUnarchiver.h>

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto set = foundation::KeyedUnarchiver::unarchiveIndexSet(std::span<const std::uint8_t>(data, size));
        auto bytes = foundation::KeyedArchiver::archive(set);
        if (bytes.size() != size || !std::equal(bytes.begin(), bytes.end(), data)) __builtin_trap();
    } catch (const foundation::Error&) {
    }
    return 0;
}
