/*
 * Gives a table the same right-click path as the outline, from the refusal check through focus to
 * the superclass.
 */
#include <VelloranForPhotos/kit/RightClickTableView.h>

#include <VelloranForPhotos/kit/RightClickSupport.h>

namespace velloran {

bool RightClickTableView::canRightClick(const appkit::Event& event) {
    return rightclick::canRightClick(*this, event);
}

void RightClickTableView::rightMouseDown(const appkit::Event& event) {
    if (!canRightClick(event)) return;
    rightclick::focus(*this);
    Super::rightMouseDown(event);
}

foundation::Ref<appkit::Menu> RightClickTableView::menuForEvent(const appkit::Event& event) {
    // The superclass call is wrapped so that it runs after the row under the mouse has been
    // selected.
    return rightclick::menuForEvent(*this, event, [&] { return Super::menuForEvent(event); });
}

} // namespace velloran
