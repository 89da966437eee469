// Any bytes as a GIF: its screen, frames, palettes and interlace, the first frame decoded.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return picture_fuzz::fuzzPicture(data, size, {'G', 'I', 'F', '8', '9', 'a'});
}
