// Any bytes as a BMP: its headers, palettes, bit fields and run-length data.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return picture_fuzz::fuzzPicture(data, size, {'B', 'M'});
}
