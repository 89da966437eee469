/*
 * Gives a row its identifier once the platform's setup has run.
 */
#include <VelloranForPhotos/files/comparison/TagComparisonValueTableRowView.h>

namespace velloran {

void TagComparisonValueTableRowView::didInit() {
    TableRowView::didInit();
    setIdentifier(defaultIdentifier());
}

} // namespace velloran
