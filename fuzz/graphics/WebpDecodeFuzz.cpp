// Any bytes as a WebP file: its RIFF chunks, a still picture, an animation's first frame.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return picture_fuzz::fuzzPicture(data, size,
                                     {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0x0F, 'W', 'E', 'B', 'P'});
}
