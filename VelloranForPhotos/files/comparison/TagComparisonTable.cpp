/*
 * Builds a comparison in two passes, first the distinct streams over all providers, then one group
 * per stream with one row per distinct key. Both constructors end in setGroups(), which derives
 * the emptiness flag, the column count, the name order and the index from the group list.
 * Filtering goes back through the second constructor, so those derived fields are worked out
 * afresh for the smaller table.
 */
#include <VelloranForPhotos/files/comparison/TagComparisonTable.h>

#include <foundation/Fatal.h>

#include <unordered_set>

namespace velloran {

using foundation::Ref;
using tagwright::TagKey;
using tagwright::TagName;
using tagwright::TagStream;

TagComparisonTable::TagComparisonTable(const Providers& tagsProviders) {
    std::vector<std::string> titles;
    titles.reserve(tagsProviders.size());
    for (const auto& provider : tagsProviders)
        titles.push_back(provider->title());

    std::vector<TagStream> streams;
    std::unordered_set<TagStream> seenStreams;
    // Insertion copies the stream into the set, so moving it into the list afterwards is harmless.
    // Providers with streams A, B and B, C give A, B, C.
    for (const auto& provider : tagsProviders)
        for (TagStream& stream : provider->streams())
            if (seenStreams.insert(stream).second) streams.push_back(std::move(stream));

    Groups groups;
    for (const TagStream& stream : streams) {
        std::vector<TagComparatorGroupEntry> entries;
        std::unordered_set<TagKey> seenKeys;
        // The first provider to list a key fixes its row's place; later ones add only keys not met
        // yet.
        for (const auto& provider : tagsProviders) {
            for (const TagKey& key : provider->keys(stream)) {
                if (!seenKeys.insert(key).second) continue;
                TagName name(stream, key);
                std::vector<TagComparatorValue> values;
                values.reserve(tagsProviders.size());
                // Asks every provider, including those that don't list the key, so column n of
                // each row belongs to provider n.
                for (const auto& column : tagsProviders)
                    values.push_back(column->value(name));
                entries.emplace_back(TagComparatorGroupKey(std::move(name)), std::move(values));
            }
        }
        if (entries.empty()) continue;
        groups.push_back(
            foundation::make<TagComparatorGroup>(TagComparatorGroupName(stream), std::move(entries)));
    }
    m_titles = std::move(titles);
    setGroups(std::move(groups));
}

TagComparisonTable::TagComparisonTable(std::vector<std::string> titles, Groups groups)
    : m_titles(std::move(titles)) {
    setGroups(std::move(groups));
}

void TagComparisonTable::setGroups(Groups groups) {
    // With no groups left, as after a filter that matches nothing, the titles still give the
    // column count.
    m_multiValuesCount = groups.empty() ? m_titles.size() : groups.front()->multiValuesCount();
    for (const auto& group : groups) {
        if (!group->isEmpty()) m_isEmpty = false;
        m_orderedNames.push_back(group->name());
        if (!m_indexedGroups.emplace(group->name(), group).second)
            foundation::fatal("A comparison table needs distinct group names");
    }
    // Moved last, because the loop above still reads the list.
    m_groups = std::move(groups);
}

const Ref<TagComparatorGroup>& TagComparisonTable::group(std::size_t at) const {
    if (at >= m_groups.size()) foundation::fatal("A comparison group index must lie below the groups count");
    return m_groups[at];
}

Ref<TagComparisonTable> TagComparisonTable::filter(const Predicate& predicate) const {
    Groups kept;
    for (const auto& group : m_groups) {
        auto filtered = group->filter(predicate);
        if (!filtered->isEmpty()) kept.push_back(std::move(filtered));
    }
    return foundation::make<TagComparisonTable>(m_titles, std::move(kept));
}

} // namespace velloran
