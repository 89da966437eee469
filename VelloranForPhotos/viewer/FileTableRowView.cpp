/*
 * Gives each row its class identifier once the base is initialised.
 */
#include <VelloranForPhotos/viewer/FileTableRowView.h>

namespace velloran {

void FileTableRowView::didInit()
{
    TableRowView::didInit();
    setIdentifier(defaultIdentifier());
}

} // namespace velloran
