/*
 * Looks up the entry's tag before building a row, because rows dereference their item in tagName()
 * and comparisons.
 */
#include <ledgerine/editions/PresetEditionTableRowValue.h>

namespace ledgerine {

std::optional<PresetEditionTableRowValue> PresetEditionTableRowValue::make(const PresetItemEntry& entry) {
    const auto* item = tagwright::TagItem::item(entry.tagName);
    if (!item) return std::nullopt;
    return PresetEditionTableRowValue(*item, entry.edition);
}

} // namespace ledgerine
