#pragma once

#include <tagwright/TagName.h>

#include <filesystem>
#include <optional>
#include <string>

namespace tagwright {
class TagItem;
}

namespace ledgerine {

// Which tags an edit may write, whatever the interface, a preset file or a pasteboard let through: only
// tags of the catalogue that it marks writable, and of the file system's own entries only the file name
// (within its folder) and the dates. The folder would move the file, and the permissions, owner and group
// would change who may read or write it, which no metadata edit should do.
//
// The catalogue item of a tag an edit may write; none for any other tag.
const tagwright::TagItem* writableTagItem(const tagwright::TagName& name);

// Why the value cannot go to the tag, even a writable one; none when it can. A file name must stay a
// name inside its folder and cannot be removed.
std::optional<std::string> valueRefusal(const tagwright::TagName& name,
                                        const std::optional<std::string>& value);

// Whether the file exists and cannot be written by this process, or grants nobody the right to write it
// (its owner locked it). A missing file is not read-only: writing it fails on its own.
bool isReadOnlyFile(const std::filesystem::path& file);

} // namespace ledgerine
