// Tag set files come from outside: any bytes must end as a tag set or as foundation::Error, and a set
// that was read must write and read back equal.
#include "QuietLogs.h"

#include <ledgerine/tagsets/TagSetFile.h>

#include <foundation/Error.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quietLogs();
    try {
        auto file =
            ledgerine::TagSetFile::fromData(std::string_view(reinterpret_cast<const char*>(data), size));
        auto again = ledgerine::TagSetFile::fromData(ledgerine::TagSetFile::encode(file.tagSet));
        if (!(again.tagSet == file.tagSet)) std::abort();
    } catch (const foundation::Error&) {
    }
    return 0;
}
