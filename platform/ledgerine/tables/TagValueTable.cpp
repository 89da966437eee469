/*
 * Keeps the shown content of a tag table in step with its request, its files and its tag set.
 * Changes reach it two ways: apply() rebuilds at once with a new request, while notifications pass
 * through scheduleRefresh(), which queues one refresh() on the main queue. Both have the builder
 * make a new Content, compare it with the one shown, swap it in and then post the smallest reload
 * that covers the difference. The mutex guards only the watched editors and domain, which
 * observers consult, and the two atomic flags carry a change over to the main thread.
 */
#include <ledgerine/tables/TagValueTable.h>

#include <ledgerine/tables/TagValueTableBuilder.h>

#include <foundation/Dispatch.h>
#include <foundation/Fatal.h>
#include <foundation/NotificationCenter.h>

#include <algorithm>
#include <unordered_set>

namespace ledgerine {

using detail::TagValueTableBuilder;

// The counterpart of post(): it reads back the value stored under the same key, and gives none
// when the key is absent or holds another type.
std::optional<TagValueTable::ReloadType> TagValueTable::reloadType(const foundation::Notification& note) {
    if (note.name != didReloadNotification) return std::nullopt;
    if (const auto* type = note.value<ReloadType>(std::string(reloadTypeUserInfoKey))) return *type;
    return std::nullopt;
}

void TagValueTable::didInit() {
    // The observers hold the table weakly, so being registered does not keep it alive; a
    // notification that comes after it is gone does nothing.
    auto weak = weakSelf<TagValueTable>();
    auto& center = foundation::NotificationCenter::defaultCenter();
    // Any sender: a file's editor posts from the thread that edited it, and only the table knows which
    // editors it shows.
    m_valuesObserver = center.addObserver(TagValueSource::didChangeValuesNotification, nullptr, nullptr,
                                          [weak](const foundation::Notification& note) {
                                              auto self = weak.lock();
                                              if (self && self->isWatchedEditor(note.object.get()))
                                                  self->scheduleRefresh();
                                          });
    m_tagSetObserver = center.addObserver(TagSetManager::didEditSetsNotification, TagSetManager::shared(),
                                          nullptr, [weak](const foundation::Notification& note) {
                                              auto self = weak.lock();
                                              auto domain = TagSetManager::domain(note);
                                              // A notification that names no domain is taken to
                                              // concern every domain.
                                              if (self && (!domain || self->isWatchedDomain(*domain)))
                                                  self->scheduleRefresh();
                                          });
    // Watching starts before the build, so an edit reported while the first content is being built
    // still schedules a rebuild.
    watch(m_request);
    m_content = std::make_shared<const Content>(
        TagValueTableBuilder::build(m_request, TagSetManager::shared()->tagSet(m_request.domain), nullptr));
}

void TagValueTable::deinit() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.removeObserver(m_valuesObserver);
    center.removeObserver(m_tagSetObserver);
    Super::deinit();
}

void TagValueTable::watch(const Request& request) {
    Watched watched;
    watched.domain = request.domain;
    // Plain pointers are enough, as they are only compared. A null editor is stored too but never
    // matches, because isWatchedEditor() turns null away first.
    for (const auto& editor : request.editors)
        watched.editors.push_back(editor.get());
    std::lock_guard lock(m_watchMutex);
    m_watched = std::move(watched);
}

bool TagValueTable::isWatchedEditor(const foundation::Object* object) const {
    // The cast goes sideways from Object to TagValueSource and gives null for a null object or one
    // that is no source. The comparison needs the source pointer, since the two bases of one
    // editor may have different addresses.
    const auto* source = dynamic_cast<const TagValueSource*>(object);
    if (!source) return false;
    std::lock_guard lock(m_watchMutex);
    return std::find(m_watched.editors.begin(), m_watched.editors.end(), source) != m_watched.editors.end();
}

bool TagValueTable::isWatchedDomain(TagSetManager::Domain domain) const {
    std::lock_guard lock(m_watchMutex);
    return m_watched.domain == domain;
}

