/*
 * Copies one file's tags out of a tag storage into lookup tables that answer a comparison's
 * questions. The constructor makes one pass over the storage's names and then sorts streams and
 * keys; the other methods are plain lookups in the finished tables. The stream list, the key table
 * and the value table cover the same streams.
 */
#include <VelloranForPhotos/files/MetadataProvider.h>

#include <ledgerine/model/TagStorage.h>
#include <ledgerine/values/TagwrightExtensions.h>

#include <foundation/Fatal.h>

#include <algorithm>
#include <unordered_set>

namespace velloran {

using tagwright::TagKey;
using tagwright::TagName;
using tagwright::TagStream;

MetadataProvider::MetadataProvider(std::string filename, const ledgerine::TagStorage& storage)
    : m_filename(std::move(filename)) {
    std::unordered_set<TagStream> streams;
    std::unordered_map<TagStream, std::unordered_set<TagKey>> keys;
    for (const TagName& name : storage.tagNames()) {
        if (!ledgerine::item(name)) continue;
        const auto value = storage.currentValue(name);
        const TagStream stream = name.stream();
        const TagKey key = name.key();
        streams.insert(stream);
        keys[stream].insert(key);
        // Indexing creates the stream's entry even when the tag has no text, and containsStream()
        // relies on that for a stream whose tags were all removed.
        auto& values = m_tagValues[stream];
        if (value)
            values[key] = *value;
        else
            values.erase(key);
        m_tagEditions[name] = storage.isValueEdited(name);
    }
    m_tagStreams.assign(streams.begin(), streams.end());
    std::sort(m_tagStreams.begin(), m_tagStreams.end(), ledgerine::sortWithIndex);
    for (auto& [stream, set] : keys) {
        std::vector<TagKey> sorted(set.begin(), set.end());
        std::sort(sorted.begin(), sorted.end());
        m_tagKeys.emplace(stream, std::move(sorted));
    }
}

// Counts texts, not keys: a stream of three keys with one removed gives 2, while key() still
// accepts positions 0 to 2.
std::size_t MetadataProvider::valuesCount(const TagStream& stream) const {
    auto found = m_tagValues.find(stream);
    return found == m_tagValues.end() ? 0 : found->second.size();
}

// An unknown stream gives nullopt, but a position past the keys of a known stream is fatal.
std::optional<TagKey> MetadataProvider::key(std::size_t at, const TagStream& stream) const {
    auto found = m_tagKeys.find(stream);
    if (found == m_tagKeys.end()) return std::nullopt;
    if (at >= found->second.size())
        foundation::fatal("key(at:ofStream:) needs a position of the stream's keys");
    return found->second[at];
}

// A name that was not copied gives the default value; a removed tag gives its edited flag without
// a text.
TagComparatorValue MetadataProvider::value(const TagName& name) const {
    TagComparatorValue value;
    if (auto edition = m_tagEditions.find(name); edition != m_tagEditions.end())
        value.isEdited = edition->second;
    if (auto stream = m_tagValues.find(name.stream()); stream != m_tagValues.end()) {
        if (auto text = stream->second.find(name.key()); text != stream->second.end())
            value.string = text->second;
    }
    return value;
}

bool MetadataProvider::containsStream(const TagStream& stream) const {
    return m_tagValues.contains(stream);
}

std::vector<TagKey> MetadataProvider::keys(const TagStream& stream) const {
    auto found = m_tagKeys.find(stream);
    return found == m_tagKeys.end() ? std::vector<TagKey>{} : found->second;
}

} // namespace velloran
