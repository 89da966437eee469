#pragma once

// Files under edit made in memory: a tag editor whose values read as if the engine had read them from
// the file, with some of them then edited.

#include <VelloranForPhotos/kit/MetadataFile.h>

#include <ledgerine/engine/FileMetadata.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagStorage.h>

#include <tagwright/TagItem.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velloran::fixtures {

using TagValues = std::vector<std::pair<std::string, std::string>>;
using TagEdits = std::vector<std::pair<std::string, std::optional<std::string>>>;

inline tagwright::TagName tagName(const std::string& rawValue) {
    return *tagwright::TagName::fromRawValue(rawValue);
}

// The raw name of the EXIF orientation, as the values above name it.
inline std::string orientationTag() {
    return tagwright::TagItem::itemEXIFOrientation().name().rawValue();
}

// The storage the engine's read gives for these values ("stream:key" names; catalogue tags under the
// engine group they are read from).
inline ledgerine::TagStorage readStorage(const TagValues& values) {
    ledgerine::FileMetadata metadata;
    for (const auto& [raw, value] : values) {
        const auto name = tagName(raw);
        const auto* item = tagwright::TagItem::item(name);
        std::string group = item && !item->engineGroups().empty() ? item->engineGroups().front()
                                                                  : std::string(name.streamText());
        ledgerine::EngineTag tag;
        tag.group = group;
        tag.name = std::string(name.keyText());
        tag.raw = ledgerine::EngineValue::single(value);
        tag.display = ledgerine::EngineValue::single(value);
        metadata.tags.push_back(tag);
    }
    return ledgerine::TagStorage::fromMetadata(metadata);
}

inline foundation::Ref<ledgerine::TagEditor> editor(const std::string& path, const TagValues& values = {},
                                                    const TagEdits& edits = {}) {
    auto made =
        foundation::make<ledgerine::TagEditor>(ledgerine::TagStorageSource(path), readStorage(values));
    for (const auto& [raw, value] : edits)
        made->setValue(tagName(raw), value);
    return made;
}

inline foundation::Ref<MetadataFile> file(const std::string& path, const TagValues& values = {},
                                          const TagEdits& edits = {}) {
    return MetadataFile::make(editor(path, values, edits));
}

} // namespace velloran::fixtures
