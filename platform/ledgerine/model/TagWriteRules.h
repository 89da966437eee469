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
// The rules hold at the write (EditionManager), which every value crosses on its way to the file,
// whatever road brought it into the editor: the sheet, a preset, the pasteboard, a date edit, or the
// editor's own setters, which the keyword manager and the orientation use. There a refused value is the
// task's error for its file and stays unwritten, and the file's other edits are written. The checks before
// it are for the person and leave the guarantee to the write:
// - setValues() (TagEditorEditions.h) refuses before it touches any editor, so that a refused tag is
//   reported once for all the files;
// - an editor's applyValues() keeps a refused value out of the editor, reporting it for its file, so that
//   no table shows an edit that will never be written;
// - preset entries, the pasteboard's items and date edits take the catalogue item they work with from
//   writableTagItem(), and skip a tag without one before they compute anything.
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
