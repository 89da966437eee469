#pragma once

#include <optional>
#include <string>

namespace velloran {

// One file's value of one compared tag.
struct TagComparatorValue {
    // The file's value of the tag is edited.
    bool isEdited{false};
    // The file's current value text; none when the file has no value for the tag.
    std::optional<std::string> string;

    TagComparatorValue() = default;
    TagComparatorValue(bool isEdited, std::optional<std::string> string)
        : isEdited(isEdited), string(std::move(string)) {}

    bool operator==(const TagComparatorValue&) const = default;
};

} // namespace velloran
