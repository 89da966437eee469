/*
 * Turns a comparison table and a search into a flat list of rows for a table view. Both setters
 * store their input and then run reloadCachedRows, which picks the shown table and rebuilds the
 * rows from it. The other methods here read only what that run left behind.
 */
#include <VelloranForPhotos/files/comparison/TagComparatorSource.h>

#include <VelloranForPhotos/files/comparison/TagComparatorSearchValue.h>
#include <VelloranForPhotos/files/comparison/TagComparisonTable.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <foundation/Fatal.h>

namespace velloran {

void TagComparatorSource::setSearch(std::optional<std::string> search) {
    m_search = std::move(search);
    reloadCachedRows();
}

void TagComparatorSource::setSourceTable(foundation::Ref<const TagComparisonTable> table) {
    m_sourceTable = std::move(table);
    reloadCachedRows();
}

bool TagComparatorSource::isEmpty() const {
    return !m_internalTable || m_internalTable->isEmpty();
}

std::size_t TagComparatorSource::numberOfColumns() const {
    // The added column holds the labels: three files give four columns.
    return m_internalTable ? m_internalTable->multiValuesCount() + 1 : 0;
}

std::string TagComparatorSource::title(std::size_t column) const {
    if (!m_internalTable) return {};
    if (column == 0) return localized("TagComparisonTagsTitle");
    // With one file the value column gets a general title in place of the file's own.
    if (m_internalTable->multiValuesCount() == 1) return localized("TagComparisonValuesTitle");
    const auto& titles = m_internalTable->titles();
    if (column > titles.size()) foundation::fatal("title(at:) needs a column of the comparison");
    return titles[column - 1];
}

const TagComparatorSource::TagComparatorRow& TagComparatorSource::dataRow(std::size_t at) const {
    if (at >= m_cachedRows.size()) foundation::fatal("dataRow(at:) needs a row of the comparison");
    return m_cachedRows[at];
}

void TagComparatorSource::reloadCachedRows() {
    // Both are cleared first, so removing the source table, or an error thrown by the filter,
    // leaves no old rows.
    m_internalTable = nullptr;
    m_cachedRows.clear();
    if (!m_sourceTable) return;
    // An empty search shows the source table itself, just like no search.
    if (m_search && !m_search->empty()) {
        const std::string search = *m_search;
        m_internalTable = m_sourceTable->filter([&search](std::string_view text) {
            return TagComparatorSearchValue::rangeOf(search, text).has_value();
        });
    } else {
        m_internalTable = m_sourceTable;
    }
    for (const auto& name : m_internalTable->orderedNames()) {
        auto found = m_internalTable->indexedGroups().find(name);
        // A name without a group gets no title row.
        if (found == m_internalTable->indexedGroups().end()) continue;
        const TagComparatorGroup& group = *found->second;
        m_cachedRows.emplace_back(name);
        for (const auto& key : group.orderedKeys()) {
            const TagComparatorGroupEntry* entry = group.entry(key);
            if (!entry) foundation::fatal("Every key of a comparison group has its entry");
            m_cachedRows.emplace_back(*entry);
        }
    }
}

} // namespace velloran
