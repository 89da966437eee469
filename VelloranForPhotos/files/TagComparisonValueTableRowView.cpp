/*
 * Gives the row view its class's default identifier after the base initialization.
 */
#include <VelloranForPhotos/files/TagComparisonValueTableRowView.h>

namespace velloran {

void TagComparisonValueTableRowView::didInit() {
    TableRowView::didInit();
    setIdentifier(defaultIdentifier());
}

} // namespace velloran
