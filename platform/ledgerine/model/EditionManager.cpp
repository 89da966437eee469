#include "EditionManager.h"

#include <ledgerine/engine/EngineError.h>
#include <ledgerine/engine/MetadataEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagWriteRules.h>
#include <ledgerine/values/ValueConverters.h>

#include <foundation/Dispatch.h>
#include <foundation/NotificationCenter.h>

#include <algorithm>
#include <map>

namespace ledgerine {

namespace {

constexpr const char* historyKey = "history";

using Values = std::vector<std::pair<tagwright::TagName, std::optional<std::string>>>;

// What writing one editor's file came to.
struct FileWrite {
    Values written;
    std::vector<EditionError> errors;
    // The file still has values to write: the engine failed, or left some values as they were.
    bool keepsPending{false};
};

// The same value as the file gives it: a list by its items.
bool holdsValue(const TagStorage& file, const tagwright::TagName& name,
                const std::optional<std::string>& value, bool isList) {
    const std::optional<std::string> held = file.currentValue(name);
    if (!value) return !held;
    if (!held) return false;
    if (isList) return ListValueConverter::elements(*held) == ListValueConverter::elements(*value);
    return *held == *value;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "; ") + line;
    return text;
}

FileWrite writeEditor(MetadataEngine& engine, TagEditor& editor) {
    FileWrite outcome;
    const std::filesystem::path& url = editor.storageSource().url;
    const Values values = editor.unwrittenValues();
    if (values.empty()) return outcome;
    const TagStorage before = editor.storage();
    if (isReadOnlyFile(url)) {
        outcome.errors.emplace_back(EditionError::Code::readOnlyFileNotWritten, url);
        return outcome;
    }

    std::vector<TagAssignment> assignments;
    Values assigned;
    std::vector<bool> lists;
    for (const auto& [name, value] : values) {
        if (!writableTagItem(name)) {
            outcome.errors.emplace_back(EditionError::Code::tagNotWritable, url, name.rawValue());
            continue;
        }
        if (const std::optional<std::string> refusal = valueRefusal(name, value)) {
            outcome.errors.emplace_back(EditionError::Code::valueRefused, url, name.rawValue(), *refusal);
            continue;
        }
        const std::string group(name.streamText());
        const std::string key(name.keyText());
        const bool isList = editor.isList(name);
        if (!value) {
            assignments.push_back(TagAssignment::remove(group, key));
        } else if (isList) {
            std::vector<std::string> items = ListValueConverter::elements(*value);
            assignments.push_back(items.empty() ? TagAssignment::remove(group, key)
                                                : TagAssignment::setList(group, key, std::move(items),
                                                                         TagAssignment::Form::raw));
        } else {
            assignments.push_back(TagAssignment::set(group, key, *value, TagAssignment::Form::raw));
        }
        assigned.emplace_back(name, value);
        lists.push_back(isList);
    }
    if (assignments.empty()) return outcome;

    WriteResult result;
    try {
        result = engine.write(url, assignments);
    } catch (const EngineError& error) {
        outcome.errors.emplace_back(EditionError::Code::engineFailed, std::filesystem::path(), std::string(),
                                    error.what());
        outcome.keepsPending = true;
        return outcome;
    }
    if (result.warnings.empty()) {
        outcome.written = std::move(assigned);
        return outcome;
    }

    // The engine writes what it accepts and warns about the rest: only what the file now holds counts
    // as written.
    TagStorage file;
    try {
        file = TagStorage::fromMetadata(engine.read(url));
    } catch (const EngineError& error) {
        outcome.errors.emplace_back(EditionError::Code::writeNotChecked, url, std::string(), error.what());
        outcome.keepsPending = true;
        return outcome;
    }
    std::vector<std::string> missed;
    for (std::size_t index = 0; index < assigned.size(); ++index) {
        const auto& [name, value] = assigned[index];
        if (holdsValue(file, name, value, lists[index])) {
            outcome.written.emplace_back(name, value);
        } else if (value && file.currentValue(name) && file.currentValue(name) != before.writtenValue(name)) {
            // Taken in the engine's own form of it ("1.50" stored as "1.5").
            outcome.written.emplace_back(name, file.currentValue(name));
        } else {
            missed.push_back(name.rawValue());
        }
    }
    if (!missed.empty()) {
        std::string names;
        for (const std::string& name : missed)
            names += (names.empty() ? "" : ", ") + name;
        outcome.errors.emplace_back(EditionError::Code::valuesNotWritten, url, names,
                                    joined(result.warnings));
        outcome.keepsPending = true;
    }
    return outcome;
}

} // namespace

