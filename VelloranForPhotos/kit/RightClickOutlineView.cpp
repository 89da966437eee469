/*
 * Puts an outline's right click through the shared rules: a refused click returns before the focus
 * moves or the superclass sees the event, and the superclass builds its menu only when the shared
 * code calls the lambda.
 */
#include <VelloranForPhotos/kit/RightClickOutlineView.h>

#include <VelloranForPhotos/kit/RightClickSupport.h>

namespace velloran {

bool RightClickOutlineView::canRightClick(const appkit::Event& event) {
    return rightclick::canRightClick(*this, event);
}

void RightClickOutlineView::rightMouseDown(const appkit::Event& event) {
    if (!canRightClick(event)) return;
    rightclick::focus(*this);
    Super::rightMouseDown(event);
}

foundation::Ref<appkit::Menu> RightClickOutlineView::menuForEvent(const appkit::Event& event) {
    return rightclick::menuForEvent(*this, event, [&] { return Super::menuForEvent(event); });
}

} // namespace velloran
