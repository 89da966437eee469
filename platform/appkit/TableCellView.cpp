#include <appkit/TableCellView.h>

#include <appkit/ImageView.h>
#include <appkit/OutletTable.h>
#include <appkit/TextField.h>

namespace appkit {

void TableCellView::registerOutlets(OutletTable& table) {
    table.addSetter<TableCellView, TextField>(
        "textField", std::function<void(TableCellView&, const Ref<TextField>&)>(
                         [](TableCellView& cell, const Ref<TextField>& field) { cell.setTextField(field); }));
    table.addSetter<TableCellView, ImageView>(
        "imageView", std::function<void(TableCellView&, const Ref<ImageView>&)>(
                         [](TableCellView& cell, const Ref<ImageView>& view) { cell.setImageView(view); }));
}

} // namespace appkit
