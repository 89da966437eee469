/*
 * Shows the shared keyword manager's tree in an outline and carries the user's moves and selection
 * back to it. The data source reads the manager on request, with a null item standing for the top
 * level. A drop alters the model, the model's notices reach the two change handlers, and these
 * update the rows. Because the selection lives in the manager, reloadSelection runs after the rows
 * change and looks the keyword up again. viewDidLoad fills the outline first, then starts the
 * subscribers, whose notices describe changes to rows already loaded.
 */
#include <VelloranForPhotos/editors/keywords/KeywordOutlineViewController.h>

#include <VelloranForPhotos/editors/keywords/KeywordInfoTableCellView.h>
#include <VelloranForPhotos/editors/keywords/KeywordManagerInterfaceController.h>
#include <VelloranForPhotos/editors/keywords/KeywordMoreTableCellView.h>
#include <VelloranForPhotos/editors/keywords/KeywordNameTableCellView.h>
#include <VelloranForPhotos/kit/FileTableRowView.h>
#include <VelloranForPhotos/kit/PrivateRowDrag.h>

#include <ledgerine/keywords/KeywordManager.h>

#include <quillet/NoteSubscriber.h>
#include <quillet/ui/TableHelpers.h>
#include <quillet/ui/ViewHelpers.h>

#include <appkit/OutletTable.h>
#include <appkit/OutlineView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableRowDrag.h>

#include <foundation/ActionTable.h>

#include <algorithm>
#include <variant>

