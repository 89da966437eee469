#pragma once

#include <VelloranForPhotos/kit/MetadataFile.h>

#include <ledgerine/Forward.h>

#include <quillet/SelectableArrayEdition.h>

#include <foundation/IndexSet.h>
#include <foundation/Notification.h>
#include <foundation/Object.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace velloran {

struct MetadataFileFilter;
struct MetadataFileSort;

// The ordered, selectable list of the files under edit that the file windows share. One entry per
// position holds the file and its selection flag; the file and selection lists are caches rebuilt after
// every change. Every change posts didChangeFilesNotification at once, on the poster's thread, with the
// list as object and the change (a quillet::SelectableArrayEdition) under its editionKey, after the
// list holds its new state; an operation that changes nothing posts nothing.
//
// Files compare by identity: one file may stand at several positions. Positions handed in are the
// caller's to keep in range; selections past the end are dropped.
class MetadataFileList : public foundation::Object {
    VL_OBJECT(MetadataFileList, foundation::Object)
public:
    struct Entry {
        bool isSelected{false};
        foundation::Ref<MetadataFile> file;
    };
    using Files = std::vector<foundation::Ref<MetadataFile>>;
    using Predicate = std::function<bool(const MetadataFile&, const MetadataFile&)>;

    static inline const foundation::NotificationName didChangeFilesNotification{
        "ProjectDidChangeFilesNotification"};
    // The change a notification carries; none without one.
    static std::optional<quillet::SelectableArrayEdition> fileEdition(const foundation::Notification& note);

    virtual Files files() const { return m_files; }
    // Unselects everything; the same files in the same order change nothing.
    virtual void setFiles(Files files);
    virtual foundation::IndexSet selection() const { return m_selection; }
    virtual void setSelection(const foundation::IndexSet& selection);

    Files selectedFiles() const;
    std::vector<foundation::Ref<ledgerine::TagEditor>> selectedEditors() const;
    foundation::Ref<MetadataFile> firstSelectedFile() const;
    foundation::Ref<MetadataFile> lastSelectedFile() const;
    foundation::Ref<MetadataFile> singleSelectedFile() const;
    bool isFileSelectionEmpty() const { return m_selection.isEmpty(); }
    bool isFileSelectionSingle() const { return m_selection.count() == 1; }
    bool isFileSelectionFull() const { return m_selection.count() == m_files.size(); }

    bool canSelectPreviousFile() const { return canSelectPreviousFile(1); }
    bool canSelectPreviousFile(std::size_t step) const;
    bool canSelectNextFile() const { return canSelectNextFile(1); }
    bool canSelectNextFile(std::size_t step) const;
    bool canSelectAllFiles() const { return m_selection.count() != m_files.size(); }
    bool canDeselectAllFiles() const { return !m_selection.isEmpty(); }
    bool canInvertFileSelection() const { return !m_files.empty(); }
    bool canRemoveAllFiles() const { return !m_files.empty(); }
    bool canMoveSelectedFiles() const { return !m_selection.isEmpty(); }
    bool canRemoveSelectedFiles() const { return !m_selection.isEmpty(); }

    // Changing the files.
    void setFileEntries(std::vector<Entry> entries);
    void insertFiles(const Files& files, std::size_t at);
    void prependFiles(const Files& files) { insertFiles(files, 0); }
    void appendFiles(const Files& files) { insertFiles(files, m_fileEntries.size()); }
    void replaceFiles(const foundation::Ref<MetadataFile>& file, std::size_t at);
    void removeFiles(const foundation::IndexSet& indexes);
    void removeSelectedFiles();
    void removeAllFiles();
    void moveFiles(const foundation::IndexSet& indexes, std::size_t destination);
    void moveSelectedFiles(std::size_t destination);
    // The predicate may answer true both ways for a pair; the sort still ends and keeps every entry.
    void sortFiles(const Predicate& predicate);
    void sortFiles(const MetadataFileSort& sort);
    void reverseFilesOrder();

    // Changing the selection.
    void selectFiles(const foundation::IndexSet& indexes) { setSelection(indexes); }
    void selectWithFilter(const MetadataFileFilter& filter);
    void selectFirstFile();
    void selectLastFile();
    void selectNextFile() { selectNextFile(1); }
    void selectNextFile(std::size_t step);
    void selectPreviousFile() { selectPreviousFile(1); }
    void selectPreviousFile(std::size_t step);
    void selectAllFiles();
    void deselectAllFiles();
    void invertFileSelection();

protected:
    MetadataFileList() = default;

    // Behind setFiles(): every entry replaced by an unselected one.
    virtual void replaceAllFiles(const Files& files);
    virtual void postEdition(const quillet::SelectableArrayEdition& edition);

private:
    void rebuildCaches();
    // Sets every flag from the target, rebuilds, and posts the selection as it then stands.
    void applySelection(const foundation::IndexSet& target);
    // Reorders the entries by a stable merge sort over their positions.
    void sortEntries(const std::function<bool(std::size_t, std::size_t)>& before);
    foundation::IndexSet allPositions() const;

    std::vector<Entry> m_fileEntries;
    Files m_files;
    foundation::IndexSet m_selection;
};

} // namespace velloran
