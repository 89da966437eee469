#pragma once

#include <VelloranForPhotos/files/comparison/TagComparatorGroupEntry.h>
#include <VelloranForPhotos/files/comparison/TagComparatorGroupName.h>
#include <VelloranForPhotos/files/comparison/TagComparatorSearchable.h>

#include <foundation/Object.h>

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace velloran {

// The rows of one tag stream in a comparison, in row order. Never changed once made: filtering and
// narrowing make new groups.
class TagComparatorGroup : public foundation::Object, public TagComparatorSearchable<TagComparatorGroup> {
    VL_OBJECT(TagComparatorGroup, foundation::Object)
public:
    using Key = TagComparatorGroupKey;
    using Entry = TagComparatorGroupEntry;

    // Walks the entries in row order.
    class Iterator {
    public:
        const Entry& operator*() const {
            return m_group->m_entriesByKeys.at(m_group->m_orderedKeys[m_index]);
        }
        const Entry* operator->() const { return &**this; }
        Iterator& operator++() {
            ++m_index;
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        friend class TagComparatorGroup;
        Iterator(const TagComparatorGroup* group, std::size_t index) : m_group(group), m_index(index) {}
        const TagComparatorGroup* m_group{nullptr};
        std::size_t m_index{0};
    };

    const TagComparatorGroupName& name() const { return m_name; }
    const std::vector<Key>& orderedKeys() const { return m_orderedKeys; }
    const std::unordered_map<Key, Entry>& entriesByKeys() const { return m_entriesByKeys; }
    // The number of values of the first entry; 0 without entries.
    std::size_t multiValuesCount() const { return m_multiValuesCount; }
    // True unless some entry has a value (true without entries).
    bool isEmpty() const { return m_isEmpty; }
    std::size_t count() const { return m_orderedKeys.size(); }

    // Positions run over 0 ..< count().
    const Entry& entry(std::size_t at) const;
    const Key& key(std::size_t at) const;
    std::vector<std::optional<std::string>> strings(std::size_t at) const;
    bool isShared(std::size_t at) const { return entry(at).isShared; }
    const Entry* entry(const Key& key) const;
    std::optional<bool> isShared(const Key& key) const;

    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, m_orderedKeys.size()}; }

    // The entries whose values differ, in their order.
    foundation::Ref<TagComparatorGroup> keepingOnlySharedEntries() const;
    // The entries whose label, or one of whose value texts, the predicate accepts, whole.
    foundation::Ref<TagComparatorGroup> filter(const Predicate& predicate) const override;

protected:
    // The keys of the entries must be distinct.
    TagComparatorGroup(TagComparatorGroupName name, std::vector<Entry> entries);

private:
    TagComparatorGroupName m_name;
    std::vector<Key> m_orderedKeys;
    std::unordered_map<Key, Entry> m_entriesByKeys;
    std::size_t m_multiValuesCount{0};
    bool m_isEmpty{true};
};

} // namespace velloran
