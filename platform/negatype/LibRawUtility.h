#pragma once

#include <foundation/URL.h>

#include <graphics/Image.h>

#include <optional>

namespace negatype {

// Previews of camera raw files, through libraw.
class LibRawUtility {
public:
    // The file's preview, turned as the file is shown (by its orientation when it was taken); none
    // when the file is no raw file libraw can read. Blocks while it decodes. With a size, the preview the
    // camera embedded serves only when it is about that large (or half the picture), else the raw data
    // is developed: a camera's thumbnail of a few dozen pixels is no preview.
    static std::optional<graphics::Image> renderPreviewImageFromFileURL(const foundation::URL& url,
                                                                        int maxPixelSize = 0);
};

} // namespace negatype
