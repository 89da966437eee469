#pragma once

#include <ledgerine/model/EditionError.h>

#include <foundation/Notification.h>
#include <foundation/Object.h>

#include <tagwright/TagName.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace ledgerine {

class TagEditor;

// What one flush wrote: for each editor, the tags written to its file.
class EditionHistory {
public:
    void add(const foundation::Ref<TagEditor>& editor, std::vector<tagwright::TagName> names);
    // The union of the tags written to these editors' files.
    std::set<tagwright::TagName> tagNames(const std::vector<foundation::Ref<TagEditor>>& editors) const;
    bool isEmpty() const { return m_written.empty(); }

private:
    std::map<const TagEditor*, std::vector<tagwright::TagName>> m_written;
};

// Writes edits to files. Editors report each change; a flush writes every editor whose values changed
// since its last write, then posts didFlushHistoryNotification with the history. The host that must
// never write a file (the extension) turns writing off: flushes then keep the edits in memory only.
//
// A flush writes files side by side, as many at once as the engine serves, and the editors of one file
// one after another. It writes only tags an edit may write (TagWriteRules.h), lists as lists of their
// elements (the catalogue says a tag is a list when the file did not), and nothing to a read-only file.
// A value counts as written only when the file holds it: when the engine warns that it left values out,
// the file is read back and the values it does not hold stay to be written. A file whose write failed
// keeps its edits, and is written again only with its next edit; each failure is one error of the flush
// that tried it. A file that is gone loses its edits, with an error that says so.
//
// A flush can be watched and stopped: after each file it tells the share of the files written so far,
// and once asked to stop it starts no further file. A file it did not start keeps its edits, as a file
// whose write failed does, with no error.
class EditionManager {
public:
    struct FlushObserver {
        // From the writing threads, after each file: the share of the flush's files done, 0 to 1.
        std::function<void(double)> progressed{};
        // Asked before each file.
        std::function<bool()> shouldStop{};
    };

    static inline const foundation::NotificationName didFlushHistoryNotification =
        "EditionManagerDidFlushHistoryNotification";

    static EditionManager& shared();
    static std::shared_ptr<const EditionHistory> history(const foundation::Notification& notification);

    void setWritesDisabled(bool disabled) { m_writesDisabled = disabled; }
    bool writesDisabled() const { return m_writesDisabled; }

    void editorDidChange(const foundation::Ref<TagEditor>& editor);
    // An edit that changed nothing: an editor whose last write failed is written again, with the edit.
    void editorWasEdited(const foundation::Ref<TagEditor>& editor);
    // Writes the pending editors through the shared engine; returns one error per failure (a file, or a
    // tag that cannot be written).
    std::vector<EditionError> flush(const FlushObserver& observer);
    std::vector<EditionError> flush() { return flush(FlushObserver()); }

private:
    EditionManager() = default;

    std::atomic<bool> m_writesDisabled{false};
    std::mutex m_mutex;
    std::vector<foundation::Weak<TagEditor>> m_pending;
    // Editors whose last write failed, waiting for their next edit.
    std::map<const TagEditor*, foundation::Weak<TagEditor>> m_held;
};

} // namespace ledgerine
