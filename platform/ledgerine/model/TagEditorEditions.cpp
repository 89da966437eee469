/*
 * Turns one requested edit into changes on many tag editors. Checks that depend only on the tag or
 * the edit run once, before the files are visited, so a bad tag is reported once and not per file.
 * Plain value edits then go through the editors one after the other, while preset entries are
 * spread over several threads. There each file takes the entries in order, and refusals that
 * depend on a file's own values are counted in one locked object and reported when all threads are
 * done.
 */
#include "TagEditorEditions.h"

#include <ledgerine/editions/PresetEditionApplication.h>
#include <ledgerine/model/EditionReport.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagWriteRules.h>
#include <ledgerine/tables/ValueSet.h>

#include <foundation/Dispatch.h>
#include <foundation/ProcessInfo.h>

#include <tagwright/TagItem.h>

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>

namespace ledgerine {

namespace {

using ValueEdits = std::vector<std::pair<tagwright::TagName, TagEditValue>>;

// One entry made ready for every file: its tag's item and its edition, checked once.
struct PreparedEntry {
    tagwright::TagName tagName;
    // Not owned. Never null in a prepared entry, because entries without a writable item are
    // dropped before one is built.
    const tagwright::TagItem* item;
    PreparedPresetEdition edition;
};

// Counts the refusals of each entry, so that a refusal that every file gives is reported once.
class Refusals {
public:
    // Called from the threads of several files at once, hence the lock. Refusals group by entry
    // and exact text: if entry 0 is refused in seven files for one reason and in three for
    // another, report() gives two errors, ending in "(7 files)" and "(3 files)".
    void add(std::size_t entry, const std::string& reason) {
        std::lock_guard lock(m_mutex);
        ++m_counts[{entry, reason}];
    }
    // The entries must be the same list, in the same order, as when add() was given its indexes.
    void report(const std::vector<PreparedEntry>& entries) const {
        std::lock_guard lock(m_mutex);
        for (const auto& [key, count] : m_counts) {
            const auto& [entry, reason] = key;
            EditionReport::error(
                EditionError(EditionError::Code::valueRefused, {}, entries[entry].tagName.rawValue(),
                             reason + " (" + std::to_string(count) + (count == 1 ? " file)" : " files)")));
        }
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::pair<std::size_t, std::string>, std::size_t> m_counts;
};

// Reads the tag from the editor, lets the edition decide on an outcome, and writes that back
// through the editor's own edits. The value is read here and not while preparing, so a second
// entry for the same tag starts from what the first one left.
void applyEntry(TagEditor& editor, const PreparedEntry& entry, std::size_t index, Refusals& refusals) {
    PresetEditionTarget target{entry.item, editor.currentValue(entry.tagName), editor.isList(entry.tagName)};
    std::optional<std::string> copied;
    if (const auto* copy = entry.edition.edition().copyTagValueSettings()) {
        // A source tag without a value leaves this empty, just as for an entry that copies
        // nothing; apply() decides what follows from it.
        copied = copy->formatter == PresetEdition::CopyTagValueSettings::Formatter::raw
                     ? editor.currentValue(copy->tagName)
                     : editor.displayValue(copy->tagName);
    }
    const PresetEditionOutcome outcome = entry.edition.apply(target, copied);
    switch (outcome.kind) {
    case PresetEditionOutcome::Kind::unchanged:
        return;
    case PresetEditionOutcome::Kind::value:
        editor.applyValues({{entry.tagName, outcome.text}});
        return;
    case PresetEditionOutcome::Kind::restore:
        editor.applyValues({{entry.tagName, TagValueRestore{}}});
        return;
    case PresetEditionOutcome::Kind::clear:
        editor.applyValues({{entry.tagName, TagValueClear{}}});
        return;
    case PresetEditionOutcome::Kind::dateEdition:
        editor.editDate(*outcome.dateEdition, {entry.tagName});
        return;
    case PresetEditionOutcome::Kind::refused:
        // Only counted here, since the same refusal may come from many files.
        refusals.add(index, outcome.text);
        return;
    }
}

} // namespace

// Sources of other kinds drop out, so the result can be shorter than valueSet.editors and the
// indexes of the two lists need not match.
TagEditors tagEditors(const ValueSet& valueSet) {
    TagEditors editors;
    for (const auto& source : valueSet.editors) {
        if (auto editor = std::dynamic_pointer_cast<TagEditor>(source)) editors.push_back(std::move(editor));
    }
    return editors;
}

void setValues(const TagEditors& editors,
               const std::vector<std::pair<tagwright::TagName, std::optional<TagEditValue>>>& values) {
    ValueEdits edits;
    for (const auto& [name, value] : values) {
        if (!value) continue;
        if (!writableTagItem(name)) {
            EditionReport::error(EditionError(EditionError::Code::tagNotWritable, {}, name.rawValue()));
            continue;
        }
        const std::string* text = std::get_if<std::string>(&*value);
        // A clear and a restore are both checked as "no value", but a refusal stops only a text or
        // a clear. A restore passes, as it brings back what the file itself gave.
        if (auto refusal = valueRefusal(name, text ? std::optional<std::string>(*text) : std::nullopt)) {
            if (text || std::holds_alternative<TagValueClear>(*value)) {
                EditionReport::error(
                    EditionError(EditionError::Code::valueRefused, {}, name.rawValue(), *refusal));
                continue;
            }
        }
        edits.emplace_back(name, *value);
    }
    if (edits.empty()) return;
    // The edits are checked by now, so every editor gets the same list in a single call.
    for (const auto& editor : editors) {
        if (editor) editor->applyValues(edits);
    }
}

void setValue(const TagEditors& editors, const std::optional<TagEditValue>& value,
              const std::vector<tagwright::TagName>& tagNames) {
    std::vector<std::pair<tagwright::TagName, std::optional<TagEditValue>>> values;
    for (const tagwright::TagName& name : tagNames)
        values.emplace_back(name, value);
    setValues(editors, values);
}

void setValue(const TagEditors& editors, const std::optional<TagEditValue>& value,
              const tagwright::TagName& tagName) {
    setValues(editors, {{tagName, value}});
}

void forceValues(const TagEditors& editors, const std::vector<tagwright::TagName>& tagNames) {
    for (const auto& editor : editors) {
        if (editor) editor->forceValues(tagNames);
    }
}

void applyPresetEntries(const TagEditors& editors, const std::vector<PresetItemEntry>& entries) {
    if (editors.empty() || entries.empty()) return;
    std::vector<PreparedEntry> prepared;
    for (const PresetItemEntry& entry : entries) {
        // Keeping a value needs no tag it may write.
        if (entry.edition.isKeep()) continue;
        const tagwright::TagItem* item = writableTagItem(entry.tagName);
        if (!item) {
            EditionReport::error(
                EditionError(EditionError::Code::entryNotWritable, {}, entry.tagName.rawValue()));
            continue;
        }
        // Prepared once and then only read through const references, so all the threads can share
        // it.
        PreparedPresetEdition edition(entry.edition);
        if (edition.error()) {
            EditionReport::error(EditionError(EditionError::Code::entryInvalid, {}, entry.tagName.rawValue(),
                                              *edition.error()));
            continue;
        }
        prepared.push_back({entry.tagName, item, std::move(edition)});
    }
    if (prepared.empty()) return;
    // The block below holds this and the prepared entries by reference. That holds because
    // editConcurrently returns only when every block has ended, which also makes the counts
    // complete for report().
    Refusals refusals;
    editConcurrently(editors, [&](const foundation::Ref<TagEditor>& editor, std::size_t) {
        // Checked before the entries, so a read-only file gives one error instead of one for each
        // entry.
        if (editor->isReadOnly()) {
            EditionReport::error(
                EditionError(EditionError::Code::readOnlyFileLeft, editor->storageSource().url));
            return;
        }
        for (std::size_t index = 0; index < prepared.size(); ++index)
            applyEntry(*editor, prepared[index], index, refusals);
    });
    refusals.report(prepared);
}

void editConcurrently(
    const TagEditors& editors,
    const std::function<void(const foundation::Ref<TagEditor>& editor, std::size_t index)>& block) {
    // Read on the caller's thread, before the work is spread; each block then installs this sink
    // on its own thread through Scope.
    const EditionReport::Sink* sink = EditionReport::current();
    // At least one and at most eight editors at a time: 4 active processors give 4, 12 give 8.
    const std::size_t width =
        std::clamp<std::size_t>(foundation::ProcessInfo::processInfo().activeProcessorCount(), 1, 8);
    foundation::concurrentPerform(editors.size(), width, [&](std::size_t index) {
        // An empty place in the list is skipped, so blocks may use their editor unchecked; the
        // index stays the position in the full list.
        if (!editors[index]) return;
        const EditionReport::Scope scope(sink);
        // Caught inside the block's own call, so that the other files carry on. Edits the block
        // made before it threw stay in the editor.
        try {
            block(editors[index], index);
        } catch (const std::exception& error) {
            EditionReport::error(EditionError(EditionError::Code::editFailed,
                                              editors[index]->storageSource().url, {}, error.what()));
        } catch (...) {
            EditionReport::error(
                EditionError(EditionError::Code::editFailedUnexplained, editors[index]->storageSource().url));
        }
    });
}

} // namespace ledgerine
