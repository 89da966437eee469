#pragma once

#include <foundation/Data.h>
#include <foundation/URL.h>

#include <graphics/Bitmap.h>
#include <graphics/Geometry.h>
#include <graphics/Image.h>

#include <optional>

// Image conveniences: reading images that may not be images, encoding them, and their geometry.
namespace quillet {

// None for data or a file that holds no image the codecs read; never throws.
std::optional<graphics::Bitmap> image(const foundation::Data& data);
std::optional<graphics::Bitmap> image(const foundation::URL& url);

// The JPEG bytes at the quality (0...1); none when the image cannot be encoded (an empty one).
std::optional<foundation::Data> jpegData(const graphics::Bitmap& image, double quality);

// The image to show, one point a pixel.
graphics::Image nsImage(const graphics::Bitmap& image);
// The image's rectangle in pixels, at the origin.
graphics::Rect rect(const graphics::Bitmap& image);

} // namespace quillet
