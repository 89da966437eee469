#include "EditionManager.h"

#include <ledgerine/engine/EngineError.h>
#include <ledgerine/engine/MetadataEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/TagEditor.h>

#include <foundation/NotificationCenter.h>

#include <algorithm>

namespace ledgerine {

namespace {

constexpr const char* historyKey = "history";

std::vector<std::string> listItems(const std::string& text) {
    // Lists travel as one text, items joined by ", " (the converters' form).
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        const size_t first = item.find_first_not_of(' ');
        const size_t last = item.find_last_not_of(' ');
        item = first == std::string::npos ? std::string() : item.substr(first, last - first + 1);
        if (!item.empty()) items.push_back(std::move(item));
        start = end + 1;
    }
    return items;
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

std::vector<std::string> EditionManager::flush() {
    std::vector<foundation::Weak<TagEditor>> pending;
    {
        std::lock_guard lock(m_mutex);
        if (m_writesDisabled) return {};
        pending.swap(m_pending);
    }

    auto history = std::make_shared<EditionHistory>();
    std::vector<std::string> errors;
    for (const auto& weakEditor : pending) {
        const foundation::Ref<TagEditor> editor = weakEditor.lock();
        if (!editor) continue;
        const auto values = editor->unwrittenValues();
        if (values.empty()) continue;
        const TagStorage storage = editor->storage();
        std::vector<TagAssignment> assignments;
        std::vector<tagwright::TagName> names;
        std::vector<std::string> refused;
        for (const auto& [name, value] : values) {
            // Writing the file's name or folder moves the file; a name must not reach another folder.
            if (name.streamText() == "File" &&
                (name.keyText() == "Directory" ||
                 (name.keyText() == "FileName" &&
                  (!value || value->find('/') != std::string::npos || *value == "." || *value == "..")))) {
                refused.push_back(name.rawValue());
                continue;
            }
            names.push_back(name);
            const std::string group(name.streamText());
            const std::string key(name.keyText());
            if (!value)
                assignments.push_back(TagAssignment::remove(group, key));
            else if (storage.isList(name))
                assignments.push_back(
                    TagAssignment::setList(group, key, listItems(*value), TagAssignment::Form::raw));
            else
                assignments.push_back(TagAssignment::set(group, key, *value, TagAssignment::Form::raw));
        }
        for (const std::string& name : refused)
            errors.push_back(editor->storageSource().url.string() + ": " + name + " cannot be written");
        if (assignments.empty()) continue;
        try {
            sharedEngine()->write(editor->storageSource().url, assignments);
            editor->didWriteValues(names);
            history->add(editor, names);
        } catch (const EngineError& error) {
            errors.push_back(error.what());
        }
    }
    foundation::NotificationCenter::defaultCenter().post(
        didFlushHistoryNotification, nullptr,
        {{historyKey, std::shared_ptr<const EditionHistory>(std::move(history))}});
    return errors;
}

} // namespace ledgerine
