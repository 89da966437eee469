#include <quillet/ui/ImageThumbailer.h>

#include <graphics/ExifReader.h>
#include <graphics/ImageCodec.h>
#include <graphics/ImageError.h>
#include <graphics/RawCodec.h>

namespace quillet {

std::optional<graphics::Image> ImageThumbailer::thumbnail(const foundation::URL& url) const {
    if (url.isEmpty()) return std::nullopt;
    // The codecs would find a camera raw file's first directory, which holds a thumbnail of a thumbnail
    // or the raw samples: the raw renderer answers for those files instead.
    if (graphics::isRawFileName(url.path())) return std::nullopt;
    try {
        graphics::DecodeOptions options;
        options.maxPixelSize = maxPixelSize;
        options.exactFit = !allowsReducedDecoding;
        options.maxMemoryBytes = graphics::kDecodeMemoryBudget;
        auto bitmap = graphics::decodeImageFile(url.path(), options);
        // A reduced decode may stop short of the box only on the larger side; fit it now.
        if (maxPixelSize > 0) bitmap = std::move(bitmap).fitted(maxPixelSize);
        if (appliesOrientation)
            bitmap = std::move(bitmap).oriented(graphics::readExifOfFile(url.path()).orientation);
        if (bitmap.isEmpty()) return std::nullopt;
        return graphics::Image(std::move(bitmap));
    } catch (const graphics::ImageError&) {
        return std::nullopt;
    }
}

} // namespace quillet
