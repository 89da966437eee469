#pragma once

// What every picture reader's fuzz target does with its bytes: they go to the image source as that
// format (its signature put first when they lack it, so that the fuzzer spends its time inside the
// reader), for a whole picture, a preview and a thumbnail within the budgets, and to the header and EXIF
// readers. Each must give a bitmap within the bounds asked or throw ImageError; nothing else.
#include <graphics/ExifReader.h>
#include <graphics/ImageCodec.h>
#include <graphics/ImageError.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace picture_fuzz {

inline void decodeAs(std::span<const std::uint8_t> bytes, graphics::DecodePurpose purpose, int maxPixelSize) {
    graphics::DecodeOptions options;
    options.maxPixelSize = maxPixelSize;
    options.maxMemoryBytes = 64u << 20;
    options.maxDecodedPixels = std::int64_t{4096} * 4096;
    options.purpose = purpose;
    try {
        auto bitmap = graphics::decodeImage(bytes, options);
        if (bitmap.width <= 0 || bitmap.height <= 0) __builtin_trap();
        if (maxPixelSize > 0 && std::max(bitmap.width, bitmap.height) > maxPixelSize) __builtin_trap();
    } catch (const graphics::ImageError&) {
    }
}

inline int fuzzPicture(const std::uint8_t* data, std::size_t size,
                       std::initializer_list<std::uint8_t> signature) {
    std::vector<std::uint8_t> bytes(data, data + size);
    if (bytes.size() < signature.size() || !std::equal(signature.begin(), signature.end(), bytes.begin()))
        bytes.insert(bytes.begin(), signature.begin(), signature.end());
    const std::span<const std::uint8_t> view(bytes);
    decodeAs(view, graphics::DecodePurpose::image, 0);
    decodeAs(view, graphics::DecodePurpose::preview, 256);
    decodeAs(view, graphics::DecodePurpose::thumbnail, 32);
    if (auto pixels = graphics::imagePixelSize(view); pixels && (pixels->first <= 0 || pixels->second <= 0))
        __builtin_trap();
    const auto info = graphics::readExif(view);
    if (info.orientation < 1 || info.orientation > 8) __builtin_trap();
    return 0;
}

} // namespace picture_fuzz