void TagValueTable::apply(Request request) {
    foundation::assertMainThread("TagValueTable::apply");
    // Cleared before the values are read, so a change reported during the build marks the content
    // outdated again.
    m_outdated = false;
    watch(request);
    Content content = TagValueTableBuilder::build(request, TagSetManager::shared()->tagSet(request.domain),
                                                  m_content.get());
    // The owner took the request from this table: with other entries, its selected rows are indexes into
    // the entries shown until now, so the same tags stay selected where they now stand.
    if (!request.hasSameEntriesSource(m_content->request)) {
        reselect(content, sameRows(*m_content, request.selectedRows, content.entries));
        request.selectedRows = content.selectedRows;
    }

    // The widest reload is the default and is narrowed only when proved enough. If row 3 changed
    // its value and the selection moved from 1 to 2 as well, it stays `everything`, since `rows`
    // would not tell of the moved selection.
    ReloadType type = ReloadType::everything();
    if (request.hasSameEntriesSource(m_content->request) &&
        TagValueTableBuilder::haveSameLayout(m_content->entries, content.entries)) {
        auto changed = TagValueTableBuilder::changedRows(m_content->entries, content.entries);
        if (changed.isEmpty())
            type = ReloadType::selection();
        else if (content.selectedRows == m_content->selectedRows)
            type = ReloadType::rows(std::move(changed));
    }
    m_request = std::move(request);
    m_content = std::make_shared<const Content>(std::move(content));
    // Posted after the request and content are both in place, so a receiver that reads the table
    // sees the new state.
    post(type);
}

void TagValueTable::scheduleRefresh() {
    m_outdated = true;
    // exchange() returns the earlier value, so only the first caller of a burst queues a rebuild:
    // three edits before the main queue runs give one refresh(). The outdated mark is set before
    // this return, so each of them counts.
    if (m_refreshScheduled.exchange(true)) return;
    auto weak = weakSelf<TagValueTable>();
    foundation::DispatchQueue::main()->async([weak] {
        if (auto self = weak.lock()) self->refresh();
    });
}

void TagValueTable::refresh() {
    // Cleared first: a change reported while building schedules the next rebuild.
    m_refreshScheduled = false;
    m_outdated = false;
    Content content = TagValueTableBuilder::build(
        m_request, TagSetManager::shared()->tagSet(m_request.domain), m_content.get());

    // With the same layout the selected indexes still point at the same tags, so the selection
    // needs no mapping. The content is replaced even when no row changed, but then nothing is
    // posted.
    if (TagValueTableBuilder::haveSameLayout(m_content->entries, content.entries)) {
        auto changed = TagValueTableBuilder::changedRows(m_content->entries, content.entries);
        m_content = std::make_shared<const Content>(std::move(content));
        if (!changed.isEmpty()) post(ReloadType::rows(std::move(changed)));
        return;
    }

    // Rows moved: keep the same rows (tags, and the places of copies) selected where they now stand.
    reselect(content, sameRows(*m_content, m_content->selectedRows, content.entries));
    // The request must take the new indexes too, since the next refresh() reads them against the
    // entries shown from now on.
    m_request.selectedRows = content.selectedRows;
    m_content = std::make_shared<const Content>(std::move(content));
    post(ReloadType::everything());
}

// Rows are matched by key rather than by index. Section headings have no row value, so they are
// neither collected nor selected.
foundation::IndexSet TagValueTable::sameRows(const Content& from, const foundation::IndexSet& rows,
                                             const std::vector<Entry>& entries) {
    std::unordered_set<std::string> selectedKeys;
    for (auto row : rows)
        if (const auto* entry = from.entry(row); entry && entry->rowValue())
            selectedKeys.insert(TagValueTableBuilder::rowKey(*entry->rowValue()));
    foundation::IndexSet same;
    for (std::size_t row = 0; row < entries.size(); ++row)
        if (const auto* rowValue = entries[row].rowValue();
            rowValue && selectedKeys.contains(TagValueTableBuilder::rowKey(*rowValue)))
            same.insert(row);
    return same;
}

// Sets the selection in the three places Content keeps it, so they agree. Every row given must be
// a value row, as sameRows() ensures, because selectionValue() reads each one's value.
void TagValueTable::reselect(Content& content, foundation::IndexSet rows) {
    content.request.selectedRows = rows;
    content.selectionValue = TagValueTableBuilder::selectionValue(content.entries, rows);
    content.selectedRows = std::move(rows);
}

void TagValueTable::post(const ReloadType& type) {
    foundation::NotificationCenter::defaultCenter().post(didReloadNotification, selfRef(),
                                                         {{std::string(reloadTypeUserInfoKey), type}});
}

} // namespace ledgerine
