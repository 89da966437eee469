/*
 * Keeps a default and a current tag set per domain in m_states, guarded by m_mutex, and moves the
 * current one to and from its JSON file. Row edits and updateTagSet() go through edit(), which
 * changes the list under the lock and posts the notification after releasing it. A failed
 * loadTagSet() raises storeFailedToLoad, and the next commit then moves the old file away before
 * writing. Edits stay in memory until commitTagSet() or resetTagSet() writes them. For a stored
 * set to win, setTagSet() has to come before loadTagSet(), since it replaces the current set too.
 */
#include <ledgerine/tagsets/TagSetManager.h>

#include <ledgerine/DebugLogger.h>
#include <ledgerine/StoreNotices.h>
#include <ledgerine/tagsets/TagSetFile.h>

#include <quillet/CollectionHelpers.h>

#include <foundation/AppFolders.h>
#include <foundation/Dispatch.h>
#include <foundation/Error.h>
#include <foundation/FileManager.h>
#include <foundation/NotificationCenter.h>
#include <foundation/RunLoop.h>
#include <foundation/Text.h>
#include <foundation/URL.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

namespace ledgerine {

namespace {

// A set must stay one that its own file form can carry, or its export could not be imported again.
bool fitsFileLimits(const std::vector<TagSet::FlatEntry>& entries) {
    const TagSetFile::Limits limits;
    if (entries.size() > TagSetManager::maxEntries) return false;
    return std::all_of(entries.begin(), entries.end(), [&](const TagSet::FlatEntry& entry) {
        const auto* section = entry.sectionValue();
        return (section ? section->name.size() : entry.tagNameValue()->rawValue().size()) <=
               limits.maxTextLength;
    });
}

// Renames without replacing anything at the new name; false when something is there already.
bool moveWithoutReplacing(const std::string& from, const std::string& to) {
    // The kernel tests for the name and renames in one step, so nothing created in between can be
    // replaced.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        throw foundation::Error(foundation::Error::Code::fileWriteFailed, from + " -> " + to, errno);
    // A file system without the no-replace rename: only a free name is taken.
    if (foundation::FileManager::fileExists(to)) return false;
    foundation::FileManager::moveItem(from, to);
    return true;
}

// Moves what stands at the path to the first free name of "<path>.bad", "<path>.bad.1", "<path>.bad.2"…,
// so that an earlier backup is never replaced. Returns the name it took.
std::string setAside(const std::string& path) {
    std::string backup = path + ".bad";
    // If "images.json.bad" is taken, the first pass sets "images.json.bad.1" and the condition
    // tries that next; the suffix grows until a rename succeeds or throws.
    for (unsigned n = 1; !moveWithoutReplacing(path, backup); ++n)
        backup = path + ".bad." + std::to_string(n);
    return backup;
}

// stat follows a symbolic link, so a link to a regular file counts as regular. isRegularFile is
// written only when the result is true.
bool storeExists(const std::string& path, bool& isRegularFile) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    isRegularFile = S_ISREG(info.st_mode);
    return true;
}

} // namespace

const foundation::Ref<TagSetManager>& TagSetManager::shared() {
    static const foundation::Ref<TagSetManager> manager = foundation::make<TagSetManager>();
    return manager;
}

std::optional<TagSetManager::Domain> TagSetManager::domain(const foundation::Notification& note) {
    if (const auto* value = note.value<Domain>(std::string(domainUserInfoKey))) return *value;
    return std::nullopt;
}

// The names become file names in storagePath(), so images is stored as "images.json"; changing a
// name here would leave the existing store unread.
std::string_view TagSetManager::domainName(Domain domain) {
    switch (domain) {
    case Domain::files:
        return "files";
    case Domain::images:
        return "images";
    case Domain::movies:
        return "movies";
    }
    return "files";
}

TagSet TagSetManager::builtInDefault(Domain domain) {
    switch (domain) {
    case Domain::images:
        return TagSet::forImages();
    case Domain::files:
    case Domain::movies:
        // An empty set lists nothing first: a table then shows every tag under its stream's section.
        return TagSet();
    }
    return TagSet();
}

std::string TagSetManager::storagePath(Domain domain) const {
    return foundation::AppFolders::dataFolder() + "/TagSets/" + std::string(domainName(domain)) + ".json";
}

