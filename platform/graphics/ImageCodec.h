#pragma once

#include "graphics/Bitmap.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace graphics {

// Decoding reads outside input: every failure (unknown format, corrupt or truncated data, absurd
// dimensions) throws ImageError; nothing is printed.

enum class ImageFormat { unknown, jpeg, png, tiff };

struct DecodeOptions {
    // When positive, the result's larger side is at most this many pixels (JPEG decodes at a reduced
    // DCT scale first, so large photos shrink fast).
    int maxPixelSize{0};
    // False leaves a JPEG at the DCT-scaled size: the smallest of 1/1, 1/2, 1/4, 1/8 whose larger side
    // is still at least maxPixelSize.
    bool exactFit{true};
};

ImageFormat detectImageFormat(std::span<const std::uint8_t> data);
// Width and height in stored orientation, read from the header alone; none when the header does not
// say (or is not one of the formats above).
std::optional<std::pair<int, int>> imagePixelSize(std::span<const std::uint8_t> data);

Bitmap decodeImage(std::span<const std::uint8_t> data, const DecodeOptions& options = {});
Bitmap decodeImageFile(const std::string& path, const DecodeOptions& options = {});
Bitmap decodeJPEG(std::span<const std::uint8_t> data, const DecodeOptions& options = {});
Bitmap decodePNG(std::span<const std::uint8_t> data);
Bitmap decodeTIFF(std::span<const std::uint8_t> data);

// Quality in 0...1. JPEG has no alpha: transparent pixels are put over white.
std::vector<std::uint8_t> encodeJPEG(const Bitmap& bitmap, double quality = 0.9);
std::vector<std::uint8_t> encodePNG(const Bitmap& bitmap);

std::vector<std::uint8_t> readImageData(const std::string& path);
// Written to a temporary file beside the target, then renamed over it.
void writeImageData(const std::string& path, std::span<const std::uint8_t> data);

} // namespace graphics
