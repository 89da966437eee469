#include <ledgerine/tables/TagValueTableContent.h>

#include <algorithm>

namespace ledgerine {

std::vector<tagwright::TagName> TagValueTableContent::names(const foundation::IndexSet& rows) const {
    std::vector<tagwright::TagName> result;
    for (const auto& range : rows.ranges()) {
        if (range.location >= entries.size()) break;
        std::size_t end = std::min(range.end(), entries.size());
        for (std::size_t row = range.location; row < end; ++row)
            if (const auto* rowValue = entries[row].rowValue()) result.push_back(rowValue->tagName);
    }
    return result;
}

} // namespace ledgerine
