#pragma once

// What a person can read in a picture: the WCAG contrast ratio between a text's pixels and the
// background around them, and how light a picture's background is.
#include <graphics/Bitmap.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace testsupport {

// WCAG's relative luminance of an sRGB pixel, 0 (black) to 1 (white).
inline double relativeLuminance(const std::uint8_t* pixel) {
    auto linear = [](std::uint8_t channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(pixel[0]) + 0.7152 * linear(pixel[1]) + 0.0722 * linear(pixel[2]);
}

inline double contrastRatio(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

struct TextContrast {
    // The most common colour's luminance in the rectangle.
    double background{0};
    // The contrast of the pixel that differs most from it: a text's strokes.
    double ratio{1};
};

// In a rectangle of pixels (clipped to the picture).
inline TextContrast textContrastIn(const graphics::Bitmap& picture, int x, int y, int width, int height) {
    const int left = std::max(0, x);
    const int top = std::max(0, y);
    const int right = std::min(picture.width, x + width);
    const int bottom = std::min(picture.height, y + height);
    std::map<std::uint32_t, int> counts;
    for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column) {
            const auto* p = picture.pixel(column, row);
            ++counts[(std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2]];
        }
    if (counts.empty()) return {};
    const auto common = std::max_element(counts.begin(), counts.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    const std::uint8_t background[3] = {std::uint8_t(common->first >> 16), std::uint8_t(common->first >> 8),
                                        std::uint8_t(common->first)};
    TextContrast result;
    result.background = relativeLuminance(background);
    for (const auto& [colour, count] : counts) {
        const std::uint8_t pixel[3] = {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8),
                                       std::uint8_t(colour)};
        result.ratio = std::max(result.ratio, contrastRatio(result.background, relativeLuminance(pixel)));
    }
    return result;
}

} // namespace testsupport
