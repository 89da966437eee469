/*
 * Places the name field inside the cell and fills it from the cell's keyword.
 */
#include <VelloranForPhotos/editors/keywords/KeywordNameTableCellView.h>

#include <appkit/LayoutConstraint.h>
#include <appkit/StackView.h>
#include <appkit/TextField.h>

namespace velloran {

void KeywordNameTableCellView::addComponentsToView() {
    // The text cell's own step puts the field in the stack's leading gravity.
    FileTextTableCellView::addComponentsToView();
    const auto& stack = stackView();
    // The cell's leading edge equals the field's minus 4, so the field starts 4 points in.
    appkit::LayoutConstraint::activate({
        stack->heightAnchor().constraintEqualTo(stack->widthAnchor()),
        leadingAnchor().constraintEqualTo(textTextField()->leadingAnchor(), -4.0),
    });
}

void KeywordNameTableCellView::reloadComponentValue() {
    FileTextTableCellView::reloadComponentValue();
    auto item = keywordItem();
    // Without a keyword the field is emptied, so a reused cell does not keep an old name.
    textTextField()->setStringValue(item ? item->name() : std::string());
}

} // namespace velloran
