/*
 * Carries out create, edit and delete for the keyword of one row. The keyword comes from the
 * cell's object value and the controller from the cell's window, both looked up at each call, so a
 * reused cell acts on the keyword it holds now. The controller makes the actual change.
 */
#include <VelloranForPhotos/editors/keywords/KeywordMoreTableCellView.h>

#include <VelloranForPhotos/editors/keywords/KeywordCellSupport.h>
#include <VelloranForPhotos/editors/keywords/KeywordManagerInterfaceController.h>

#include <appkit/UserInterfaceItem.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

#include <foundation/ActionTable.h>

namespace velloran {

void KeywordMoreTableCellView::registerActions(foundation::ActionTable& table) {
    using Self = KeywordMoreTableCellView;
    table.add("createKeyword:", &Self::createKeyword, &Self::canCreateKeyword);
    table.add("editKeyword:", &Self::editKeyword, &Self::canEditKeyword);
    table.add("deleteKeywords:", &Self::deleteKeywords, &Self::canDeleteKeywords);
}

// Null while the cell is in no window or its window's controller is of another kind; the
// predicates then report the actions as unavailable.
foundation::Ref<KeywordManagerInterfaceController> KeywordMoreTableCellView::windowController() const {
    auto cellWindow = window();
    return cellWindow
               ? foundation::dynamicCast<KeywordManagerInterfaceController>(cellWindow->windowController())
               : nullptr;
}

foundation::Ref<ledgerine::KeywordItem> KeywordMoreTableCellView::keywordItem() const {
    return keywordItemOf(objectValue());
}

bool KeywordMoreTableCellView::canCreateKeyword() const {
    auto controller = windowController();
    return controller && keywordItem() && !controller->isEditingKeywordItem();
}

// Deleting opens no sheet, so unlike create and edit it stays available while one is open.
bool KeywordMoreTableCellView::canDeleteKeywords() const {
    return windowController() && keywordItem();
}

bool KeywordMoreTableCellView::canEditKeyword() const {
    return canCreateKeyword();
}

void KeywordMoreTableCellView::createKeyword(const foundation::Ref<foundation::Object>&) {
    // The predicate has just found both controller and keyword, so neither is tested again before
    // use.
    if (canCreateKeyword()) windowController()->performCreateKeywordItem(keywordItem());
}

void KeywordMoreTableCellView::editKeyword(const foundation::Ref<foundation::Object>&) {
    if (canEditKeyword()) windowController()->performEditKeywordItem(keywordItem());
}

void KeywordMoreTableCellView::deleteKeywords(const foundation::Ref<foundation::Object>&) {
    if (canDeleteKeywords()) windowController()->performDeleteKeywordItem(keywordItem());
}

} // namespace velloran