// Needs m_mutex held by the caller. A set given to setTagSet() goes before the built-in one.
TagSet TagSetManager::defaultSetLocked(Domain domain) const {
    auto it = m_states.find(domain);
    if (it != m_states.end() && it->second.defaultSet) return *it->second.defaultSet;
    return builtInDefault(domain);
}

// Needs m_mutex held, and the reference may be used only while it is. The first call copies the
// default into current, so edits do not alter the default that a reset restores.
TagSet& TagSetManager::currentLocked(Domain domain) {
    auto& state = m_states[domain];
    if (!state.current) state.current = defaultSetLocked(domain);
    return *state.current;
}

// Call it without m_mutex held: on the main thread the post happens at once, and an observer that
// calls tagSet() there would need the same lock. The queued post holds only a weak reference, so
// it does not keep the manager alive.
void TagSetManager::postDidEdit(Domain domain) {
    foundation::Weak<TagSetManager> weak = weakSelf<TagSetManager>();
    auto post = [weak, domain] {
        if (auto self = weak.lock())
            foundation::NotificationCenter::defaultCenter().post(didEditSetsNotification, self,
                                                                 {{std::string(domainUserInfoKey), domain}});
    };
    if (foundation::RunLoop::isMainThread())
        post();
    else
        foundation::DispatchQueue::main()->async(post);
}

void TagSetManager::setTagSet(Domain domain, TagSet tagSet) {
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        auto& state = m_states[domain];
        // Compared before the move below empties tagSet. A domain without a current set counts as
        // changed, even when the new set equals the built-in one.
        changed = !state.current || *state.current != tagSet;
        state.defaultSet = tagSet;
        state.current = std::move(tagSet);
    }
    if (changed) postDidEdit(domain);
}

void TagSetManager::loadTagSet(Domain domain) {
    const std::string path = storagePath(domain);
    bool isRegularFile = false;
    if (!storeExists(path, isRegularFile)) {
        std::lock_guard lock(m_mutex);
        m_states[domain].storeFailedToLoad = false;
        return;
    }
    TagSet stored;
    try {
        // A folder or a pipe is no tag set, and a pipe would block the read.
        if (!isRegularFile)
            throw foundation::Error(foundation::Error::Code::corruptData, path + " is not a tag set file");
        stored = TagSetFile::from(foundation::URL::fileURL(path, false)).tagSet;
    } catch (const foundation::Error&) {
        std::lock_guard lock(m_mutex);
        m_states[domain].storeFailedToLoad = true;
        throw;
    }
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        auto& state = m_states[domain];
        state.storeFailedToLoad = false;
        auto& current = currentLocked(domain);
        changed = current != stored;
        current = std::move(stored);
    }
    if (changed) postDidEdit(domain);
}

void TagSetManager::resetTagSet(Domain domain) {
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        TagSet defaultSet = defaultSetLocked(domain);
        auto& current = currentLocked(domain);
        changed = current != defaultSet;
        current = std::move(defaultSet);
    }
    if (changed) postDidEdit(domain);
    // The set is already replaced when the write starts, so a throw from it leaves the default
    // current. The write happens even when nothing changed.
    commitTagSet(domain);
}

void TagSetManager::commitTagSet(Domain domain) {
    // A copy is taken so that the file work runs without the lock; an edit made meanwhile waits
    // for the next commit.
    TagSet current = tagSet(domain);
    const std::string path = storagePath(domain);
    try {
        foundation::FileManager::createDirectory(foundation::AppFolders::dataFolder() + "/TagSets");
        // Has to precede the write, which would put the new file in place of the unreadable one.
        setAsideStoreThatFailedToLoad(domain);
        foundation::FileManager::writeAtomically(path, TagSetFile::encode(current));
    } catch (const foundation::Error& error) {
        // The sheet goes on without a word, so the log is the only trace that the arrangement was not kept.
        DebugLogger::shared().log([&] {
            return "Tag set of domain \"" + std::string(domainName(domain)) +
                   "\" not saved: " + error.description();
        });
        throw;
    }
}