namespace velloran {

namespace {

using foundation::Ref;
using ledgerine::KeywordItem;
using ledgerine::KeywordManager;

// Gives null both for a null item (the top level) and for an object of another class; callers that
// must tell the two apart, such as acceptDrop, test the item as well.
Ref<KeywordItem> outlineKeywordOf(const appkit::OutlineItem& item) {
    return foundation::dynamicCast<KeywordItem>(item);
}

KeywordManager& sharedManager() {
    return *KeywordManager::shared();
}

// The keyword is handed over as the cell's object value. A view that is null or of another class
// than Cell is returned as it is, without the keyword.
template <class Cell>
Ref<appkit::View> makeKeywordCell(appkit::OutlineView& outline, std::string_view identifier,
                                  const Ref<foundation::Object>& owner, const Ref<KeywordItem>& item) {
    auto view = outline.makeView(std::string(identifier), owner);
    if (auto cell = foundation::dynamicCast<Cell>(view)) cell->setObjectValue(Ref<foundation::Object>(item));
    return view;
}

} // namespace

// Made at the first call and kept for the run, so the type written by pasteboardWriterForItem,
// registered in setupComponents and read by draggedItem is the same.
const appkit::PasteboardType& KeywordOutlineViewController::keywordOutlineViewRowPBType() {
    static const auto type = privateRowDragType("private.keywordOutlineViewRow");
    return type;
}

void KeywordOutlineViewController::registerOutlets(appkit::OutletTable& table) {
    table.add("outlineView", &KeywordOutlineViewController::m_outlineView);
}

void KeywordOutlineViewController::registerActions(foundation::ActionTable& table) {
    using Self = KeywordOutlineViewController;
    table.add("moveUp:", &Self::moveUp);
    table.add("moveDown:", &Self::moveDown);
    table.add("deleteBackward:", &Self::deleteBackward);
}

KeywordOutlineViewController::KeywordOutlineViewController(
    const Ref<KeywordManagerInterfaceController>& controller)
    : appkit::ViewController(defaultNibName), m_managerWindowController(controller) {}

// Tests the fields rather than calling the accessors, which would create a subscriber just to stop
// it when the view was never loaded.
void KeywordOutlineViewController::deinit() {
    if (m_keywordManagerDidChangeItemsSubscriber) m_keywordManagerDidChangeItemsSubscriber->stop();
    if (m_keywordItemDidChangeChildrenSubscriber) m_keywordItemDidChangeChildrenSubscriber->stop();
    appkit::ViewController::deinit();
}

// Created at the first call and then reused. Naming the shared manager as the object limits the
// subscriber to notices about that manager.
const Ref<quillet::NoteSubscriber>& KeywordOutlineViewController::keywordManagerDidChangeItemsSubscriber() {
    if (!m_keywordManagerDidChangeItemsSubscriber) {
        m_keywordManagerDidChangeItemsSubscriber = foundation::make<quillet::NoteSubscriber>();
        m_keywordManagerDidChangeItemsSubscriber->setName(KeywordManager::didChangeItemsNotification);
        m_keywordManagerDidChangeItemsSubscriber->setObject(KeywordManager::shared());
    }
    return m_keywordManagerDidChangeItemsSubscriber;
}

// No object is set, so notices from keywords at any depth arrive; the handler learns which keyword
// changed from the note's object.
const Ref<quillet::NoteSubscriber>& KeywordOutlineViewController::keywordItemDidChangeChildrenSubscriber() {
    if (!m_keywordItemDidChangeChildrenSubscriber) {
        m_keywordItemDidChangeChildrenSubscriber = foundation::make<quillet::NoteSubscriber>();
        m_keywordItemDidChangeChildrenSubscriber->setName(KeywordItem::didChangeChildrenNotification);
    }
    return m_keywordItemDidChangeChildrenSubscriber;
}

void KeywordOutlineViewController::viewDidLoad() {
    appkit::ViewController::viewDidLoad();
    setupComponents();
    using Self = KeywordOutlineViewController;
    keywordManagerDidChangeItemsSubscriber()->start<Self>(
        selfRef<Self>(),
        [](Self& self, const foundation::Notification& note) { self.keywordManagerDidChangeItems(note); });
    keywordItemDidChangeChildrenSubscriber()->start<Self>(
        selfRef<Self>(),
        [](Self& self, const foundation::Notification& note) { self.keywordItemDidChangeChildren(note); });
}

void KeywordOutlineViewController::setupComponents() {
    const auto& outline = m_outlineView.get();
    outline->setAllowsColumnReordering(false);
    outline->sizeToFit();
    // The selection is looked up by row, so the rows have to be loaded before reloadSelection
    // runs.
    outline->reloadData();
    reloadSelection();
    // The window answers the double click's editKeyword:.
    if (auto controller = managerWindowController())
        outline->setTarget(foundation::dynamicCast<foundation::Object>(controller));
    outline->setDoubleAction("editKeyword:");
    outline->registerForDraggedTypes({keywordOutlineViewRowPBType()});
}

// Finds the row by comparing keywords, because row numbers shift when the tree changes: a keyword
// at row 5 is at row 7 once two rows appear above it, and is found there.
void KeywordOutlineViewController::reloadSelection() {
    const auto& outline = m_outlineView.get();
    const auto current = sharedManager().selectedItem();
    foundation::IndexSet rows;
    // numberOfRows counts the rows showing now, so a keyword under a collapsed parent is not found
    // and the set stays empty.
    for (int row = 0; row < outline->numberOfRows(); ++row) {
        auto item = outlineKeywordOf(outline->itemAtRow(row));
        if (current ? item == current : !item) rows.insert(static_cast<std::size_t>(row));
    }
    // Collapsed away or gone: the keyword is no longer selected. Setting the keyword it holds posts nothing.
    sharedManager().setSelectedItem(rows.isEmpty() ? nullptr : current);
    quillet::selectOnlyRows(*outline, rows);
}

// Turns a note about the top-level list into row changes. A note without an edition, or one that
// reports a reload, gives no indexes to animate, so the whole outline is reloaded; the null item
// means the top level.
void KeywordOutlineViewController::keywordManagerDidChangeItems(const foundation::Notification& note) {
    const auto& outline = m_outlineView.get();
    outline->beginUpdates();
    const auto edition = KeywordManager::itemEdition(note);
    if (!edition || std::holds_alternative<KeywordManager::Reloaded>(*edition)) {
        outline->reloadItem(nullptr, true);
    } else if (const auto* inserted = std::get_if<KeywordManager::Inserted>(&*edition)) {
        outline->insertItems(inserted->indexes, nullptr, appkit::TableViewAnimation::fade);
    } else if (const auto* removed = std::get_if<KeywordManager::Removed>(&*edition)) {
        outline->removeItems(removed->indexes, nullptr, appkit::TableViewAnimation::fade);
    }
    reloadSelection();
    outline->endUpdates();
    quillet::asyncNeedsDiplay(*outline);
}

// The counterpart for one keyword's children: the indexes count within the parent's list, not
// outline rows. With neither an insertion nor a removal to go by, the parent's whole subtree is
// reloaded.
void KeywordOutlineViewController::keywordItemDidChangeChildren(const foundation::Notification& note) {
    const auto& outline = m_outlineView.get();
    auto parent = outlineKeywordOf(note.object);
    outline->beginUpdates();
    const auto edition = KeywordItem::childrenEdition(note);
    const auto* inserted = edition ? std::get_if<KeywordItem::Inserted>(&*edition) : nullptr;
    const auto* removed = edition ? std::get_if<KeywordItem::Removed>(&*edition) : nullptr;
    if (inserted)
        outline->insertItems(inserted->indexes, parent, appkit::TableViewAnimation::fade);
    else if (removed)
        outline->removeItems(removed->indexes, parent, appkit::TableViewAnimation::fade);
    else
        outline->reloadItem(parent, true);
    reloadSelection();
    outline->endUpdates();
    quillet::asyncNeedsDiplay(*outline);
}

// MARK: Data source

int KeywordOutlineViewController::numberOfChildrenOfItem(appkit::OutlineView&,
                                                         const appkit::OutlineItem& item) {
    if (auto keyword = outlineKeywordOf(item)) return static_cast<int>(keyword->children().size());
    return static_cast<int>(sharedManager().items().size());
}

appkit::OutlineItem KeywordOutlineViewController::child(appkit::OutlineView&, int index,
                                                        const appkit::OutlineItem& ofItem) {
    const auto keyword = outlineKeywordOf(ofItem);
    const auto& list = keyword ? keyword->children() : sharedManager().items();
    // An index outside the list, such as 3 in a list of three, gives null instead of reading past
    // the end.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(index)];
}

bool KeywordOutlineViewController::isItemExpandable(appkit::OutlineView&, const appkit::OutlineItem&) {
    // Holds for a keyword without children too, so the answer stays the same when its first child
    // arrives or its last one leaves.
    return true;
}

Ref<appkit::PasteboardWriting>
KeywordOutlineViewController::pasteboardWriterForItem(appkit::OutlineView& outline,
                                                      const appkit::OutlineItem& item) {
    // The drag carries a row number rather than the keyword; draggedItem turns it back into one on
    // the drop side. An item without a row cannot be dragged.
    const int row = outline.rowForItem(item);
    if (row < 0) return nullptr;
    return appkit::TableRowDrag::makeItem(foundation::IndexSet(static_cast<std::size_t>(row)),
                                          keywordOutlineViewRowPBType());
}

Ref<KeywordItem> KeywordOutlineViewController::draggedItem(appkit::DraggingInfo& info) const {
    const auto& outline = m_outlineView.ifConnected();
    if (!outline) return nullptr;
    // Rows of another outline, or rows since changed, would name other keywords than the user dragged.
    auto rows = readPrivateRowDrag(info, keywordOutlineViewRowPBType(), *outline,
                                   static_cast<std::size_t>(outline->numberOfRows()));
    if (!rows) return nullptr;
    return outlineKeywordOf(outline->itemAtRow(static_cast<int>(*rows->first())));
}

// After the move the deepest keyword lies at the target's depth plus the dragged height: a target
// at depth 3 and a height of 2 need a maximumDepth of at least 5. The top level needs no check, as
// it cannot lie inside the dragged subtree.
bool KeywordOutlineViewController::canMove(const KeywordItem& dragged, const Ref<KeywordItem>& target) {
    if (!target) return true;
    // Into its own subtree would make a loop; below too deep a keyword, a tree the store could not hold.
    return !dragged.contains(*target) && target->depth() + dragged.height() <= KeywordItem::maximumDepth;
}

// Asked while the drag is still moving, so it changes nothing; acceptDrop checks again before it
// moves the keyword. A null proposed item is the top level and takes any keyword dragged from this
// outline.
appkit::DragOperation KeywordOutlineViewController::validateDrop(appkit::OutlineView&,
                                                                 appkit::DraggingInfo& info,
                                                                 const appkit::OutlineItem& proposedItem,
                                                                 int) {
    auto dragged = draggedItem(info);
    if (!dragged) return appkit::DragOperation::none;
    if (!proposedItem) return appkit::DragOperation::generic;
    auto target = outlineKeywordOf(proposedItem);
    if (!target || !canMove(*dragged, target)) return appkit::DragOperation::none;
    return appkit::DragOperation::generic;
}

// Takes the keyword out of its old list and inserts it in the new one; the rows follow through the
// change notices. The checks come before the removal, so a drop they refuse leaves the tree
// untouched.
bool KeywordOutlineViewController::acceptDrop(appkit::OutlineView& outline, appkit::DraggingInfo& info,
                                              const appkit::OutlineItem& item, int childIndex) {
    auto dragged = draggedItem(info);
    if (!dragged) return false;
    const auto oldParent = outline.parentForItem(dragged);
    auto target = outlineKeywordOf(item);
    if ((item && !target) || !canMove(*dragged, target)) return false;
    if (oldParent && !outlineKeywordOf(oldParent)) return false;

    const auto oldKeywordParent = outlineKeywordOf(oldParent);
    const auto& oldList = oldKeywordParent ? oldKeywordParent->children() : sharedManager().items();
    const auto found = std::find(oldList.begin(), oldList.end(), dragged);
    if (found == oldList.end()) return false;
    const auto oldIndex = static_cast<std::size_t>(found - oldList.begin());

    // The proposed index counts the list with the keyword still in it: moving down within the same
    // parent, the place the user dropped on is one less once it has left.
    long long index = childIndex;
    // In A, B, C, D, dropping A (old index 0) at 3 gives index 2, and inserting it into B, C, D
    // there makes B, C, A, D. Dropping D at 1 keeps 1, which is not above its old index 3. Two
    // null parents both mean the top level and compare equal.
    if (oldKeywordParent == target && childIndex >= 0 && static_cast<std::size_t>(childIndex) > oldIndex)
        --index;

    if (oldKeywordParent)
        oldKeywordParent->removeChildren(foundation::IndexSet(oldIndex));
    else
        sharedManager().removeItems(foundation::IndexSet(oldIndex));

    // Counted after the removal, which may have shortened this very list. The clamp turns -1, the
    // index of a drop on the item itself, into 0, so the keyword becomes the first child; an index
    // past the end appends.
    const auto count =
        static_cast<long long>(target ? target->children().size() : sharedManager().items().size());
    const auto at = static_cast<std::size_t>(std::clamp(index, 0LL, count));
    // The local reference keeps the keyword alive while it is in neither list.
    if (target ? target->insertChildren({dragged}, at) : sharedManager().insertItems({dragged}, at))
        return true;
    // Checked above, so never expected; the keyword goes back rather than being lost.
    if (oldKeywordParent)
        oldKeywordParent->insertChildren({dragged}, oldIndex);
    else
        sharedManager().insertItems({dragged}, oldIndex);
    return false;
}

// MARK: Delegate

Ref<appkit::View> KeywordOutlineViewController::viewFor(appkit::OutlineView&,
                                                        const Ref<appkit::TableColumn>& column,
                                                        const appkit::OutlineItem& item) {
    if (!column) return nullptr;
    const auto keyword = outlineKeywordOf(item);
    // Header, person and synonyms share one cell class and differ in the identifier they ask for.
    // An unknown column gets no view.
    const auto& id = column->identifier();
    if (id == KeywordNameTableCellView::columnIdentifier()) return makeNameTableCellView(keyword);
    if (id == KeywordInfoTableCellView::header.columnIdentifier) return makeHeaderTableCellView(keyword);
    if (id == KeywordInfoTableCellView::person.columnIdentifier) return makePersonTableCellView(keyword);
    if (id == KeywordInfoTableCellView::synonyms.columnIdentifier) return makeSynonymsTableCellView(keyword);
    if (id == KeywordMoreTableCellView::columnIdentifier()) return makeMoreTableCellView(keyword);
    return nullptr;
}

Ref<appkit::View> KeywordOutlineViewController::makeNameTableCellView(const Ref<KeywordItem>& item) {
    return makeKeywordCell<KeywordNameTableCellView>(
        *m_outlineView, KeywordNameTableCellView::defaultIdentifier(), selfRef(), item);
}

Ref<appkit::View> KeywordOutlineViewController::makeHeaderTableCellView(const Ref<KeywordItem>& item) {
    return makeKeywordCell<KeywordInfoTableCellView>(
        *m_outlineView, KeywordInfoTableCellView::header.defaultIdentifier, selfRef(), item);
}

Ref<appkit::View> KeywordOutlineViewController::makePersonTableCellView(const Ref<KeywordItem>& item) {
    return makeKeywordCell<KeywordInfoTableCellView>(
        *m_outlineView, KeywordInfoTableCellView::person.defaultIdentifier, selfRef(), item);
}

Ref<appkit::View> KeywordOutlineViewController::makeSynonymsTableCellView(const Ref<KeywordItem>& item) {
    return makeKeywordCell<KeywordInfoTableCellView>(
        *m_outlineView, KeywordInfoTableCellView::synonyms.defaultIdentifier, selfRef(), item);
}

Ref<appkit::View> KeywordOutlineViewController::makeMoreTableCellView(const Ref<KeywordItem>& item) {
    return makeKeywordCell<KeywordMoreTableCellView>(
        *m_outlineView, KeywordMoreTableCellView::defaultIdentifier(), selfRef(), item);
}

Ref<appkit::TableRowView> KeywordOutlineViewController::rowViewForItem(appkit::OutlineView& outline,
                                                                       const appkit::OutlineItem&) {
    return FileTableRowView::reusedOrMade(outline);
}

bool KeywordOutlineViewController::isGroupItem(appkit::OutlineView&, const appkit::OutlineItem&) {
    return false;
}

bool KeywordOutlineViewController::shouldShowOutlineCellForItem(appkit::OutlineView&,
                                                                const appkit::OutlineItem&) {
    return true;
}

bool KeywordOutlineViewController::selectionShouldChange(appkit::OutlineView&) {
    return true;
}

bool KeywordOutlineViewController::shouldSelectItem(appkit::OutlineView&, const appkit::OutlineItem&) {
    return true;
}

bool KeywordOutlineViewController::shouldExpandItem(appkit::OutlineView&, const appkit::OutlineItem&) {
    return true;
}

bool KeywordOutlineViewController::shouldCollapseItem(appkit::OutlineView&, const appkit::OutlineItem&) {
    return true;
}

// The way back from reloadSelection: the first selected row decides the manager's keyword, and an
// empty selection clears it.
void KeywordOutlineViewController::outlineViewSelectionDidChange(const foundation::Notification&) {
    const auto& outline = m_outlineView.get();
    const auto first = outline->selectedRowIndexes().first();
    sharedManager().setSelectedItem(first ? outlineKeywordOf(outline->itemAtRow(static_cast<int>(*first)))
                                          : nullptr);
}

void KeywordOutlineViewController::outlineViewItemDidExpand(const foundation::Notification&) {
    // Expanding shifts the rows below, so the selected keyword has to be found again at its new
    // row.
    reloadSelection();
}

void KeywordOutlineViewController::outlineViewItemDidCollapse(const foundation::Notification&) {
    // Collapsing over the selected keyword takes its row away, and reloadSelection then clears it
    // in the manager.
    reloadSelection();
}

// MARK: Keys

void KeywordOutlineViewController::keyDown(const appkit::Event& event) {
    // Turns the key press into a command such as moveUp: or deleteBackward:, which reaches its
    // method by the name given in registerActions.
    interpretKeyEvents({event});
}

void KeywordOutlineViewController::moveUp(const Ref<foundation::Object>& sender) {
    m_outlineView->moveUp(sender);
}

void KeywordOutlineViewController::moveDown(const Ref<foundation::Object>& sender) {
    m_outlineView->moveDown(sender);
}

void KeywordOutlineViewController::deleteBackward(const Ref<foundation::Object>& sender) {
    // The window's controller is held weakly; once it is gone the key does nothing.
    if (auto controller = managerWindowController()) controller->deleteKeywords(sender);
}

} // namespace velloran
