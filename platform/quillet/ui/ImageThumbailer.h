#pragma once

#include <foundation/URL.h>

#include <graphics/Image.h>

#include <optional>

namespace quillet {

// Small pictures of image files straight from the codecs, without any generator in between.
struct ImageThumbailer {
    // Turn the picture as its EXIF orientation says; false leaves the stored pixels.
    bool appliesOrientation{false};
    // The larger side of the result, in pixels; 0 or less keeps the image's own size.
    int maxPixelSize{0};
    // Stop at the first reduction the decoder offers that still covers maxPixelSize, instead of an
    // exact fit: faster, a little larger.
    bool allowsReducedDecoding{true};

    // None for a file that holds no image the codecs read, and for camera raw files, whose picture the
    // codecs cannot find. Blocks while it decodes.
    std::optional<graphics::Image> thumbnail(const foundation::URL& url) const;
};

} // namespace quillet
