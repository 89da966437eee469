// Preset files come from outside: any bytes must end as a preset file or as foundation::Error, never as
// another exception or a crash, and a file that was read must write and read back the same.
#include "QuietLogs.h"

#include <ledgerine/presets/PresetFile.h>

#include <foundation/Error.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quietLogs();
    try {
        auto file =
            ledgerine::PresetFile::fromData(std::string_view(reinterpret_cast<const char*>(data), size));
        const std::string encoded = file.encode();
        if (ledgerine::PresetFile::fromData(encoded).encode() != encoded) std::abort();
    } catch (const foundation::Error&) {
    }
    return 0;
}
