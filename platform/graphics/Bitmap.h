#pragma once

#include "graphics/Geometry.h"

#include <cstdint>
#include <vector>

namespace graphics {

// Pixels as straight-alpha RGBA, 8 bits a channel, rows top to bottom without padding.
struct Bitmap {
    int width{0};
    int height{0};
    std::vector<std::uint8_t> pixels;

    // Decoders refuse images with more pixels than this (about 16k x 16k).
    static constexpr std::int64_t kMaxPixelCount = 268'435'456;

    Bitmap() = default;
    // Throws ImageError(tooLarge) past kMaxPixelCount or for negative sizes.
    Bitmap(int width, int height);

    bool isEmpty() const { return width <= 0 || height <= 0; }
    Size size() const { return {static_cast<double>(width), static_cast<double>(height)}; }
    std::uint8_t* pixel(int x, int y) {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    const std::uint8_t* pixel(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    std::uint32_t rgba(int x, int y) const;
    void setRGBA(int x, int y, std::uint32_t rgba);
    void fill(std::uint32_t rgba);

    // A resized copy: area averaging when shrinking, bilinear when growing. Sizes below 1 become 1.
    Bitmap scaled(int newWidth, int newHeight) const;

    // New canvases of a size cut (truncated) to whole pixels. A size that cuts to less than one pixel
    // on a side, or is not finite, or is too large, gives the bitmap unchanged: an edit the bitmap
    // cannot take leaves it as it was.
    //
    // The bitmap at its own size, centred in a transparent canvas: a smaller canvas cuts the bitmap
    // evenly on both sides (its centre remains), a larger one leaves transparent margins.
    Bitmap centredInCanvas(Size canvas) const;
    // The bitmap scaled into the whole canvas (its proportions are the caller's).
    Bitmap scaledToCanvas(Size canvas) const;
    // Scaled down (never up) so that the larger side is at most `maxPixelSize`, proportions kept.
    Bitmap fitted(int maxPixelSize) const&;
    // The same, handing on a bitmap that already fits instead of copying it.
    Bitmap fitted(int maxPixelSize) &&;
    // The pixels as they should be shown for an EXIF orientation (1...8; other values change nothing).
    Bitmap oriented(int orientation) const&;
    // The same, handing on the bitmap itself when the orientation changes nothing.
    Bitmap oriented(int orientation) &&;
    // The inverse of oriented(): from shown pixels back to the stored ones.
    Bitmap unoriented(int orientation) const;

    bool operator==(const Bitmap&) const = default;
};

// The EXIF orientation that undoes `orientation` (1...8).
int inverseOrientation(int orientation);
// The one EXIF orientation that turns pixels as `first` and then `second` do (each 1...8; others count as 1).
int composedOrientation(int first, int second);

} // namespace graphics
