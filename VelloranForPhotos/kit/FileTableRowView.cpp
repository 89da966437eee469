/*
 * Gives each row the identifier under which reusedOrMade() asks the table for a spare one; a miss
 * or a view of another class leads to a new row.
 */
#include <VelloranForPhotos/kit/FileTableRowView.h>

#include <appkit/TableView.h>

namespace velloran {

void FileTableRowView::didInit() {
    TableRowView::didInit();
    setIdentifier(defaultIdentifier());
}

foundation::Ref<FileTableRowView> FileTableRowView::reusedOrMade(appkit::TableView& table) {
    if (auto rowView =
            foundation::dynamicCast<FileTableRowView>(table.makeView(defaultIdentifier(), nullptr)))
        return rowView;
    return foundation::make<FileTableRowView>();
}

} // namespace velloran
