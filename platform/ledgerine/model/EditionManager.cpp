#include "EditionManager.h"

#include <ledgerine/engine/EngineError.h>
#include <ledgerine/engine/MetadataEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagWriteRules.h>
#include <ledgerine/values/TagValueRules.h>
#include <ledgerine/values/ValueConverters.h>

#include <foundation/Data.h>
#include <foundation/Dispatch.h>
#include <foundation/Joined.h>
#include <foundation/NotificationCenter.h>

#include <tagwright/TagItem.h>

#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <unordered_map>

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
    // The write renamed the file to this path.
    std::optional<std::filesystem::path> movedTo;
    // The file as the write left it.
    std::string identity;
};

// The files as our own writes left them, by what each write found. An editor that read a file before one
// of our writes of it (another editor of the same photo) still holds the file as it was read, rewritten by
// us since: its write expects the file as our last write left it, while a save by another program, which
// no write of ours left, is still refused.
class OwnWrites {
public:
    std::string latest(std::string identity) const {
        std::lock_guard lock(m_mutex);
        // A write that set the time of change back can lead round to where it began.
        for (size_t steps = 0; steps < m_next.size(); ++steps) {
            const auto found = m_next.find(identity);
            if (found == m_next.end()) break;
            identity = found->second;
        }
        return identity;
    }
    void add(const std::string& found, const std::string& left) {
        if (found.empty() || left.empty() || found == left) return;
        std::lock_guard lock(m_mutex);
        // Each write adds a few words; a long run forgets the oldest edits' way to the file, whose writes
        // are then refused rather than let through.
        if (m_next.size() >= 10000) m_next.clear();
        m_next[found] = left;
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, std::string> m_next;
};

OwnWrites& ownWrites() {
    static OwnWrites writes;
    return writes;
}

// The same value as the file gives it: a list by its items.
bool holdsValue(const TagStorage& file, const tagwright::TagName& name,
                const std::optional<std::string>& value, bool isList) {
    const std::optional<std::string> held = file.currentValue(name);
    if (!value) return !held;
    if (!held) return false;
    if (isList) return ListValueConverter::elements(*held) == ListValueConverter::elements(*value);
    return *held == *value;
}

// The same number in another spelling ("1.50" stored as "1.5"), which is no change of the value.
bool isSameNumber(const tagwright::TagItem& item, const std::string& sent, const std::string& held) {
    if (!item.type().isNumber()) return false;
    char* sentEnd = nullptr;
    char* heldEnd = nullptr;
    const double a = std::strtod(sent.c_str(), &sentEnd);
    const double b = std::strtod(held.c_str(), &heldEnd);
    return *sentEnd == '\0' && *heldEnd == '\0' && a == b;
}

// The text to send for a value: the engine takes "base64:" text as the bytes it stands for, so a text tag
// whose value only looks so goes as the bytes of its own text.
std::string wireText(const tagwright::TagItem& item, std::string text) {
    const tagwright::TagType type = item.type();
    if (type == tagwright::TagType::base64Image || type == tagwright::TagType::binary) return text;
    if (!text.starts_with("base64:")) return text;
    return "base64:" + foundation::base64Encoded(foundation::Data(text.begin(), text.end()));
}

// Checks each item of a value before the write; a refused one is reported for the file and not sent.
bool passesValueRules(const tagwright::TagItem& item, const std::filesystem::path& url,
                      const std::vector<std::string>& items, std::vector<EditionError>& errors) {
    for (const std::string& text : items) {
        const std::optional<ValueFault> fault = valueFault(item, text);
        if (!fault) continue;
        switch (fault->severity) {
        case ValueFault::Severity::refused:
            errors.emplace_back(EditionError::Code::valueRefused, url, item.name().rawValue(), fault->rule);
            return false;
        case ValueFault::Severity::warning:
            errors.emplace_back(EditionError::Code::valueWrittenAsItIs, url, item.name().rawValue(),
                                fault->rule);
            break;
        }
    }
    return true;
}

// Whether the disk that holds the file has no room left for the new copy that a write makes beside it.
bool lacksSpaceForCopy(const std::filesystem::path& file) {
    struct statvfs disk {};
    std::error_code code;
    const std::uintmax_t size = std::filesystem::file_size(file, code);
    if (code || ::statvfs(file.parent_path().c_str(), &disk) != 0) return false;
    return static_cast<std::uintmax_t>(disk.f_bavail) * disk.f_frsize < size;
}

FileWrite writeEditor(MetadataEngine& engine, TagEditor& editor) {
    FileWrite outcome;
    const std::filesystem::path url = editor.storageSource().url;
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
    std::optional<std::string> newName;
    for (const auto& [name, value] : values) {
        const tagwright::TagItem* item = writableTagItem(name);
        if (!item) {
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
            if (!passesValueRules(*item, url, items, outcome.errors)) continue;
            for (std::string& text : items)
                text = wireText(*item, std::move(text));
            assignments.push_back(items.empty() ? TagAssignment::remove(group, key)
                                                : TagAssignment::setList(group, key, std::move(items),
                                                                         TagAssignment::Form::raw));
        } else {
            if (!passesValueRules(*item, url, {*value}, outcome.errors)) continue;
            assignments.push_back(
                TagAssignment::set(group, key, wireText(*item, *value), TagAssignment::Form::raw));
        }
        if (*item == tagwright::TagItem::itemFileFileName()) newName = value;
        assigned.emplace_back(name, value);
        lists.push_back(isList);
    }
    if (assignments.empty()) return outcome;

    WriteResult result;
    const std::string identity = ownWrites().latest(editor.fileIdentity());
    try {
        result = engine.write(url, assignments, identity);
        ownWrites().add(identity, result.identity);
        outcome.identity = result.identity;
    } catch (const EngineError& error) {
        if (error.code() == EngineError::Code::fileNotFound) {
            // Nothing can be written to a file that is gone: its edits go, so that no later edit tries it.
            editor.dropUnwrittenValues();
            outcome.errors.emplace_back(EditionError::Code::fileGone, url);
            return outcome;
        }
        // The engine says only that it could not write the new copy; a full disk is the user's to mend.
        if (error.code() == EngineError::Code::writeFailed && lacksSpaceForCopy(url))
            outcome.errors.emplace_back(EditionError::Code::diskFull, url, std::string(),
                                        foundation::joined(error.details(), "; "));
        else
            outcome.errors.emplace_back(EditionError::Code::engineFailed, std::filesystem::path(),
                                        std::string(), error.what());
        outcome.keepsPending = true;
        return outcome;
    }
    std::filesystem::path written = url;
    if (newName) {
        const std::filesystem::path moved = url.parent_path() / *newName;
        std::error_code code;
        if (moved != url && std::filesystem::exists(moved, code) && !std::filesystem::exists(url, code)) {
            written = moved;
            outcome.movedTo = moved;
        }
    }
    // The answer vouches for the values when it says the file changed and warns of nothing. An answer of
    // no change is what a file gives that cannot hold the values at all (EXIF in a GIF), so then the file
    // is read back, and only what it now holds counts as written.
    if (result.changed && result.warnings.empty() && (!newName || outcome.movedTo)) {
        outcome.written = std::move(assigned);
        return outcome;
    }
    TagStorage file;
    try {
        file = TagStorage::fromMetadata(engine.read(written));
    } catch (const EngineError& error) {
        outcome.errors.emplace_back(EditionError::Code::writeNotChecked, url, std::string(), error.what());
        outcome.keepsPending = true;
        return outcome;
    }
    std::vector<std::string> missed;
    // The kinds of tags the file turned down, which is what a person can act on (EXIF in a GIF).
    std::vector<std::string> missedStreams;
    for (std::size_t index = 0; index < assigned.size(); ++index) {
        const auto& [name, value] = assigned[index];
        const std::optional<std::string> held = file.currentValue(name);
        if (holdsValue(file, name, value, lists[index])) {
            outcome.written.emplace_back(name, value);
        } else if (value && held && held != before.writtenValue(name)) {
            // Taken, but not as sent: the file holds the engine's own form of it.
            outcome.written.emplace_back(name, held);
            if (!isSameNumber(*tagwright::TagItem::item(name), *value, *held))
                outcome.errors.emplace_back(EditionError::Code::valueConverted, url, name.rawValue(), *held);
        } else {
            missed.push_back(name.rawValue());
            const std::string stream(name.streamText());
            if (std::find(missedStreams.begin(), missedStreams.end(), stream) == missedStreams.end())
                missedStreams.push_back(stream);
        }
    }
    if (!missed.empty()) {
        if (result.warnings.empty())
            outcome.errors.emplace_back(EditionError::Code::valuesNotHeld, url,
                                        foundation::joined(missed, ", "),
                                        foundation::joined(missedStreams, " or "));
        else
            outcome.errors.emplace_back(EditionError::Code::valuesNotWritten, url,
                                        foundation::joined(missed, ", "),
                                        foundation::joined(result.warnings, "; "));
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
    m_held.erase(editor.get());
    const bool known =
        std::any_of(m_pending.begin(), m_pending.end(),
                    [&](const foundation::Weak<TagEditor>& pending) { return pending.lock() == editor; });
    if (!known) m_pending.push_back(editor);
}

void EditionManager::editorWasEdited(const foundation::Ref<TagEditor>& editor) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_held.contains(editor.get())) return;
    }
    editorDidChange(editor);
}

