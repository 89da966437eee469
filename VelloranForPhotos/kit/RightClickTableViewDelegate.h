#pragma once

#include <appkit/Forward.h>

#include <foundation/Object.h>

namespace velloran {

// What a right-click table or outline asks of its delegate, when the delegate also derives from this.
// The outline passes itself as the table.
class RightClickTableViewDelegate {
public:
    virtual ~RightClickTableViewDelegate() = default;
    // False makes a right click on the row do nothing at all.
    virtual bool canRightClickAt(appkit::TableView& table, int row) = 0;
    // Called just before the context menu shows; the delegate may change its items.
    virtual void willShowMenu(appkit::TableView& table, const foundation::Ref<appkit::Menu>& menu) = 0;
};

} // namespace velloran
