/*
 * Connects a cell view's text field and image view from interface files and spreads its background
 * style to the controls inside it. The registered setters go through the cell's own set methods,
 * which keep the controls weakly.
 */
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

namespace {

// The controls inside a cell, down to (and without) any cell nested in it, which takes its own style.
void passBackgroundStyle(View& view, BackgroundStyle style) {
    for (const auto& subview : view.subviews()) {
        if (foundation::dynamicCast<TableCellView>(subview)) continue;
        if (auto control = foundation::dynamicCast<Control>(subview)) control->setBackgroundStyle(style);
        // Any other view is searched too, controls included, so a control inside a plain container
        // still gets the style.
        passBackgroundStyle(*subview, style);
    }
}

} // namespace

void TableCellView::setBackgroundStyle(BackgroundStyle style) {
    m_backgroundStyle = style;
    passBackgroundStyle(*this, style);
}

} // namespace appkit
