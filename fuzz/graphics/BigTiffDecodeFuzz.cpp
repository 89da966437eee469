// Any bytes as a BigTIFF: its directories, strips and tiles, read as stored or by libtiff's RGBA reader.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return picture_fuzz::fuzzPicture(data, size, {'I', 'I', 43, 0, 8, 0, 0, 0});
}
