/*
 * Ends sheets, fills their touch bar and passes arrow-key moves on to a table. Both endings go
 * through the sheet's parent window and differ in the response code and in what comes first:
 * applying commits the open edit and asks a predicate, cancelling does neither. The touch bar
 * buttons send the layout's actions and ask the same target whether each action is allowed.
 */
#include <VelloranForPhotos/kit/SheetSupport.h>

#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <quillet/ui/DynamicTouchBar.h>
#include <quillet/ui/WindowHelpers.h>

#include <appkit/Button.h>
#include <appkit/TableView.h>
#include <appkit/TouchBar.h>
#include <appkit/Window.h>

namespace velloran {

bool endSheetApplying(appkit::Window* sheet, const std::function<bool()>& canApply) {
    if (!sheet) return false;
    // Ends editing before the predicate runs, so that it judges the text just typed too. When the
    // predicate then refuses, the sheet stays open but the edit has already ended.
    quillet::forceEndEditing(*sheet);
    // An empty predicate counts as permission.
    if (canApply && !canApply()) return false;
    auto parent = sheet->sheetParent();
    if (!parent) return false;
    parent->endSheet(sheet->selfRef<appkit::Window>(), appkit::modalResponseOK);
    return true;
}

bool endSheetCancelling(appkit::Window* sheet) {
    if (!sheet) return false;
    auto parent = sheet->sheetParent();
    if (!parent) return false;
    parent->endSheet(sheet->selfRef<appkit::Window>(), appkit::modalResponseCancel);
    return true;
}

void addSheetTouchBarItems(quillet::DynamicTouchBar& touchBar, const SheetTouchBarLayout& layout) {
    auto& set = touchBar.addItemSet([] { return true; });
    // Each closure copies the weak target and the action, so it outlives the layout and keeps no
    // controller alive. The button passes itself as the sender to be validated.
    auto enabledByPredicate = [target = layout.target](foundation::Selector action) {
        return [target, action](appkit::Button& button) {
            auto strong = target.lock();
            button.setEnabled(strong && strong->validateAction(action, button.selfRef()));
        };
    };
    set.addItem(appkit::touchBarItemIdentifierFlexibleSpace);
    quillet::DynamicButtonSettings cancel;
    cancel.title = localized(layout.cancelTitleKey);
    cancel.target = layout.target;
    cancel.action = layout.cancelAction;
    cancel.width = layout.buttonWidth;
    set.addItem(cancel, enabledByPredicate(layout.cancelAction));
    quillet::DynamicButtonSettings apply;
    apply.title = localized(layout.applyTitleKey);
    apply.target = layout.target;
    apply.action = layout.applyAction;
    apply.width = layout.buttonWidth;
    apply.bezelColor = layout.applyBezelColor;
    set.addItem(apply, enabledByPredicate(layout.applyAction));
    set.addItem(appkit::touchBarItemIdentifierFlexibleSpace);
}

bool forwardMoveToTable(foundation::Selector selector, const foundation::Ref<foundation::Object>& sender,
                        appkit::TableView* table) {
    // Any other selector, such as moveLeft:, returns false before the table is touched, which
    // leaves it to the caller.
    if (!table ||
        (selector != foundation::Selector("moveUp:") && selector != foundation::Selector("moveDown:")))
        return false;
    return table->perform(selector, sender);
}

} // namespace velloran
