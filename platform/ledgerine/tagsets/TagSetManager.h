#pragma once

#include <ledgerine/tagsets/TagSet.h>

#include <foundation/IndexSet.h>
#include <foundation/Notification.h>
#include <foundation/Object.h>

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ledgerine {

// Holds one tag set per domain: the built-in default the host hands over, and the user's arrangement of
// it, stored under the data folder ("TagSets/<domain>.json", the tag set file form) and written
// atomically by commitTagSet().
//
// Edits take row indexes from the interface, which may be stale; an index outside the set refuses the
// whole edit (false, nothing changed) instead of stopping the program. Every edit that changes a set
// posts didEditSetsNotification on the main thread, with the manager as object and the domain in the user
// info. The manager is safe to call from any thread.
class TagSetManager : public foundation::Object {
    VL_OBJECT(TagSetManager, foundation::Object)
public:
    // The first case is the one a sheet edits before its host names a domain; the viewer's is images.
    enum class Domain { files, images, movies };
    static constexpr std::array<Domain, 3> allDomains{Domain::files, Domain::images, Domain::movies};

    static inline const foundation::NotificationName didEditSetsNotification =
        "TagSetManagerDidEditSetsNotification";
    static constexpr std::string_view domainUserInfoKey = "domain";
    static constexpr std::size_t maxEntries = 50000;

    static const foundation::Ref<TagSetManager>& shared();
    // The domain an edit notification is about.
    static std::optional<Domain> domain(const foundation::Notification& note);
    static std::string_view domainName(Domain domain);

    // Makes the set the domain's default (what reset restores) and its current set.
    void setTagSet(Domain domain, TagSet tagSet);
    // Reads the domain's stored set, when there is one, into its current set. Throws foundation::Error
    // when the stored set is unusable (not a file, not a tag set, too large, unreadable); the current set
    // is then left as it was.
    void loadTagSet(Domain domain);
    // Replaces the current set by the default and stores it. Throws when storing fails; the current set
    // is the default either way.
    void resetTagSet(Domain domain);
    // Writes the current set to the store. A store that failed to load is first set aside as
    // "<name>.bad" (then ".bad.1", ".bad.2"…, never replacing an earlier one), so that what the user had
    // is never written over; when it cannot be set aside nothing is written. A failure is logged and
    // thrown.
    void commitTagSet(Domain domain);
    // What commitTagSet() does first, for a window that must say where the store went as it opens: a store
    // whose last load failed is set aside and StoreNotices told; nothing happens otherwise. Throws when it
    // cannot be moved, and the next commit then writes nothing.
    void setAsideStoreThatFailedToLoad(Domain domain);

    TagSet tagSet(Domain domain) const;
    // Before the entry at the index; the count appends.
    bool insertEntries(Domain domain, const std::vector<TagSet::FlatEntry>& entries, std::size_t index);
    bool removeEntries(Domain domain, const foundation::IndexSet& rows);
    // So that the moved entries, in their order, stand before the entry that was at the row (the count:
    // at the end).
    bool moveEntries(Domain domain, const foundation::IndexSet& rows, std::size_t row);
    // False at the top (or bottom) already: nothing moves.
    bool moveEntryUp(Domain domain, std::size_t row);
    bool moveEntryDown(Domain domain, std::size_t row);
    // Only a section can be renamed; a blank name keeps the old one.
    bool renameSection(Domain domain, std::size_t row, std::string_view name);
    // The function gets the current set and returns its replacement; it runs on the caller's thread
    // without the manager's lock, so it may wait for the main thread (an alert). A result that a tag set
    // file could not carry (too many entries, a text too long) is refused, as are such entries on insert.
    bool updateTagSet(Domain domain, const std::function<TagSet(const TagSet&)>& update);

    // The store of a domain's set.
    std::string storagePath(Domain domain) const;

protected:
    TagSetManager() = default;

private:
    struct DomainState {
        std::optional<TagSet> defaultSet;
        std::optional<TagSet> current;
        bool storeFailedToLoad{false};
    };

    static TagSet builtInDefault(Domain domain);
    TagSet defaultSetLocked(Domain domain) const;
    TagSet& currentLocked(Domain domain);
    // Runs the edit on the current set under the lock; posts when it reports a change.
    bool edit(Domain domain, const std::function<bool(std::vector<TagSet::FlatEntry>&)>& change);
    void postDidEdit(Domain domain);

    mutable std::mutex m_mutex;
    std::map<Domain, DomainState> m_states;
};

} // namespace ledgerine