void TagSetManager::setAsideStoreThatFailedToLoad(Domain domain) {
    const std::string path = storagePath(domain);
    {
        std::lock_guard lock(m_mutex);
        if (!m_states[domain].storeFailedToLoad) return;
    }
    // The user may still want what the unreadable store held: it is kept, never written over. When it
    // cannot be moved, the throw keeps the write from replacing it.
    bool isRegularFile = false;
    // The file may have gone since the load; the flag is then cleared all the same. A folder is
    // moved like a file, as isRegularFile is not consulted.
    if (storeExists(path, isRegularFile)) {
        const std::string backup = setAside(path);
        StoreNotices::didSetAside(StoreNotices::Store::tagSets, path, backup);
        DebugLogger::shared().log([&] {
            return "Unreadable tag set of domain \"" + std::string(domainName(domain)) + "\" kept as " +
                   backup;
        });
    }
    // Reached only when the move worked or there was nothing to move; after a throw the flag stays
    // set and the next commit tries again.
    std::lock_guard lock(m_mutex);
    m_states[domain].storeFailedToLoad = false;
}

TagSet TagSetManager::tagSet(Domain domain) const {
    std::lock_guard lock(m_mutex);
    auto it = m_states.find(domain);
    if (it != m_states.end() && it->second.current) return *it->second.current;
    return defaultSetLocked(domain);
}

// The function passed in must return true exactly when it altered the list, as that decides the
// notification. It runs under m_mutex, which is not recursive, so it must not call a manager
// method that locks.
bool TagSetManager::edit(Domain domain, const std::function<bool(std::vector<TagSet::FlatEntry>&)>& change) {
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        changed = change(currentLocked(domain).entries);
    }
    if (changed) postDidEdit(domain);
    return changed;
}

bool TagSetManager::insertEntries(Domain domain, const std::vector<TagSet::FlatEntry>& entries,
                                  std::size_t index) {
    return edit(domain, [&](std::vector<TagSet::FlatEntry>& list) {
        // An index equal to the size appends. The sum is checked because both parts may fit alone:
        // 49,999 entries plus 2 make 50,001 and are refused.
        if (entries.empty() || index > list.size() || list.size() + entries.size() > maxEntries ||
            !fitsFileLimits(entries))
            return false;
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), entries.begin(), entries.end());
        return true;
    });
}

bool TagSetManager::removeEntries(Domain domain, const foundation::IndexSet& rows) {
    return edit(domain, [&](std::vector<TagSet::FlatEntry>& list) {
        // isEmpty() is tested first so that last() has an index to give. Rows 1 and 4 of a
        // four-entry list are refused together, row 1 included.
        if (rows.isEmpty() || *rows.last() >= list.size()) return false;
        quillet::remove(list, rows);
        return true;
    });
}

bool TagSetManager::moveEntries(Domain domain, const foundation::IndexSet& rows, std::size_t row) {
    return edit(domain,
                [&](std::vector<TagSet::FlatEntry>& list) { return quillet::moveChanging(list, rows, row); });
}

bool TagSetManager::moveEntryUp(Domain domain, std::size_t row) {
    return edit(domain, [&](std::vector<TagSet::FlatEntry>& list) {
        if (row == 0 || row >= list.size()) return false;
        std::swap(list[row - 1], list[row]);
        return true;
    });
}

bool TagSetManager::moveEntryDown(Domain domain, std::size_t row) {
    return edit(domain, [&](std::vector<TagSet::FlatEntry>& list) {
        // size() - 1 would wrap to a huge number on an empty list, hence the first test. With
        // three entries, row 2 is the last and is refused.
        if (list.empty() || row >= list.size() - 1) return false;
        std::swap(list[row], list[row + 1]);
        return true;
    });
}

bool TagSetManager::renameSection(Domain domain, std::size_t row, std::string_view name) {
    // An emptied field would otherwise leave a header the user can no longer see or click.
    if (!foundation::Text::nonBlank(name) || name.size() > TagSetFile::Limits{}.maxTextLength) return false;
    return edit(domain, [&](std::vector<TagSet::FlatEntry>& list) {
        if (row >= list.size()) return false;
        auto* section = list[row].sectionValue();
        // A tag name entry gives a null section, and an unchanged name returns false so that
        // nothing is posted.
        if (!section || section->name == name) return false;
        section->name = std::string(name);
        return true;
    });
}

bool TagSetManager::updateTagSet(Domain domain, const std::function<TagSet(const TagSet&)>& update) {
    TagSet replacement = update(tagSet(domain));
    if (!fitsFileLimits(replacement.entries)) return false;
    return edit(domain, [&](std::vector<TagSet::FlatEntry>& list) {
        // The comparison is with the list as it stands under the lock; an equal replacement posts
        // nothing.
        if (replacement.entries == list) return false;
        list = std::move(replacement.entries);
        return true;
    });
}

} // namespace ledgerine
