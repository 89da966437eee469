/*
 * Thin wrappers over the image codecs that report failure as an empty optional.
 */
#include <quillet/ui/ImageHelpers.h>

#include <graphics/ImageCodec.h>
#include <graphics/ImageError.h>

namespace quillet {

std::optional<graphics::Bitmap> image(const foundation::Data& data) {
    return graphics::imageFromData(data);
}

std::optional<graphics::Bitmap> image(const foundation::URL& url) {
    // An empty URL names no file, so the codec is not asked.
    if (url.isEmpty()) return std::nullopt;
    return graphics::imageFromFile(url.path());
}

std::optional<foundation::Data> jpegData(const graphics::Bitmap& image, double quality) {
    try {
        return graphics::encodeJPEG(image, quality);
    } catch (const graphics::ImageError&) {
        // Only ImageError becomes an empty result; any other exception still reaches the caller.
        return std::nullopt;
    }
}

graphics::Image nsImage(const graphics::Bitmap& image) {
    return graphics::Image(image);
}

graphics::Rect rect(const graphics::Bitmap& image) {
    return graphics::Rect::atOrigin(image.size());
}

} // namespace quillet
