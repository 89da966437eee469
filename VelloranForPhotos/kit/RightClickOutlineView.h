#pragma once

#include <appkit/OutlineView.h>

namespace velloran {

// An outline whose right click acts like a click that also opens the context menu: the row under the
// mouse becomes the selection first (unless it is already selected), and a delegate that derives from
// RightClickTableViewDelegate may refuse the click on a row or adjust the menu before it shows.
class RightClickOutlineView : public appkit::OutlineView {
    VL_OBJECT(RightClickOutlineView, appkit::OutlineView)
public:
    virtual bool canRightClick(const appkit::Event& event);
    void rightMouseDown(const appkit::Event& event) override;
    foundation::Ref<appkit::Menu> menuForEvent(const appkit::Event& event) override;

protected:
    RightClickOutlineView() = default;
    explicit RightClickOutlineView(const graphics::Rect& frame) : appkit::OutlineView(frame) {}
};

} // namespace velloran
