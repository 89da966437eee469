/*
 * Serves the menu of a row in the preset lists: its commands create, duplicate or delete, starting
 * from the item that the row shows. The cell changes nothing itself but passes its item to the
 * window's controller through PresetManagerInterfaceController, which also saves. Both are looked
 * up anew on each call, so a cell given another object value acts on that one.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetMoreTableCellView.h>

#include <VelloranForPhotos/edit_actions/presets/PresetCellSupport.h>
#include <VelloranForPhotos/edit_actions/presets/PresetManagerInterfaceController.h>

#include <appkit/UserInterfaceItem.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

#include <foundation/ActionTable.h>

namespace velloran {

void PresetMoreTableCellView::registerActions(foundation::ActionTable& table) {
    using Self = PresetMoreTableCellView;
    table.add("createPreset:", &Self::createPreset, &Self::canCreatePreset);
    table.add("duplicateItem:", &Self::duplicateItem, &Self::canDuplicateItem);
    table.add("deleteItem:", &Self::deleteItem, &Self::canDeleteItem);
}

// Null while the cell is in no window, or in one whose controller does not adopt the interface;
// the commands are then unavailable.
foundation::Ref<PresetManagerInterfaceController> PresetMoreTableCellView::windowController() const {
    auto cellWindow = window();
    return cellWindow
               ? foundation::dynamicCast<PresetManagerInterfaceController>(cellWindow->windowController())
               : nullptr;
}

foundation::Ref<ledgerine::PresetGroup> PresetMoreTableCellView::presetGroup() const {
    return presetGroupOf(objectValue());
}

foundation::Ref<ledgerine::PresetItem> PresetMoreTableCellView::presetItem() const {
    return presetItemOf(objectValue());
}

foundation::Ref<foundation::Object> PresetMoreTableCellView::item() const {
    return presetObjectOf(objectValue());
}

bool PresetMoreTableCellView::canCreatePreset() const {
    // The other two checks rest on this one, so a new condition here also limits duplicating and
    // deleting.
    return windowController() && item();
}

bool PresetMoreTableCellView::canDuplicateItem() const {
    return canCreatePreset();
}

bool PresetMoreTableCellView::canDeleteItem() const {
    return canCreatePreset();
}

void PresetMoreTableCellView::createPreset(const foundation::Ref<foundation::Object>&) {
    // Checked again at the call, since the result of windowController() is used without a test of
    // its own.
    if (canCreatePreset()) windowController()->performCreatePresetItem(item());
}

void PresetMoreTableCellView::duplicateItem(const foundation::Ref<foundation::Object>&) {
    if (canDuplicateItem()) windowController()->performDuplicatePresetItem(item());
}

void PresetMoreTableCellView::deleteItem(const foundation::Ref<foundation::Object>&) {
    if (canDeleteItem()) windowController()->performDeletePresetItem(item());
}

} // namespace velloran
