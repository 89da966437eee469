#pragma once

#include <VelloranForPhotos/files/comparison/TagComparatorProvider.h>

#include <ledgerine/Forward.h>

#include <foundation/Object.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace velloran {

// The comparison column of one file, copied from its tag storage when made: later edits of the file do
// not reach a comparison already built. Only tags of the vocabulary are kept; a tag that was removed
// (no current value) keeps its stream, its key and its edited flag.
class MetadataProvider : public foundation::Object, public TagComparatorProvider {
    VL_OBJECT(MetadataProvider, foundation::Object)
public:
    using KeysByStream = std::unordered_map<tagwright::TagStream, std::vector<tagwright::TagKey>>;
    using ValuesByStream =
        std::unordered_map<tagwright::TagStream, std::unordered_map<tagwright::TagKey, std::string>>;
    using EditionsByName = std::unordered_map<tagwright::TagName, bool>;

    const std::string& filename() const { return m_filename; }
    // In Ledgerine's stream order.
    const std::vector<tagwright::TagStream>& tagStreams() const { return m_tagStreams; }
    // Per stream, ascending.
    const KeysByStream& tagKeys() const { return m_tagKeys; }
    // Per stream, the current text of each tag that has one.
    const ValuesByStream& tagValues() const { return m_tagValues; }
    const EditionsByName& tagEditions() const { return m_tagEditions; }

    std::string title() const override { return m_filename; }
    std::vector<tagwright::TagStream> streams() const override { return m_tagStreams; }
    std::size_t valuesCount(const tagwright::TagStream& stream) const override;
    std::optional<tagwright::TagKey> key(std::size_t at, const tagwright::TagStream& stream) const override;
    TagComparatorValue value(const tagwright::TagName& name) const override;
    bool containsStream(const tagwright::TagStream& stream) const override;
    std::vector<tagwright::TagKey> keys(const tagwright::TagStream& stream) const override;

protected:
    MetadataProvider(std::string filename, const ledgerine::TagStorage& storage);

private:
    std::string m_filename;
    std::vector<tagwright::TagStream> m_tagStreams;
    KeysByStream m_tagKeys;
    ValuesByStream m_tagValues;
    EditionsByName m_tagEditions;
};

} // namespace velloran
