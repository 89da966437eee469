#pragma once

#include <quillet/Forward.h>

#include <appkit/Forward.h>

#include <foundation/Object.h>
#include <foundation/Selector.h>

#include <graphics/Color.h>

#include <functional>
#include <optional>
#include <string>

// What every sheet of the system does alike: how it ends, its touch bar, and its arrow keys.
namespace velloran {

// The apply (or validate) action's ending: commits the text being edited, then, when the predicate
// allows it and the window is a sheet, ends the sheet with response 1. True when it ended.
bool endSheetApplying(appkit::Window* sheet, const std::function<bool()>& canApply);
// The cancelSheet: action's ending: response 0. Neither ends anything for a window that is no sheet.
bool endSheetCancelling(appkit::Window* sheet);

struct SheetTouchBarLayout {
    // The sheet's controller, held weakly by the buttons.
    foundation::Weak<foundation::Object> target;
    foundation::Selector cancelAction{"cancelSheet:"};
    foundation::Selector applyAction{"validateSheet:"};
    std::string cancelTitleKey{"EditorPanelCancelTouchButton"};
    std::string applyTitleKey{"EditorPanelApplyTouchButton"};
    std::optional<double> buttonWidth;
    std::optional<graphics::Color> applyBezelColor;
};

// One always-shown set: a flexible space, the cancel button, the apply button, a flexible space. Each
// button is enabled exactly when the target's predicate for the button's action allows it (the one the
// window's own button is validated by), and off once the target is gone; reloadDisplayedItems()
// refreshes them. Call reloadDisplayedItems() once the sheet's state is set.
void addSheetTouchBarItems(quillet::DynamicTouchBar& touchBar, const SheetTouchBarLayout& layout);

// Arrow keys in list sheets move the selection of the sheet's table whoever has the focus. False when
// there is no table or the selector is not a move.
bool forwardMoveToTable(foundation::Selector selector, const foundation::Ref<foundation::Object>& sender,
                        appkit::TableView* table);

} // namespace velloran