std::vector<EditionError> EditionManager::flush(const FlushObserver& observer) {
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
    std::atomic<std::size_t> done{0};
    foundation::concurrentPerform(
        files.size(), engine ? std::clamp<std::size_t>(engine->concurrency(), 1, 16) : 1,
        [&](std::size_t index) {
            if (observer.shouldStop && observer.shouldStop()) {
                FileWrite notStarted;
                notStarted.keepsPending = true;
                writes[index].assign(files[index].size(), notStarted);
                return;
            }
            std::optional<std::filesystem::path> movedTo;
            for (const auto& editor : files[index]) {
                // Another editor of the file renamed it.
                if (movedTo) editor->didMoveFile(*movedTo);
                writes[index].push_back(writeEditor(*engine, *editor));
                if (writes[index].back().movedTo) movedTo = writes[index].back().movedTo;
            }
            if (observer.progressed)
                observer.progressed(static_cast<double>(++done) / static_cast<double>(files.size()));
        });

    auto history = std::make_shared<EditionHistory>();
    std::vector<EditionError> errors;
    std::vector<foundation::Ref<TagEditor>> failed;
    for (std::size_t index = 0; index < files.size(); ++index) {
        for (std::size_t position = 0; position < files[index].size(); ++position) {
            const foundation::Ref<TagEditor>& editor = files[index][position];
            FileWrite& write = writes[index][position];
            if (write.movedTo) editor->didMoveFile(*write.movedTo);
            if (!write.identity.empty()) editor->didWriteFile(write.identity);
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
    // A file that failed keeps its edits, but is tried again only when it is edited again: a later flush
    // for other files neither retries it nor repeats its error.
    if (!failed.empty()) {
        std::lock_guard lock(m_mutex);
        for (const auto& editor : failed)
            m_held[editor.get()] = editor;
        std::erase_if(m_held, [](const auto& entry) { return entry.second.expired(); });
    }
    foundation::NotificationCenter::defaultCenter().post(
        didFlushHistoryNotification, nullptr,
        {{historyKey, std::shared_ptr<const EditionHistory>(std::move(history))}});
    return errors;
}

} // namespace ledgerine
