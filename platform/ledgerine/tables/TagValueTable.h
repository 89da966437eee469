#pragma once

#include <ledgerine/tables/TagValueTableContent.h>
#include <ledgerine/tables/TagValueTableEntry.h>
#include <ledgerine/tables/TagValueTableFilter.h>
#include <ledgerine/tables/TagValueTableRequest.h>
#include <ledgerine/tables/TagValueTableRowValue.h>
#include <ledgerine/tables/ValueSet.h>

#include <foundation/IndexSet.h>
#include <foundation/Notification.h>
#include <foundation/Object.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace ledgerine {

// The model of a sectioned tag table: the owner applies requests, the table builds the content (see
// TagValueTableBuilder for which rows it shows) and posts didReloadNotification, with itself as object and
// the kind of reload in the user info, so that a view redraws no more than changed.
//
// Reload kinds:
// - applying a request posts exactly one notification: `selection` when the entries come out the same
//   (only the selection may differ, or nothing at all); `rows` with the changed rows when the same rows
//   stand at the same places and only their values changed while the selection stayed; `everything`
//   otherwise, and always when the filter, the files, the domain or the row rule changed;
// - a change of a shown file's values, or of the domain's tag set, rebuilds the content on the main queue
//   (a burst of changes once) and posts `rows` or `everything` by the same rule, or nothing when nothing
//   shown changed. When rows move, the selection follows the selected tags.
//
// A request's selected rows are indexes into the entries the table shows when it is applied. A request
// that changes what the entries are built from (the filter, the files, the domain or the row rule) keeps
// selected the tags those rows showed that are still shown, wherever they now stand, and drops the rest.
//
// The table lives on the main thread: requests are applied there and notifications posted there. Changes
// reported from other threads only mark the content outdated until the rebuild runs.
class TagValueTable : public foundation::Object {
    VL_OBJECT(TagValueTable, foundation::Object)
public:
    using Request = TagValueTableRequest;
    using Content = TagValueTableContent;
    using Entry = TagValueTableEntry;
    using RowValue = TagValueTableRowValue;
    using Filter = TagValueTableFilter;
    using ValueSet = ledgerine::ValueSet;

    class ReloadType {
    public:
        enum class Kind { rows, everything, selection };

        static ReloadType rows(std::optional<foundation::IndexSet> rows) {
            return ReloadType(Kind::rows, std::move(rows));
        }
        static ReloadType everything() { return ReloadType(Kind::everything, std::nullopt); }
        static ReloadType selection() { return ReloadType(Kind::selection, std::nullopt); }

        Kind kind() const { return m_kind; }
        // The rows of the rows kind; none means every row.
        const std::optional<foundation::IndexSet>& rowIndexes() const { return m_rows; }

        bool operator==(const ReloadType&) const = default;

    private:
        ReloadType(Kind kind, std::optional<foundation::IndexSet> rows)
            : m_kind(kind), m_rows(std::move(rows)) {}
        Kind m_kind;
        std::optional<foundation::IndexSet> m_rows;
    };

    static inline const foundation::NotificationName didReloadNotification =
        "TagValueTableDidReloadNotification";
    static constexpr std::string_view reloadTypeUserInfoKey = "reloadType";

    // The kind of a did-reload notification; none for any other notification.
    static std::optional<ReloadType> reloadType(const foundation::Notification& note);

    Content content() const { return *m_content; }
    // The same content without a copy, for per-row callbacks on the main thread; valid until the next
    // rebuild.
    const Content& currentContent() const { return *m_content; }
    // The same content, shared: a rebuild makes a new content and never changes this one, so a reader that
    // holds it reads it as a copy, even when what it does makes the table rebuild.
    std::shared_ptr<const Content> sharedContent() const { return m_content; }
    Request request() const { return m_request; }
    void apply(Request request);

    // True while a change of the shown values has been reported but not yet rebuilt: the content may then
    // show a value that is no longer current, so it must not be copied.
    bool isContentOutdated() const { return m_outdated.load(); }

protected:
    explicit TagValueTable(Request request) : m_request(std::move(request)) {}
    void didInit() override;
    void deinit() override;

private:
    struct Watched {
        TagSetManager::Domain domain{TagSetManager::Domain::files};
        std::vector<const TagValueSource*> editors;
    };

    void watch(const Request& request);
    bool isWatchedEditor(const foundation::Object* object) const;
    bool isWatchedDomain(TagSetManager::Domain domain) const;
    void scheduleRefresh();
    void refresh();
    void post(const ReloadType& type);
    // The rows of `entries` showing the same tags (and places of copies) as the value rows of `from`.
    static foundation::IndexSet sameRows(const Content& from, const foundation::IndexSet& rows,
                                         const std::vector<Entry>& entries);
    static void reselect(Content& content, foundation::IndexSet rows);

    Request m_request;
    std::shared_ptr<const Content> m_content{std::make_shared<const Content>()};
    std::atomic<bool> m_outdated{false};
    std::atomic<bool> m_refreshScheduled{false};
    mutable std::mutex m_watchMutex;
    Watched m_watched;
    foundation::Ref<foundation::ObserverToken> m_valuesObserver;
    foundation::Ref<foundation::ObserverToken> m_tagSetObserver;
};

} // namespace ledgerine
