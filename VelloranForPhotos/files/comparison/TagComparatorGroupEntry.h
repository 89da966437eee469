#pragma once

#include <VelloranForPhotos/files/comparison/TagComparatorGroupKey.h>
#include <VelloranForPhotos/files/comparison/TagComparatorSearchValue.h>
#include <VelloranForPhotos/files/comparison/TagComparatorValue.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velloran {

// One row of a comparison: a tag and one value per compared file, in the providers' order.
struct TagComparatorGroupEntry {
    TagComparatorGroupKey key;
    std::vector<TagComparatorValue> values;
    // True when some value's text differs from the first value's (an absent text differs from any
    // present one; texts compare by canonical equivalence; edited flags do not count).
    bool isShared{false};

    TagComparatorGroupEntry(TagComparatorGroupKey key, std::vector<TagComparatorValue> values);

    bool isEmpty() const { return values.empty(); }

    // The record of the cell in `column`: 0 is the label, 1 ... values().size() the files' values.
    TagComparatorSearchValue search(std::size_t column, const std::optional<std::string>& search) const;

    static bool valuesDiffer(const std::vector<TagComparatorValue>& values);

    bool operator==(const TagComparatorGroupEntry&) const = default;
};

} // namespace velloran
