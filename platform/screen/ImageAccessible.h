#pragma once

#include "ViewAccessible.h"

namespace screen {

// Image views, and any view that says it is an image (the map): named by what the interface file or the
// view gives, or the tool tip, and described by the view's own description (the map's region and its
// pins).
class ImageAccessible : public ViewAccessible {
public:
    ImageAccessible(AccessibleTree& tree, const Ref<appkit::View>& view);

    unsigned interfaces() const override { return accessible::image; }
    std::optional<graphics::Size> imageSize() const override;
};

} // namespace screen
