/*
 * Writes the keyword's synonym count into the cell as plain digits.
 */
#include <VelloranForPhotos/editors/keywords/KeywordSynonymsTableCellView.h>

#include <appkit/TextField.h>

#include <string>

namespace velloran {

void KeywordSynonymsTableCellView::reloadComponentValue() {
    FileTextTableCellView::reloadComponentValue();
    // Without a keyword the cell shows 0.
    auto item = keywordItemOf(objectValue());
    textTextField()->setStringValue(std::to_string(item ? item->synonyms().size() : 0));
}

} // namespace velloran
