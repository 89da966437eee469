#pragma once

// Pictures whose headers claim more than they hold, for tests of what decoding lets through.

#include <graphics/Bitmap.h>
#include <graphics/ImageCodec.h>

#include "platform/graphics/TiffFixtures.h"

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

// The PNG of `picture` whose header is made to claim the size: its data ends after the picture's few rows.
inline std::vector<std::uint8_t> forgedPNG(const graphics::Bitmap& picture, std::uint32_t width,
                                           std::uint32_t height, bool interlaced = false) {
    auto png = graphics::encodePNG(picture);
    // The header chunk follows the signature: length, "IHDR", width, height, depth, colour, ..., interlace.
    auto be32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    };
    be32(16, width);
    be32(20, height);
    png[28] = interlaced ? 1 : 0;
    be32(29, tiff_fixtures::pngCRC(png.data() + 12, 17));
    return png;
}

} // namespace forged_images
