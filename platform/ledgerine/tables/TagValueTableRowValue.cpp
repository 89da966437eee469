#include <ledgerine/tables/TagValueTableRowValue.h>

#include <algorithm>

namespace ledgerine {

TagValueTableRowValue::TagValueTableRowValue(const tagwright::TagItem& item,
                                             const std::vector<foundation::Ref<TagValueSource>>& editors)
    : tagItem(&item), tagName(item.name()), valueSet(editors, {&item}) {
    isEditable = valueSet.isEditable;
    isEdited = std::any_of(valueSet.editors.begin(), valueSet.editors.end(),
                           [&](const auto& editor) { return editor->isValueEdited(tagName); });
}

bool TagValueTableRowValue::hasSameValues(const TagValueTableRowValue& other) const {
    return tagName == other.tagName && valueSet.value == other.valueSet.value && isEdited == other.isEdited &&
           isEditable == other.isEditable && valueSet.editors == other.valueSet.editors;
}

} // namespace ledgerine
