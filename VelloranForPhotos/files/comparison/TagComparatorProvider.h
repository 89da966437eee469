#pragma once

#include <VelloranForPhotos/files/comparison/TagComparatorValue.h>

#include <tagwright/TagKey.h>
#include <tagwright/TagName.h>
#include <tagwright/TagStream.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velloran {

// One column of a tag comparison: what one compared file holds. The comparison table reads the title,
// the streams, each stream's keys and the value of every tag it shows (also of tags the file lacks);
// the counted and positional accessors serve callers that walk one file's tags.
class TagComparatorProvider {
public:
    virtual ~TagComparatorProvider() = default;

    // The column title of the file.
    virtual std::string title() const = 0;
    // The file's streams, in the order the comparison shows them.
    virtual std::vector<tagwright::TagStream> streams() const = 0;
    // How many tags of the stream have a value.
    virtual std::size_t valuesCount(const tagwright::TagStream& stream) const = 0;
    // The key at a position of the stream's key list; none for a stream the file lacks.
    virtual std::optional<tagwright::TagKey> key(std::size_t at,
                                                 const tagwright::TagStream& stream) const = 0;
    virtual TagComparatorValue value(const tagwright::TagName& name) const = 0;
    virtual bool containsStream(const tagwright::TagStream& stream) const = 0;
    // The stream's keys in the order the comparison shows them; empty for a stream the file lacks.
    virtual std::vector<tagwright::TagKey> keys(const tagwright::TagStream& stream) const = 0;
};

} // namespace velloran
