/*
 * Routes value changes, including the clearing before reuse, through setObjectValue(), which
 * stores the value before it calls the reloadComponents() hook.
 */
#include <VelloranForPhotos/kit/ContentItemTableCellView.h>

namespace velloran {

void ContentItemTableCellView::didInit() {
    TableCellView::didInit();
    contentItemTableCellViewSetup();
}

void ContentItemTableCellView::contentItemTableCellViewSetup() {
    // Goes through the virtual method, so a subclass that overrides it registers under its own
    // identifier.
    setIdentifier(classDefaultIdentifier());
}

void ContentItemTableCellView::awakeFromNib() {
    TableCellView::awakeFromNib();
    addComponentsToView();
}

void ContentItemTableCellView::setObjectValue(std::any value) {
    TableCellView::setObjectValue(std::move(value));
    reloadComponents();
}

void ContentItemTableCellView::prepareForReuse() {
    TableCellView::prepareForReuse();
    setObjectValue(std::any());
}

} // namespace velloran
