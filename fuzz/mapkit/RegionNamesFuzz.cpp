// The region names are a file on disk that anything may have replaced: any bytes must read as a list of names
// or fail with foundation::Error.
#include <mapkit/RegionNames.h>

#include <foundation/Error.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto names =
            mapkit::RegionNames::read(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
        if (names.size() == 0) std::abort();
        names.name("FR", "84");
    } catch (const foundation::Error&) {
    }
    return 0;
}
