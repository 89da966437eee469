/*
 * Shows the tag name held in the cell's object value as its raw text.
 */
#include <VelloranForPhotos/tag_panels/TagValueSyncNameTableCellView.h>

#include <appkit/TextField.h>

namespace velloran {

std::optional<tagwright::TagName> TagValueSyncNameTableCellView::tagName() const {
    auto value = objectValue();
    // Only an exact TagName matches; an empty value or another type counts as no name.
    if (auto* name = std::any_cast<tagwright::TagName>(&value)) return *name;
    return std::nullopt;
}

void TagValueSyncNameTableCellView::reloadComponentValue() {
    FileTextTableCellView::reloadComponentValue();
    auto name = tagName();
    // Without a name the empty string is still written, so a reused cell does not keep the text of
    // an earlier row.
    textTextField()->setStringValue(name ? name->rawValue() : std::string());
}

} // namespace velloran
