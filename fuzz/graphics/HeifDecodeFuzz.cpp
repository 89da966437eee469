// Any bytes as a HEIF file (HEIC, AVIF): its boxes, items, turns and thumbnails, and libheif's decoding.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return picture_fuzz::fuzzPicture(data, size, {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c'});
}
