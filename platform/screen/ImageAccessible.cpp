#include "ImageAccessible.h"

#include <appkit/ImageView.h>

namespace screen {

ImageAccessible::ImageAccessible(AccessibleTree& tree, const Ref<appkit::View>& view)
    : ViewAccessible(tree, view, ATK_ROLE_IMAGE) {}

std::optional<graphics::Size> ImageAccessible::imageSize() const {
    auto view = this->view();
    if (auto imageView = foundation::dynamicCast<appkit::ImageView>(view); imageView && imageView->image())
        return imageView->image()->size();
    if (view) return view->bounds().size;
    return std::nullopt;
}

} // namespace screen
