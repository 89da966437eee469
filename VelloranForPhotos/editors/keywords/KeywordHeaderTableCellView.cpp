/*
 * Writes the keyword's header state into the cell as a localized yes or no; a cell without a
 * keyword shows the yes text.
 */
#include <VelloranForPhotos/editors/keywords/KeywordHeaderTableCellView.h>

#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <appkit/TextField.h>

namespace velloran {

void KeywordHeaderTableCellView::reloadComponentValue() {
    FileTextTableCellView::reloadComponentValue();
    auto item = keywordItemOf(objectValue());
    textTextField()->setStringValue(
        localized(item && !item->isHeader() ? "KeywordStateNo" : "KeywordStateYes"));
}

} // namespace velloran
