// Any bytes as a Photoshop document: its header, resources, layer counts and the merged picture's rows, raw
// or run-length.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return picture_fuzz::fuzzPicture(data, size, {'8', 'B', 'P', 'S', 0, 1});
}
