#pragma once

#include <VelloranForPhotos/files/comparison/TagComparatorGroup.h>
#include <VelloranForPhotos/files/comparison/TagComparatorProvider.h>

#include <foundation/Object.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace velloran {

// The tags of several files side by side: one value column per file (in the providers' order) and one
// group per tag stream. Streams come in the order the providers list them, first file first, and rows
// in the order of each stream's keys, first file first; every row holds a value for every file. Never
// changed once made: filtering makes a new table.
class TagComparisonTable : public foundation::Object, public TagComparatorSearchable<TagComparisonTable> {
    VL_OBJECT(TagComparisonTable, foundation::Object)
public:
    using Providers = std::vector<foundation::Ref<const TagComparatorProvider>>;
    using Groups = std::vector<foundation::Ref<TagComparatorGroup>>;

    const std::vector<std::string>& titles() const { return m_titles; }
    const std::vector<TagComparatorGroupName>& orderedNames() const { return m_orderedNames; }
    const std::unordered_map<TagComparatorGroupName, foundation::Ref<TagComparatorGroup>>&
    indexedGroups() const {
        return m_indexedGroups;
    }
    // True unless some group has a value (true without groups).
    bool isEmpty() const { return m_isEmpty; }
    // The number of value columns: the first group's, or the number of titles without groups.
    std::size_t multiValuesCount() const { return m_multiValuesCount; }
    std::size_t groupsCount() const { return m_orderedNames.size(); }
    // Positions run over 0 ..< groupsCount().
    const foundation::Ref<TagComparatorGroup>& group(std::size_t at) const;

    // The groups in order.
    Groups::const_iterator begin() const { return m_groups.begin(); }
    Groups::const_iterator end() const { return m_groups.end(); }

    // Each group filtered; groups left empty are dropped, the titles stay.
    foundation::Ref<TagComparisonTable> filter(const Predicate& predicate) const override;

protected:
    explicit TagComparisonTable(const Providers& tagsProviders);
    // The names of the groups must be distinct.
    TagComparisonTable(std::vector<std::string> titles, Groups groups);

private:
    void setGroups(Groups groups);

    std::vector<std::string> m_titles;
    std::vector<TagComparatorGroupName> m_orderedNames;
    std::unordered_map<TagComparatorGroupName, foundation::Ref<TagComparatorGroup>> m_indexedGroups;
    bool m_isEmpty{true};
    std::size_t m_multiValuesCount{0};
    Groups m_groups;
};

} // namespace velloran
