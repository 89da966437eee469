#include <quillet/ui/ImageThumbailer.h>

#include <graphics/ExifReader.h>
#include <graphics/ImageCodec.h>
#include <graphics/ImageError.h>

namespace quillet {

std::optional<graphics::Image> ImageThumbailer::thumbnail(const foundation::URL& url) const {
    if (url.isEmpty()) return std::nullopt;
    try {
        auto bytes = graphics::readImageData(url.path());
        graphics::DecodeOptions options;
        options.maxPixelSize = maxPixelSize;
        options.exactFit = !allowsReducedDecoding;
        auto bitmap = graphics::decodeImage(bytes, options);
        // A reduced decode may stop short of the box only on the larger side; fit it now.
        if (maxPixelSize > 0) bitmap = std::move(bitmap).fitted(maxPixelSize);
        if (appliesOrientation) bitmap = std::move(bitmap).oriented(graphics::readExif(bytes).orientation);
        if (bitmap.isEmpty()) return std::nullopt;
        return graphics::Image(std::move(bitmap));
    } catch (const graphics::ImageError&) {
        return std::nullopt;
    }
}

} // namespace quillet
