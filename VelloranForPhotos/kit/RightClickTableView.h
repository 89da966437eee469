#pragma once

#include <appkit/TableView.h>

namespace velloran {

// A table whose right click acts like a click that also opens the context menu: the row under the
// mouse becomes the selection first (unless it is already selected), and a delegate that derives from
// RightClickTableViewDelegate may refuse the click on a row or adjust the menu before it shows.
class RightClickTableView : public appkit::TableView {
    VL_OBJECT(RightClickTableView, appkit::TableView)
public:
    virtual bool canRightClick(const appkit::Event& event);
    void rightMouseDown(const appkit::Event& event) override;
    foundation::Ref<appkit::Menu> menuForEvent(const appkit::Event& event) override;

protected:
    RightClickTableView() = default;
    explicit RightClickTableView(const graphics::Rect& frame) : appkit::TableView(frame) {}
};

} // namespace velloran
