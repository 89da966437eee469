/*
 * Fills the text of a keyword's person cell with a localized yes or no, read afresh from the
 * keyword at each reload.
 */
#include <VelloranForPhotos/editors/keywords/KeywordPersonTableCellView.h>

#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <appkit/TextField.h>

namespace velloran {

void KeywordPersonTableCellView::reloadComponentValue() {
    FileTextTableCellView::reloadComponentValue();
    auto item = keywordItemOf(objectValue());
    textTextField()->setStringValue(
        localized(item && !item->isPerson() ? "KeywordStateNo" : "KeywordStateYes"));
}

} // namespace velloran
