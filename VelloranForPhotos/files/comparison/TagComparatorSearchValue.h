#pragma once

#include <foundation/Range.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velloran {

// What one cell of the comparison view shows: the label or one file's value of a row, the search in
// force when it was made, and the row's flags.
struct TagComparatorSearchValue {
    // Longer texts are cut to this many characters before they are shown or measured.
    static constexpr std::size_t maximumLength = 2000;

    // The cell is the label column.
    bool isTag{false};
    // The label, or the file's value text.
    std::optional<std::string> rawText;
    std::optional<std::string> search;
    // The row has more than one value (more than one file).
    bool isMultiValued{false};
    // The row's values differ.
    bool isShared{false};
    // The file's value is edited (never the label).
    bool isEdited{false};

    // The raw text cut at its end to maximumLength characters; none without a raw text.
    std::optional<std::string> text() const;

    // The first occurrence of the search in the text, ignoring case and diacritics; a byte range.
    static std::optional<foundation::Range> rangeOf(std::string_view search, std::string_view text);

    bool operator==(const TagComparatorSearchValue&) const = default;
};

} // namespace velloran
