/*
 * Writes a fixed ">" into the cell's text field at each reload, after the base class has reloaded,
 * so the arrow replaces any text that step put there.
 */
#include <VelloranForPhotos/tag_panels/TagValueSyncMiddleTableCellView.h>

#include <appkit/TextField.h>

namespace velloran {

void TagValueSyncMiddleTableCellView::reloadComponentValue() {
    FileTextTableCellView::reloadComponentValue();
    textTextField()->setStringValue(">");
}

} // namespace velloran
