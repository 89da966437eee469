/*
 * Ties the delete item of a row's menu to that row's pair. The window controller stores the row
 * number as the cell's object value; this cell reads it back, finds the controller through its
 * window and hands the number to deletePair().
 */
#include <VelloranForPhotos/tag_panels/TagValueSyncMoreTableCellView.h>

#include <VelloranForPhotos/tag_panels/TagValueSyncWindowController.h>

#include <appkit/UserInterfaceItem.h>
#include <appkit/Window.h>

namespace velloran {

void TagValueSyncMoreTableCellView::registerActions(foundation::ActionTable& table) {
    using Self = TagValueSyncMoreTableCellView;
    table.add("deletePairs:", &Self::deletePairs, &Self::canDeletePairs);
}

// Null while the cell is in no window, or when the window's controller is of another class.
foundation::Ref<TagValueSyncWindowController> TagValueSyncMoreTableCellView::windowController() const {
    auto window = this->window();
    return window ? foundation::dynamicCast<TagValueSyncWindowController>(window->windowController())
                  : nullptr;
}

std::optional<std::size_t> TagValueSyncMoreTableCellView::index() const {
    auto value = objectValue();
    // any_cast does not convert, so the value must be exactly the int that viewFor() passes; a
    // std::size_t would give no index.
    if (auto* row = std::any_cast<int>(&value); row && *row >= 0) return static_cast<std::size_t>(*row);
    return std::nullopt;
}

bool TagValueSyncMoreTableCellView::canDeletePairs() const {
    auto controller = windowController();
    auto row = index();
    // The row is compared with the current list, as a cell may still hold the number of a row that
    // is gone: with 2 pairs, row 2 is refused.
    return controller && row && *row < controller->tagCopies().size();
}

void TagValueSyncMoreTableCellView::deletePairs(const foundation::Ref<foundation::Object>&) {
    // Tested here too, so that a direct call is covered and both the controller and the index
    // exist for the next line.
    if (!canDeletePairs()) return;
    windowController()->deletePair(*index());
}

} // namespace velloran
