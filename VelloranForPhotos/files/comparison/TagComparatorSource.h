#pragma once

#include <VelloranForPhotos/files/comparison/TagComparatorGroupEntry.h>
#include <VelloranForPhotos/files/comparison/TagComparatorGroupName.h>

#include <foundation/Object.h>

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velloran {

class TagComparisonTable;

// The rows and columns a table view shows of a comparison: per group a title row, then one row per
// tag; a column of labels, then one per compared file. A search text narrows the shown table to the
// rows with a cell that holds it, ignoring case and diacritics. Rows are rebuilt when the table or the
// search changes, and only then.
class TagComparatorSource : public foundation::Object {
    VL_OBJECT(TagComparatorSource, foundation::Object)
public:
    using TagComparatorRow = std::variant<TagComparatorGroupName, TagComparatorGroupEntry>;

    const std::optional<std::string>& search() const { return m_search; }
    void setSearch(std::optional<std::string> search);
    const foundation::Ref<const TagComparisonTable>& sourceTable() const { return m_sourceTable; }
    void setSourceTable(foundation::Ref<const TagComparisonTable> table);

    // The source table itself without a search, else its filtered copy; none without a source table.
    const foundation::Ref<const TagComparisonTable>& displayedTable() const { return m_internalTable; }
    bool isEmpty() const;
    std::size_t numberOfRows() const { return m_cachedRows.size(); }
    std::size_t numberOfColumns() const;
    std::string title(std::size_t column) const;
    // Positions run over 0 ..< numberOfRows().
    const TagComparatorRow& dataRow(std::size_t at) const;

protected:
    TagComparatorSource() = default;

private:
    void reloadCachedRows();

    foundation::Ref<const TagComparisonTable> m_internalTable;
    std::vector<TagComparatorRow> m_cachedRows;
    std::optional<std::string> m_search;
    foundation::Ref<const TagComparisonTable> m_sourceTable;
};

} // namespace velloran