void EditionHistory::add(const foundation::Ref<TagEditor>& editor, std::vector<tagwright::TagName> names) {
    auto& written = m_written[editor.get()];
    written.insert(written.end(), names.begin(), names.end());
}

std::set<tagwright::TagName>
EditionHistory::tagNames(const std::vector<foundation::Ref<TagEditor>>& editors) const {
    std::set<tagwright::TagName> names;
    for (const auto& editor : editors) {
        const auto found = m_written.find(editor.get());
        if (found != m_written.end()) names.insert(found->second.begin(), found->second.end());
    }
    return names;
}

EditionManager& EditionManager::shared() {
    static EditionManager* manager = new EditionManager();
    return *manager;
}

std::shared_ptr<const EditionHistory> EditionManager::history(const foundation::Notification& notification) {
    const auto* history = notification.value<std::shared_ptr<const EditionHistory>>(historyKey);
    return history ? *history : nullptr;
}

void EditionManager::editorDidChange(const foundation::Ref<TagEditor>& editor) {
    std::lock_guard lock(m_mutex);
    const bool known =
        std::any_of(m_pending.begin(), m_pending.end(),
                    [&](const foundation::Weak<TagEditor>& pending) { return pending.lock() == editor; });
    if (!known) m_pending.push_back(editor);
}

std::vector<EditionError> EditionManager::flush() {
    std::vector<foundation::Weak<TagEditor>> pending;
    {
        std::lock_guard lock(m_mutex);
        if (m_writesDisabled) return {};
        pending.swap(m_pending);
    }

    // Editors of one file are written one after another, in the order they changed; files are written
    // side by side, as many at once as the engine serves.
    std::vector<std::vector<foundation::Ref<TagEditor>>> files;
    std::map<std::filesystem::path, std::size_t> fileIndex;
    for (const auto& weakEditor : pending) {
        foundation::Ref<TagEditor> editor = weakEditor.lock();
        if (!editor) continue;
        const auto [found, isNew] = fileIndex.try_emplace(editor->storageSource().url, files.size());
        if (isNew) files.emplace_back();
        files[found->second].push_back(std::move(editor));
    }

    const std::shared_ptr<MetadataEngine> engine = files.empty() ? nullptr : sharedEngine();
    std::vector<std::vector<FileWrite>> writes(files.size());
    foundation::concurrentPerform(files.size(),
                                  engine ? std::clamp<std::size_t>(engine->concurrency(), 1, 16) : 1,
                                  [&](std::size_t index) {
                                      for (const auto& editor : files[index])
                                          writes[index].push_back(writeEditor(*engine, *editor));
                                  });

    auto history = std::make_shared<EditionHistory>();
    std::vector<EditionError> errors;
    std::vector<foundation::Ref<TagEditor>> failed;
    for (std::size_t index = 0; index < files.size(); ++index) {
        for (std::size_t position = 0; position < files[index].size(); ++position) {
            const foundation::Ref<TagEditor>& editor = files[index][position];
            FileWrite& write = writes[index][position];
            if (!write.written.empty()) {
                editor->didWriteValues(write.written);
                std::vector<tagwright::TagName> names;
                for (const auto& [name, value] : write.written)
                    names.push_back(name);
                history->add(editor, std::move(names));
            }
            errors.insert(errors.end(), write.errors.begin(), write.errors.end());
            if (write.keepsPending) failed.push_back(editor);
        }
    }
    // A file that failed keeps its edits to write, first in line for the next flush.
    for (const auto& editor : failed)
        editorDidChange(editor);
    if (!failed.empty()) {
        std::lock_guard lock(m_mutex);
        std::stable_partition(m_pending.begin(), m_pending.end(),
                              [&](const foundation::Weak<TagEditor>& weak) {
                                  const auto editor = weak.lock();
                                  return std::find(failed.begin(), failed.end(), editor) != failed.end();
                              });
    }
    foundation::NotificationCenter::defaultCenter().post(
        didFlushHistoryNotification, nullptr,
        {{historyKey, std::shared_ptr<const EditionHistory>(std::move(history))}});
    return errors;
}

} // namespace ledgerine
