/*
 * Turns row indexes of a built table into the distinct tag names behind them, reading the entries
 * without changing them.
 */
#include <ledgerine/tables/TagValueTableContent.h>

#include <algorithm>
#include <unordered_set>

namespace ledgerine {

std::vector<tagwright::TagName> TagValueTableContent::names(const foundation::IndexSet& rows) const {
    std::vector<tagwright::TagName> result;
    std::unordered_set<tagwright::TagName> named;
    for (const auto& range : rows.ranges()) {
        if (range.location >= entries.size()) break;
        // A range reaching past the last entry is cut: with 5 entries, rows 3 up to 9 give rows 3
        // and 4.
        std::size_t end = std::min(range.end(), entries.size());
        for (std::size_t row = range.location; row < end; ++row)
            // A copy's row names its tag, once with the tag's own row.
            if (const auto* rowValue = entries[row].rowValue();
                rowValue && named.insert(rowValue->tagName).second)
                result.push_back(rowValue->tagName);
    }
    return result;
}

} // namespace ledgerine
