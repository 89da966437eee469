#pragma once

#include <ledgerine/editions/PresetEdition.h>
#include <ledgerine/editions/PresetItemEntry.h>

#include <tagwright/TagItem.h>

#include <optional>

namespace ledgerine {

// One entry of a preset as a row shows it: the catalogue item of its tag and its edition. (The preset
// edition table names it PresetEditionTable::RowValue.)
struct PresetEditionTableRowValue {
    const tagwright::TagItem* tagItem{nullptr};
    PresetEdition edition;

    PresetEditionTableRowValue(const tagwright::TagItem& item, PresetEdition edition)
        : tagItem(&item), edition(std::move(edition)) {}

    // None when the entry's tag is not in the catalogue: such an entry has no row.
    static std::optional<PresetEditionTableRowValue> make(const PresetItemEntry& entry);

    const tagwright::TagName& tagName() const { return tagItem->name(); }

    bool operator==(const PresetEditionTableRowValue& other) const {
        return *tagItem == *other.tagItem && edition == other.edition;
    }
};

// Holds the row type the display rules read until the preset table model joins it.
struct PresetEditionTable {
    using RowValue = PresetEditionTableRowValue;
};

} // namespace ledgerine
