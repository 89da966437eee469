/*
 * Supplies the text of the keyword outline's fact cells. Each column record pairs its identifiers
 * with a function from a keyword to a string, and a cell's reload calls the function of the column
 * it was built with.
 */
#include <VelloranForPhotos/editors/keywords/KeywordInfoTableCellView.h>

#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <appkit/TextField.h>

namespace velloran {

namespace {

// Yes or no for the keyword's flag; a cell without a keyword reads as yes.
std::string flagText(const ledgerine::KeywordItem* item, bool (ledgerine::KeywordItem::*isSet)() const) {
    return localized(item && !(item->*isSet)() ? "KeywordStateNo" : "KeywordStateYes");
}

} // namespace

const KeywordInfoTableCellView::Column KeywordInfoTableCellView::header{
    "KeywordHeaderTableCellView", "KeywordHeaderTableColumn", "KeywordHeaderTableCellView",
    [](const ledgerine::KeywordItem* item) { return flagText(item, &ledgerine::KeywordItem::isHeader); }};

const KeywordInfoTableCellView::Column KeywordInfoTableCellView::person{
    "KeywordPersonTableCellView", "KeywordPersonTableColumn", "KeywordPersonTableCellView",
    [](const ledgerine::KeywordItem* item) { return flagText(item, &ledgerine::KeywordItem::isPerson); }};

// Three synonyms read as "3"; a cell without a keyword reads as "0".
const KeywordInfoTableCellView::Column KeywordInfoTableCellView::synonyms{
    "KeywordSynonymsTableCellView", "KeywordSynonymsTableColumn", "KeywordSynonymsTableCellView",
    [](const ledgerine::KeywordItem* item) { return std::to_string(item ? item->synonyms().size() : 0); }};

const std::array<const KeywordInfoTableCellView::Column*, 3>& KeywordInfoTableCellView::columns() {
    // Holds the records' addresses, so callers can compare columns by pointer. A new column needs
    // an entry here and a larger array size.
    static const std::array<const Column*, 3> all{&header, &person, &synonyms};
    return all;
}

void KeywordInfoTableCellView::reloadComponentValue() {
    FileTextTableCellView::reloadComponentValue();
    auto item = keywordItemOf(objectValue());
    // The local reference keeps the keyword alive while the function uses the plain pointer.
    textTextField()->setStringValue(m_column->text(item.get()));
}

} // namespace velloran
