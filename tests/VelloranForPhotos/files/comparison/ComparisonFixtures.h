/*
 * Lets a test write a comparison out as literal tags and read the result back as plain strings.
 * column() turns a list of tags into a provider, comparison() joins providers into a table with
 * one column each, and describe() flattens a table into one line per entry. The provider fills its
 * maps once, in its constructor, and is handed out as const, so the order and values a test wrote
 * are the ones the table gets.
 */
#pragma once

// Comparison columns written out by hand: a provider that answers exactly what it is given.

#include <VelloranForPhotos/files/comparison/TagComparatorProvider.h>
#include <VelloranForPhotos/files/comparison/TagComparisonTable.h>

#include <foundation/Object.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velloran::fixtures {

// The trailing members can be left out: {"EXIF:Make", "Canon"} is an unedited tag. A value of
// nullopt keeps the key in its column but gives it no string.
struct ColumnTag {
    std::string name; // "stream:key"
    std::optional<std::string> value;
    bool isEdited{false};
};

// Streams and keys in the order the tags are given.
class FakeProvider : public TagComparatorProvider {
public:
    FakeProvider(std::string title, std::vector<ColumnTag> tags) : m_title(std::move(title)) {
        for (auto& tag : tags) {
            // Precondition: every name given must parse as a tag name.
            auto name = *tagwright::TagName::fromRawValue(tag.name);
            auto stream = name.stream();
            // The check has to run before m_keys[...] creates the entry. It lists a stream once,
            // at its first tag, so EXIF, IPTC, EXIF gives EXIF, IPTC.
            if (!m_keys.contains(stream.rawValue())) m_streams.push_back(stream);
            m_keys[stream.rawValue()].push_back(name.key());
            // Stored under the name as written but looked up in value() by rawValue(), so both
            // forms must be equal. If a name is given twice, the later value wins.
            m_values[tag.name] = TagComparatorValue(tag.isEdited, tag.value);
        }
    }

    std::string title() const override { return m_title; }
    std::vector<tagwright::TagStream> streams() const override { return m_streams; }
    std::size_t valuesCount(const tagwright::TagStream& stream) const override {
        std::size_t count = 0;
        // Keys whose value is nullopt are listed by keys() but not counted here.
        for (const auto& key : keys(stream))
            count += value(tagwright::TagName(stream, key)).string ? 1 : 0;
        return count;
    }
    std::optional<tagwright::TagKey> key(std::size_t at, const tagwright::TagStream& stream) const override {
        auto found = m_keys.find(stream.rawValue());
        if (found == m_keys.end()) return std::nullopt;
        // An unknown stream gives nullopt, whereas at() throws for an index past the last key.
        return found->second.at(at);
    }
    TagComparatorValue value(const tagwright::TagName& name) const override {
        auto found = m_values.find(name.rawValue());
        return found == m_values.end() ? TagComparatorValue() : found->second;
    }
    bool containsStream(const tagwright::TagStream& stream) const override {
        return m_keys.contains(stream.rawValue());
    }
    std::vector<tagwright::TagKey> keys(const tagwright::TagStream& stream) const override {
        auto found = m_keys.find(stream.rawValue());
        return found == m_keys.end() ? std::vector<tagwright::TagKey>{} : found->second;
    }

private:
    std::string m_title;
    std::vector<tagwright::TagStream> m_streams;
    std::map<std::string, std::vector<tagwright::TagKey>> m_keys;
    std::map<std::string, TagComparatorValue> m_values;
};

inline foundation::Ref<const TagComparatorProvider> column(std::string title, std::vector<ColumnTag> tags) {
    return std::make_shared<FakeProvider>(std::move(title), std::move(tags));
}

inline foundation::Ref<TagComparisonTable> comparison(const TagComparisonTable::Providers& providers) {
    return foundation::make<TagComparisonTable>(providers);
}

// The rows of a table as "stream: label=v1|v2 (shared)", in order.
inline std::vector<std::string> describe(const TagComparisonTable& table) {
    std::vector<std::string> rows;
    for (const auto& group : table) {
        for (const auto& entry : *group) {
            std::string row = group->name().text() + ": " + entry.key.text() + "=";
            // The separator goes before each value but the first, and a missing string prints as
            // "-", so "Canon" beside a missing value reads "Canon|-".
            for (std::size_t i = 0; i < entry.values.size(); ++i)
                row += (i ? "|" : "") + entry.values[i].string.value_or("-");
            if (entry.isShared) row += " (shared)";
            rows.push_back(row);
        }
    }
    return rows;
}

} // namespace velloran::fixtures
