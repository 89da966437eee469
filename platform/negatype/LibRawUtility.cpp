/*
 * Renders a raw file's preview by decoding it and then turning the picture by the orientation
 * found with it; an ImageError from either step becomes an empty result.
 */
#include <negatype/LibRawUtility.h>

#include <graphics/ImageError.h>
#include <graphics/RawCodec.h>

namespace negatype {

std::optional<graphics::Image> LibRawUtility::renderPreviewImageFromFileURL(const foundation::URL& url,
                                                                            int maxPixelSize) {
    try {
        auto raw = graphics::decodeRawFile(url.path(), maxPixelSize);
        return graphics::Image(std::move(raw.bitmap).oriented(raw.orientation));
    } catch (const graphics::ImageError&) {
        return std::nullopt;
    }
}

} // namespace negatype
