#pragma once

#include <tagwright/TagName.h>

#include <cstddef>
#include <functional>
#include <string>

namespace velloran {

// Names one row of a comparison: a tag.
struct TagComparatorGroupKey {
    tagwright::TagName name;

    explicit TagComparatorGroupKey(tagwright::TagName name) : name(std::move(name)) {}
    // The row's label: the stored label of the tag's catalogue item, or the key of a tag outside the
    // vocabulary.
    std::string text() const;

    bool operator==(const TagComparatorGroupKey&) const = default;
};

} // namespace velloran

template <> struct std::hash<velloran::TagComparatorGroupKey> {
    std::size_t operator()(const velloran::TagComparatorGroupKey& key) const noexcept {
        return std::hash<tagwright::TagName>()(key.name);
    }
};
