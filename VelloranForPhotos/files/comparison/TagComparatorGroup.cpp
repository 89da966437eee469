/*
 * Builds an immutable group of comparison rows and answers lookups by position or by key. The
 * constructor splits the entries into a vector of keys, which holds the order, and a map, which
 * holds the entries. Positional access goes through the key to the map, and narrowing copies the
 * kept entries into a new group.
 */
#include <VelloranForPhotos/files/comparison/TagComparatorGroup.h>

#include <foundation/Fatal.h>

namespace velloran {

using foundation::Ref;

TagComparatorGroup::TagComparatorGroup(TagComparatorGroupName name, std::vector<Entry> entries)
    : m_name(std::move(name)) {
    // Read before the loop below moves the entries away.
    if (!entries.empty()) m_multiValuesCount = entries.front().values.size();
    m_orderedKeys.reserve(entries.size());
    m_entriesByKeys.reserve(entries.size());
    for (auto& entry : entries) {
        if (!entry.isEmpty()) m_isEmpty = false;
        // The key is copied here first, because the move into the map may empty the entry.
        m_orderedKeys.push_back(entry.key);
        if (!m_entriesByKeys.emplace(entry.key, std::move(entry)).second)
            foundation::fatal("A comparison group needs distinct keys");
    }
}

const TagComparatorGroup::Entry& TagComparatorGroup::entry(std::size_t at) const {
    // The bounds check sits in key(), and each ordered key has its entry in the map.
    return m_entriesByKeys.at(key(at));
}

const TagComparatorGroup::Key& TagComparatorGroup::key(std::size_t at) const {
    if (at >= m_orderedKeys.size())
        foundation::fatal("A comparison group row index must lie below its count");
    return m_orderedKeys[at];
}

std::vector<std::optional<std::string>> TagComparatorGroup::strings(std::size_t at) const {
    std::vector<std::optional<std::string>> strings;
    for (const auto& value : entry(at).values)
        strings.push_back(value.string);
    return strings;
}

// An unknown key gives null here, while a bad position is fatal.
const TagComparatorGroup::Entry* TagComparatorGroup::entry(const Key& key) const {
    auto found = m_entriesByKeys.find(key);
    return found == m_entriesByKeys.end() ? nullptr : &found->second;
}

std::optional<bool> TagComparatorGroup::isShared(const Key& key) const {
    if (const Entry* found = entry(key)) return found->isShared;
    return std::nullopt;
}

Ref<TagComparatorGroup> TagComparatorGroup::keepingOnlySharedEntries() const {
    std::vector<Entry> kept;
    for (const Entry& entry : *this)
        if (entry.isShared) kept.push_back(entry);
    // The constructor runs again, so the value count and emptiness describe the kept entries; with
    // none kept the count is 0.
    return foundation::make<TagComparatorGroup>(m_name, std::move(kept));
}

Ref<TagComparatorGroup> TagComparatorGroup::filter(const Predicate& predicate) const {
    std::vector<Entry> kept;
    for (const Entry& entry : *this) {
        bool passes = predicate(entry.key.text());
        // Values are tried only if the label failed, up to the first match; values without a
        // string never reach the predicate.
        for (auto value = entry.values.begin(); !passes && value != entry.values.end(); ++value)
            passes = value->string && predicate(*value->string);
        if (passes) kept.push_back(entry);
    }
    return foundation::make<TagComparatorGroup>(m_name, std::move(kept));
}

} // namespace velloran
