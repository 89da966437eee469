#pragma once

#include <ledgerine/editions/PresetItemEntry.h>
#include <ledgerine/model/TagEditValue.h>

#include <foundation/Object.h>

#include <tagwright/TagName.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ledgerine {

class TagEditor;
struct ValueSet;

// The edits of a list of tag editors, one per file: each operation changes every editor of the list.
// They are safe from any thread; an edit task runs them and then writes what changed. The guards of the
// single editor hold (TagEditor.h): only tags an edit may write, never a read-only file. What an operation
// refuses is reported through EditionReport, so that it becomes the running task's errors.
using TagEditors = std::vector<foundation::Ref<TagEditor>>;

// The tag editors of a value set (its sources that are tag editors), in its order.
TagEditors tagEditors(const ValueSet& valueSet);

// Each tag takes its edit in every file: a value (the tag's stored form, "" included), the value as read
// (TagValueRestore) or none (TagValueClear). A tag given no edit (none) is left as it is: only the clear
// marker removes a value, so an absent value never erases a tag.
void setValues(const TagEditors& editors,
               const std::vector<std::pair<tagwright::TagName, std::optional<TagEditValue>>>& values);
// The same edit for every tag of the list, or for one tag.
void setValue(const TagEditors& editors, const std::optional<TagEditValue>& value,
              const std::vector<tagwright::TagName>& tagNames);
void setValue(const TagEditors& editors, const std::optional<TagEditValue>& value,
              const tagwright::TagName& tagName);
// Has the tags that the files hold written again at the next write, although they did not change.
void forceValues(const TagEditors& editors, const std::vector<tagwright::TagName>& tagNames);

// Applies preset entries, in their order, to every file: each entry's edition to its tag, with the
// meanings of PreparedPresetEdition (PresetEditionApplication.h); a copy reads its source in the same file
// as it stands when the entry is applied, after the entries before it. A date entry goes through
// TagEditor::editDate. An entry whose tag an edit may not write, or whose search pattern does not compile,
// is skipped for every file and reported once.
// The entries apply at once, on any thread; a caller on the main thread queues them as an edition task
// (EditionTask::queue), so that they land after the edits queued before them and are written like them.
void applyPresetEntries(const TagEditors& editors, const std::vector<PresetItemEntry>& entries);

// Runs the block once for each editor, several editors at a time, and returns when all are done. The
// blocks run on other threads than the caller's, but report to the caller's EditionReport sink. An
// exception a block throws is reported and ends only that block.
void editConcurrently(
    const TagEditors& editors,
    const std::function<void(const foundation::Ref<TagEditor>& editor, std::size_t index)>& block);

} // namespace ledgerine
