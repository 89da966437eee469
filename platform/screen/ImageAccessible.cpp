/*
 * Presents image views, and views whose accessibility role is image, as ATK images; the two
 * constants tie this class to that role and to that view class.
 */
#include "ImageAccessible.h"

#include "AccessibleFamilies.h"

#include <appkit/ImageView.h>

namespace screen {

namespace {

const AccessibleFamilies::ForRole imageRoleFamily(appkit::AccessibilityRole::image, "image",
                                                  makeAccessible<ImageAccessible>);
const AccessibleFamilies::ForClass<appkit::ImageView> imageViewFamily("image",
                                                                      makeAccessible<ImageAccessible>);

} // namespace

ImageAccessible::ImageAccessible(AccessibleTree& tree, const Ref<appkit::View>& view)
    : ViewAccessible(tree, view, ATK_ROLE_IMAGE) {}

std::optional<graphics::Size> ImageAccessible::imageSize() const {
    auto view = this->view();
    if (auto imageView = foundation::dynamicCast<appkit::ImageView>(view); imageView && imageView->image())
        return imageView->image()->size();
    // Without a picture, the view's own size stands in; a view that is gone has none.
    if (view) return view->bounds().size;
    return std::nullopt;
}

} // namespace screen
