#pragma once

// Pictures whose headers claim more than they hold, for tests of what decoding lets through.

#include <graphics/Bitmap.h>
#include <graphics/ImageCodec.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace forged_images {

inline std::size_t findMarker(const std::vector<std::uint8_t>& jpeg, std::uint8_t marker,
                              std::size_t from = 0) {
    for (std::size_t i = from; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) return i;
    return std::string::npos;
}

// The JPEG of `picture` whose frame header is made to claim 16384 x 16384 pixels; `progressive` also marks
// it so. Its data ends long before such a picture would.
inline std::vector<std::uint8_t> forgedJPEG(const graphics::Bitmap& picture, bool progressive) {
    auto jpeg = graphics::encodeJPEG(picture);
    std::size_t frame = findMarker(jpeg, 0xC0);
    if (progressive) jpeg[frame + 1] = 0xC2;
    jpeg[frame + 5] = 0x40;
    jpeg[frame + 6] = 0x00;
    jpeg[frame + 7] = 0x40;
    jpeg[frame + 8] = 0x00;
    return jpeg;
}

} // namespace forged_images
