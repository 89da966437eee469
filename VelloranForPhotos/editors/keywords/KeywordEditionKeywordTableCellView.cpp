/*
 * Lays out the keyword outline's name cell and fills its text field from the keyword the cell
 * holds, building on the base cell's own layout and reload.
 */
#include <VelloranForPhotos/editors/keywords/KeywordEditionKeywordTableCellView.h>

#include <appkit/LayoutConstraint.h>
#include <appkit/StackView.h>
#include <appkit/TextField.h>

namespace velloran {

void KeywordEditionKeywordTableCellView::addComponentsToView() {
    // The text cell's own step puts the field in the stack's leading gravity.
    FileTextTableCellView::addComponentsToView();
    const auto& stack = stackView();
    appkit::LayoutConstraint::activate({
        stack->heightAnchor().constraintEqualTo(stack->widthAnchor()),
        leadingAnchor().constraintEqualTo(textTextField()->leadingAnchor(), -4.0),
    });
}

void KeywordEditionKeywordTableCellView::reloadComponentValue() {
    FileTextTableCellView::reloadComponentValue();
    // When the cell's object is no keyword, the text left by the base reload stays.
    if (auto item = keywordItem()) textTextField()->setStringValue(item->name());
}

} // namespace velloran
