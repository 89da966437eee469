/*
 * Builds the two kinds of table row and compares rows between builds. A tag's own row takes its
 * values and editability from a ValueSet; a copy's row starts from an empty one and fills it from
 * the copies each file reports for one place.
 */
#include <ledgerine/tables/TagValueTableRowValue.h>

#include <algorithm>
#include <optional>
#include <string>

namespace ledgerine {

TagValueTableRowValue::TagValueTableRowValue(const tagwright::TagItem& item,
                                             const std::vector<foundation::Ref<TagValueSource>>& editors)
    : tagItem(&item), tagName(item.name()), valueSet(editors, {&item}) {
    isEditable = valueSet.isEditable;
    // Goes through the value set's list, not the parameter, because null editors have been erased
    // from it.
    isEdited = std::any_of(valueSet.editors.begin(), valueSet.editors.end(),
                           [&](const auto& editor) { return editor->isValueEdited(tagName); });
}

TagValueTableRowValue
TagValueTableRowValue::copyRow(const tagwright::TagItem& item,
                               const std::vector<foundation::Ref<TagValueSource>>& editors,
                               std::string location) {
    // With no editors given, the tag's own values are not read and isEdited stays false.
    TagValueTableRowValue row(item, {});
    row.location = std::move(location);
    row.valueSet.editors = editors;
    std::erase(row.valueSet.editors, nullptr);
    std::vector<std::optional<std::string>> perFile;
    for (const auto& editor : row.valueSet.editors) {
        std::optional<std::string> value;
        for (auto& copy : editor->valueCopies(row.tagName))
            if (copy.location == row.location) {
                value = std::move(copy.value);
                break;
            }
        // A file without a copy there still adds an empty entry, so the summary covers every file.
        perFile.push_back(std::move(value));
    }
    row.valueSet.value = MultiValuedString::summary(perFile);
    // A copy is never written: a write goes to the tag's own place.
    row.valueSet.isEditable = row.isEditable = false;
    return row;
}

// Editors compare in order, so the same files listed differently count as a change.
bool TagValueTableRowValue::hasSameValues(const TagValueTableRowValue& other) const {
    return tagName == other.tagName && location == other.location && valueSet.value == other.valueSet.value &&
           isEdited == other.isEdited && isEditable == other.isEditable &&
           valueSet.editors == other.valueSet.editors;
}

} // namespace ledgerine
