/*
 * Keeps an ordered list of files, each with its own selected mark, and tells observers about
 * changes by posting an edition. m_fileEntries is the source, and m_files and m_selection are
 * derived from it by rebuildCaches(). A change edits the entries, rebuilds and only then posts, so
 * an observer finds the list already in its new state. Because the mark sits in the entry, the
 * selection follows its files through insertions, moves, sorts and removals.
 */
#include <VelloranForPhotos/files/MetadataFileList.h>

#include <VelloranForPhotos/kit/MetadataFileFilter.h>
#include <VelloranForPhotos/kit/MetadataFileSort.h>

#include <quillet/CollectionHelpers.h>

#include <ledgerine/model/TagEditor.h>

#include <foundation/Fatal.h>
#include <foundation/NotificationCenter.h>

#include <algorithm>
#include <utility>

namespace velloran {

using foundation::IndexSet;
using foundation::Ref;
using quillet::SelectableArrayEdition;

namespace {

// A bottom-up merge sort of the positions 0 ..< count that asks only `before(left, right)` and takes the
// left one when it holds. The predicate may be no strict weak order (equal values answer true both
// ways): whatever it answers, each merge step moves one position, so the sort ends with every position
// exactly once, where std::sort would be undefined.
std::vector<std::size_t> mergeSortedPositions(std::size_t count,
                                              const std::function<bool(std::size_t, std::size_t)>& before) {
    std::vector<std::size_t> positions(count);
    for (std::size_t i = 0; i < count; ++i)
        positions[i] = i;
    std::vector<std::size_t> merged(count);
    // Runs of 1, 2, 4 and so on are merged in pairs. With 5 positions the passes use widths 1, 2
    // and 4, and min() cuts the last run short or leaves it empty.
    for (std::size_t width = 1; width < count; width *= 2) {
        for (std::size_t start = 0; start < count; start += 2 * width) {
            const std::size_t middle = std::min(start + width, count);
            const std::size_t end = std::min(start + 2 * width, count);
            std::size_t left = start;
            std::size_t right = middle;
            std::size_t out = start;
            // On a tie, a predicate that answers true keeps the left one first and so the old
            // order; one that answers false puts the right one first.
            while (left < middle && right < end)
                merged[out++] =
                    before(positions[left], positions[right]) ? positions[left++] : positions[right++];
            while (left < middle)
                merged[out++] = positions[left++];
            while (right < end)
                merged[out++] = positions[right++];
        }
        // The longer runs become the input of the next pass, and the old vector serves as scratch
        // space.
        positions.swap(merged);
    }
    return positions;
}

bool sameFiles(const MetadataFileList::Files& a, const MetadataFileList::Files& b) {
    // Order counts: the same files in another order are a different list.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

} // namespace

std::optional<SelectableArrayEdition> MetadataFileList::fileEdition(const foundation::Notification& note) {
    if (const auto* edition = note.value<SelectableArrayEdition>(SelectableArrayEdition::editionKey))
        return *edition;
    return std::nullopt;
}

void MetadataFileList::setFiles(Files files) {
    // An equal list keeps its selection and posts nothing. Any other list starts with no file
    // selected, even those that were in the old one.
    if (sameFiles(files, m_files)) return;
    replaceAllFiles(files);
    postEdition(SelectableArrayEdition::reload(m_selection));
}

void MetadataFileList::replaceAllFiles(const Files& files) {
    m_fileEntries.clear();
    m_fileEntries.reserve(files.size());
    for (const auto& file : files)
        m_fileEntries.push_back({false, file});
    rebuildCaches();
}

void MetadataFileList::setSelection(const IndexSet& selection) {
    if (selection == m_selection) return;
    applySelection(selection);
}

MetadataFileList::Files MetadataFileList::selectedFiles() const {
    return quillet::at(m_files, m_selection);
}

std::vector<Ref<ledgerine::TagEditor>> MetadataFileList::selectedEditors() const {
    std::vector<Ref<ledgerine::TagEditor>> editors;
    for (const auto& file : selectedFiles())
        editors.push_back(file->editor());
    return editors;
}

Ref<MetadataFile> MetadataFileList::firstSelectedFile() const {
    auto first = m_selection.first();
    // Positions in m_selection always index m_files, as both are rebuilt together.
    return first ? m_files[*first] : nullptr;
}

Ref<MetadataFile> MetadataFileList::lastSelectedFile() const {
    auto last = m_selection.last();
    return last ? m_files[*last] : nullptr;
}

Ref<MetadataFile> MetadataFileList::singleSelectedFile() const {
    auto single = quillet::single(m_selection);
    return single ? m_files[*single] : nullptr;
}

bool MetadataFileList::canSelectPreviousFile(std::size_t step) const {
    auto first = m_selection.first();
    // With the first selected file at 2, a step of 3 is refused here, whereas
    // selectPreviousFile(3) would stop at 0.
    return first && *first >= step;
}

bool MetadataFileList::canSelectNextFile(std::size_t step) const {
    auto last = m_selection.last();
    // The step is compared with the size first, so the unsigned subtraction cannot wrap, even for
    // an empty list. With 10 files and a step of 3, the last selected file may be at 6 at most.
    return last && step < m_files.size() && *last <= m_files.size() - 1 - step;
}

void MetadataFileList::setFileEntries(std::vector<Entry> entries) {
    // The marks come with the entries and replace the old selection. Nothing is compared, so this
    // posts even for an equal list.
    m_fileEntries = std::move(entries);
    rebuildCaches();
    postEdition(SelectableArrayEdition::reload(m_selection));
}

void MetadataFileList::insertFiles(const Files& files, std::size_t at) {
    if (files.empty()) return;
    // A position equal to the size is allowed and appends.
    if (at > m_fileEntries.size()) foundation::fatal("insertFiles(_:at:) needs a position within the list");
    std::vector<Entry> inserted;
    inserted.reserve(files.size());
    for (const auto& file : files)
        inserted.push_back({false, file});
    m_fileEntries.insert(m_fileEntries.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(),
                         inserted.end());
    // Moves the selection along: with position 2 selected, inserting two files at 1 leaves
    // position 4 selected.
    rebuildCaches();
    postEdition(SelectableArrayEdition::insertion(files.size(), at));
}

void MetadataFileList::replaceFiles(const Ref<MetadataFile>& file, std::size_t at) {
    if (at >= m_fileEntries.size()) foundation::fatal("replaceFiles(_:at:) needs a position of the list");
    // Only the file changes; the mark stays, so a selected position remains selected.
    m_fileEntries[at].file = file;
    rebuildCaches();
    postEdition(SelectableArrayEdition::replacement(at));
}

void MetadataFileList::removeFiles(const IndexSet& indexes) {
    if (indexes.isEmpty()) return;
    quillet::remove(m_fileEntries, indexes);
    rebuildCaches();
    postEdition(SelectableArrayEdition::removal(indexes));
}

void MetadataFileList::removeSelectedFiles() {
    // Passes a copy, since removeFiles() takes a reference and rebuildCaches() empties m_selection
    // before the edition is made from the indexes.
    removeFiles(IndexSet(m_selection));
}

void MetadataFileList::removeAllFiles() {
    removeFiles(allPositions());
}

void MetadataFileList::moveFiles(const IndexSet& indexes, std::size_t destination) {
    if (indexes.isEmpty()) return;
    quillet::move(m_fileEntries, indexes, destination);
    rebuildCaches();
    postEdition(SelectableArrayEdition::move(indexes, destination));
}

void MetadataFileList::moveSelectedFiles(std::size_t destination) {
    // Copied for the same reason as in removeSelectedFiles().
    moveFiles(IndexSet(m_selection), destination);
}

void MetadataFileList::sortFiles(const Predicate& predicate) {
    if (m_fileEntries.empty()) return;
    sortEntries([&](std::size_t a, std::size_t b) {
        return predicate(*m_fileEntries[a].file, *m_fileEntries[b].file);
    });
}

void MetadataFileList::sortFiles(const MetadataFileSort& sort) {
    if (m_fileEntries.empty()) return;
    // Each file's value is read and converted once, not at every comparison.
    const MetadataFileSort::Prepared prepared = sort.prepare(m_files);
    sortEntries([&](std::size_t a, std::size_t b) { return prepared.before(a, b); });
}

void MetadataFileList::sortEntries(const std::function<bool(std::size_t, std::size_t)>& before) {
    // The whole order is worked out before an entry moves, because the predicates read the entries
    // by their old positions.
    const auto order = mergeSortedPositions(m_fileEntries.size(), before);
    std::vector<Entry> sorted;
    sorted.reserve(order.size());
    // Each entry is moved out once. This relies on the order holding every position exactly once;
    // a repeated one would yield an entry already emptied.
    for (std::size_t position : order)
        sorted.push_back(std::move(m_fileEntries[position]));
    m_fileEntries = std::move(sorted);
    rebuildCaches();
    postEdition(SelectableArrayEdition::reload(m_selection));
}

void MetadataFileList::reverseFilesOrder() {
    if (m_fileEntries.empty()) return;
    std::reverse(m_fileEntries.begin(), m_fileEntries.end());
    rebuildCaches();
    postEdition(SelectableArrayEdition::reload(m_selection));
}

void MetadataFileList::selectWithFilter(const MetadataFileFilter& filter) {
    MetadataFileFilter::Matcher matcher(filter);
    const IndexSet target =
        quillet::indexes(m_files, [&](const Ref<MetadataFile>& file) { return matcher.filter(*file); });
    // Tells observers nothing when the filter picks what is already selected.
    if (target == m_selection) return;
    applySelection(target);
}

void MetadataFileList::selectFirstFile() {
    if (m_files.empty()) return;
    setSelection(IndexSet(0));
}

void MetadataFileList::selectLastFile() {
    if (m_files.empty()) return;
    setSelection(IndexSet(m_files.size() - 1));
}

void MetadataFileList::selectNextFile(std::size_t step) {
    auto last = m_selection.last();
    if (!last) return;
    // A selection implies at least one file, so size minus 1 is valid above. With 10 files and the
    // last selected at 7, a step of 1 gives 8 and a step of 5 gives 9. Several selected files
    // collapse into one.
    const std::size_t end = m_files.size() - 1;
    // Stops at the last file; a step past it cannot overflow.
    setSelection(IndexSet(step >= end - *last ? end : *last + step));
}

void MetadataFileList::selectPreviousFile(std::size_t step) {
    auto first = m_selection.first();
    if (!first) return;
    // From 2, a step of 5 gives 0; comparing first keeps the unsigned subtraction from wrapping.
    setSelection(IndexSet(*first > step ? *first - step : 0));
}

void MetadataFileList::selectAllFiles() {
    setSelection(allPositions());
}

void MetadataFileList::deselectAllFiles() {
    if (m_selection.isEmpty()) return;
    setSelection(IndexSet());
}

void MetadataFileList::invertFileSelection() {
    IndexSet inverted = allPositions();
    // With 4 files and position 1 selected, this leaves 0, 2 and 3.
    inverted.remove(m_selection);
    setSelection(inverted);
}

void MetadataFileList::postEdition(const SelectableArrayEdition& edition) {
    // The edition travels under the key that fileEdition() reads.
    foundation::NotificationCenter::defaultCenter().post(didChangeFilesNotification, selfRef(),
                                                         {{SelectableArrayEdition::editionKey, edition}});
}

void MetadataFileList::rebuildCaches() {
    m_files.clear();
    m_files.reserve(m_fileEntries.size());
    // Whoever holds a reference to m_selection sees it emptied here and refilled in ascending
    // order.
    m_selection.removeAll();
    for (std::size_t i = 0; i < m_fileEntries.size(); ++i) {
        m_files.push_back(m_fileEntries[i].file);
        if (m_fileEntries[i].isSelected) m_selection.insert(i);
    }
}

void MetadataFileList::applySelection(const IndexSet& target) {
    // Only positions of the list are asked for, so indexes past its end are dropped. The marks are
    // written before the rebuild, which derives m_selection from them; the edition therefore
    // carries the positions really selected.
    for (std::size_t i = 0; i < m_fileEntries.size(); ++i)
        m_fileEntries[i].isSelected = target.contains(i);
    rebuildCaches();
    postEdition(SelectableArrayEdition::selection(m_selection));
}

IndexSet MetadataFileList::allPositions() const {
    return m_files.empty() ? IndexSet() : IndexSet(foundation::Range{0, m_files.size()});
}

} // namespace velloran
