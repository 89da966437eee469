#pragma once

#include <foundation/URL.h>

#include <graphics/Image.h>

#include <optional>

namespace negatype {

// Previews of camera raw files, through libraw.
class LibRawUtility {
public:
    // The file's preview, turned as the file is shown (by its orientation when it was taken); none
    // when the file is no raw file libraw can read. Blocks while it decodes.
    static std::optional<graphics::Image> renderPreviewImageFromFileURL(const foundation::URL& url);
};

} // namespace negatype
