/*
 * Keeps an ordered list of tag pairs in m_tagCopies and redraws the sheet from it. Adding,
 * deleting, resetting and dropping rows change the vector first and then call reloadTable(), which
 * also refreshes the fields and buttons through reloadComponents(). The picker fills only the
 * pending source or destination, and addPair() turns the two into a list entry. Cells get their
 * values in viewFor(), and a row's ellipsis cell calls back into deletePair(). The state can be
 * set before the window loads, so the reload methods return early until then.
 */
#include <VelloranForPhotos/tag_panels/TagValueSyncWindowController.h>

#include <VelloranForPhotos/kit/FileTableRowView.h>
#include <VelloranForPhotos/kit/PrivateRowDrag.h>
#include <VelloranForPhotos/kit/SheetHelpers.h>
#include <VelloranForPhotos/kit/SheetSupport.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>
#include <VelloranForPhotos/tag_panels/TagNamePickerWindowController.h>
#include <VelloranForPhotos/tag_panels/TagValueSyncDestTagTableCellView.h>
#include <VelloranForPhotos/tag_panels/TagValueSyncMiddleTableCellView.h>
#include <VelloranForPhotos/tag_panels/TagValueSyncMoreTableCellView.h>
#include <VelloranForPhotos/tag_panels/TagValueSyncSourceTagTableCellView.h>

#include <quillet/CollectionHelpers.h>
#include <quillet/ui/DynamicTouchBar.h>
#include <quillet/ui/TableHelpers.h>

#include <appkit/Button.h>
#include <appkit/OutletTable.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <graphics/Color.h>

namespace velloran {

namespace {

// Makes or reuses a view by the cell class's identifier and gives it the value. A view of another
// class is returned without one. The exact type put into the std::any matters, because the cells
// read it back with any_cast.
template <class Cell>
foundation::Ref<appkit::View> makeCell(appkit::TableView& table,
                                       const foundation::Ref<foundation::Object>& owner, std::any value) {
    auto view = table.makeView(Cell::defaultIdentifier(), owner);
    if (auto cell = foundation::dynamicCast<Cell>(view)) cell->setObjectValue(std::move(value));
    return view;
}

} // namespace

// Registration, writing and reading of a drag all take the type from here, so they agree on it.
const appkit::PasteboardType& TagValueSyncWindowController::pairsTableViewRowPBType() {
    static const auto type = privateRowDragType("private.pairsTableViewRow");
    return type;
}

void TagValueSyncWindowController::registerOutlets(appkit::OutletTable& table) {
    using Self = TagValueSyncWindowController;
    table.add("valueTableView", &Self::m_valueTableView);
    table.add("tagSourceTextField", &Self::m_tagSourceTextField);
    table.add("tagDestTextField", &Self::m_tagDestTextField);
    table.add("addTagPairButton", &Self::m_addTagPairButton);
    table.add("cancelButton", &Self::m_cancelButton);
    table.add("validateButton", &Self::m_validateButton);
}

// The move actions have no predicate. deleteBackward: shares that of deletePairs:, to which it
// forwards.
void TagValueSyncWindowController::registerActions(foundation::ActionTable& table) {
    using Self = TagValueSyncWindowController;
    table.add("resetFilter:", &Self::resetFilter, &Self::canResetFilter);
    table.add("cancelSheet:", &Self::cancelSheet, &Self::canCancelSheet);
    table.add("validateSheet:", &Self::validateSheet, &Self::canValidateSheet);
    table.add("searchTagSource:", &Self::searchTagSource, &Self::canSearchTagSource);
    table.add("searchTagDest:", &Self::searchTagDest, &Self::canSearchTagDest);
    table.add("addPair:", &Self::addPair, &Self::canAddPair);
    table.add("deletePairs:", &Self::deletePairs, &Self::canDeletePairs);
    table.add("moveUp:", &Self::moveUp);
    table.add("moveDown:", &Self::moveDown);
    table.add("deleteBackward:", &Self::deleteBackward, &Self::canDeletePairs);
}

void TagValueSyncWindowController::windowDidLoad() {
    TouchBarWindowController::windowDidLoad();
    setupComponents();
    setupTouchBar();
    // Follows setupTouchBar(), because it also reloads the touch bar's displayed items.
    reloadComponents();
    // Pairs set before the load were stored without a reload, so the table reads them here.
    m_valueTableView->reloadData();
    setTouchBar(nullptr);
}

void TagValueSyncWindowController::setupComponents() {
    m_valueTableView->sizeToFit();
    // A table is offered only drags of types it has registered; without this, rows could not be
    // dropped.
    m_valueTableView->registerForDraggedTypes({pairsTableViewRowPBType()});
    // The names are chosen in the picker, so the two fields only display them.
    m_tagSourceTextField->setEditable(false);
    m_tagDestTextField->setEditable(false);
}

void TagValueSyncWindowController::setupTouchBar() {
    SheetTouchBarLayout layout;
    // Weak, so that the touch bar does not keep this controller alive.
    layout.target = weakSelf();
    // Must match the name in registerActions().
    layout.applyAction = foundation::Selector("validateSheet:");
    layout.buttonWidth = 160;
    layout.applyBezelColor = graphics::Color::controlAccentColor();
    addSheetTouchBarItems(*dynamicTouchBar(), layout);
}

// Needed whenever a pending name or the list changes, since canAddPair() depends on the first and
// canValidateSheet() on the second.
void TagValueSyncWindowController::reloadComponents() {
    if (!isWindowLoaded()) return;
    m_tagSourceTextField->setStringValue(m_tagSource ? m_tagSource->rawValue() : std::string());
    m_tagDestTextField->setStringValue(m_tagDest ? m_tagDest->rawValue() : std::string());
    m_addTagPairButton->setEnabled(canAddPair());
    m_cancelButton->setEnabled(canCancelSheet());
    m_validateButton->setEnabled(canValidateSheet());
    dynamicTouchBar()->reloadDisplayedItems();
}

// Both steps are needed after a change to m_tagCopies: the rows show its content, and the validate
// button depends on whether it is empty.
void TagValueSyncWindowController::reloadTable() {
    if (!isWindowLoaded()) return;
    m_valueTableView->reloadData();
    reloadComponents();
}

// May be called before the window loads; the pairs are then shown by windowDidLoad(). The pending
// source and destination stay as they are.
void TagValueSyncWindowController::setTagCopies(std::vector<ledgerine::TagSyncPair> pairs) {
    if (pairs == m_tagCopies) return;
    m_tagCopies = std::move(pairs);
    reloadTable();
}

bool TagValueSyncWindowController::canDeletePairs() const {
    // The load test comes first, so the table outlet is not read before the window exists.
    return isWindowLoaded() && m_valueTableView->numberOfSelectedRows() > 0;
}

// Empties the list only; a source or destination already picked for the next pair stays.
void TagValueSyncWindowController::resetFilter(const foundation::Ref<foundation::Object>&) {
    if (m_tagCopies.empty()) return;
    m_tagCopies.clear();
    reloadTable();
}

// Leaves m_tagCopies as edited, so the host has to tell a cancel from a validation by the sheet's
// response.
void TagValueSyncWindowController::cancelSheet(const foundation::Ref<foundation::Object>&) {
    if (isWindowLoaded()) endSheetCancelling(window().get());
}

void TagValueSyncWindowController::validateSheet(const foundation::Ref<foundation::Object>&) {
    // The predicate is tested again because an action can be called without menu validation.
    // Without a sheet parent the window is not running as a sheet, and there is nothing to end.
    if (!canValidateSheet() || !isWindowLoaded() || !window()->sheetParent()) return;
    endSheetApplying(window().get(), {});
}

void TagValueSyncWindowController::searchTagSource(const foundation::Ref<foundation::Object>&) {
    pickSyncTagName(Target::source);
}

void TagValueSyncWindowController::searchTagDest(const foundation::Ref<foundation::Object>&) {
    pickSyncTagName(Target::destination);
}

// Serves both searches; target selects which pending name takes the result.
void TagValueSyncWindowController::pickSyncTagName(Target target) {
    auto picker = foundation::make<TagNamePickerWindowController>();
    picker->setInstructions(localized("SelectOneTagNamePickerTitle"));
    foundation::Weak<TagValueSyncWindowController> weak = weakSelf<TagValueSyncWindowController>();
    // The picker is captured strongly, so that its selection can still be read when the sheet
    // ends. The controller is captured weakly, so a pending callback does not keep it alive.
    beginSheet(*this, picker, [weak, picker, target](appkit::ModalResponse response) {
        auto self = weak.lock();
        auto* item = picker->selectedTagItem();
        // A cancelled picker, or one without a selection, leaves the earlier name in place.
        if (!self || response != appkit::modalResponseOK || !item) return;
        (target == Target::source ? self->m_tagSource : self->m_tagDest) = item->name();
        // The pair list has not changed, so the table needs no reload.
        self->reloadComponents();
    });
}

void TagValueSyncWindowController::addPair(const foundation::Ref<foundation::Object>&) {
    if (!canAddPair()) return;
    // The pair is built before the resets below empty the two names. Duplicates are not filtered:
    // adding the same two names again gives a second row.
    m_tagCopies.emplace_back(*m_tagSource, *m_tagDest);
    m_tagSource.reset();
    m_tagDest.reset();
    reloadTable();
}

// Shared by the deletion of one row and of the selection. An unchanged size means nothing was
// removed, and the table and its selection are then left alone.
void TagValueSyncWindowController::removePairs(const foundation::IndexSet& rows) {
    auto before = m_tagCopies.size();
    quillet::remove(m_tagCopies, rows);
    if (m_tagCopies.size() == before) return;
    reloadTable();
    // Later rows move up on removal: once row 1 of 4 is gone, the old row 2 is row 1, and a kept
    // selection would point at a different pair.
    m_valueTableView->deselectAll();
}

// The index comes from the row's own cell, which checks it against tagCopies() first. The
// selection does not choose the pair, but it is cleared once the pair is removed.
void TagValueSyncWindowController::deletePair(std::size_t index) {
    removePairs(foundation::IndexSet(index));
}

void TagValueSyncWindowController::deletePairs(const foundation::Ref<foundation::Object>&) {
    if (canDeletePairs()) removePairs(m_valueTableView->selectedRowIndexes());
}

void TagValueSyncWindowController::deleteBackward(const foundation::Ref<foundation::Object>& sender) {
    deletePairs(sender);
}

// Passes the command on to the table and leaves the pair order alone; reordering happens in
// acceptDrop().
void TagValueSyncWindowController::moveUp(const foundation::Ref<foundation::Object>& sender) {
    forwardMoveToTable("moveUp:", sender, m_valueTableView.get().get());
}

void TagValueSyncWindowController::moveDown(const foundation::Ref<foundation::Object>& sender) {
    forwardMoveToTable("moveDown:", sender, m_valueTableView.get().get());
}

// Turns keys into commands such as moveUp:, moveDown: and deleteBackward:, which then reach the
// actions registered above.
void TagValueSyncWindowController::keyDown(const appkit::Event& event) {
    interpretKeyEvents({event});
}

int TagValueSyncWindowController::numberOfRows(appkit::TableView&) {
    return static_cast<int>(m_tagCopies.size());
}

foundation::Ref<appkit::View>
TagValueSyncWindowController::viewFor(appkit::TableView& table,
                                      const foundation::Ref<appkit::TableColumn>& column, int row) {
    auto pair = quillet::safe(m_tagCopies, row);
    // A row outside the list gives no pair and so no cell.
    if (!column || !pair) return nullptr;
    const auto& id = column->identifier();
    if (id == TagValueSyncSourceTagTableCellView::columnIdentifier())
        return makeCell<TagValueSyncSourceTagTableCellView>(table, selfRef(), pair->from);
    if (id == TagValueSyncMiddleTableCellView::columnIdentifier())
        return makeCell<TagValueSyncMiddleTableCellView>(table, selfRef(), std::string(">"));
    if (id == TagValueSyncDestTagTableCellView::columnIdentifier())
        return makeCell<TagValueSyncDestTagTableCellView>(table, selfRef(), pair->to);
    // This cell gets the row number as an int, the type its index() expects. The number is valid
    // only until rows shift, which is one reason why list changes reload the table.
    if (id == TagValueSyncMoreTableCellView::columnIdentifier())
        return makeCell<TagValueSyncMoreTableCellView>(table, selfRef(), row);
    return nullptr;
}

foundation::Ref<appkit::TableRowView> TagValueSyncWindowController::rowViewForRow(appkit::TableView& table,
                                                                                  int) {
    return FileTableRowView::reusedOrMade(table);
}

bool TagValueSyncWindowController::writeRowsWith(appkit::TableView& table, const foundation::IndexSet& rows,
                                                 appkit::Pasteboard& pasteboard) {
    // Refuses a drag from any table other than the pairs table.
    if (&table != m_valueTableView.ifConnected().get()) return false;
    return writePrivateRowDrag(pasteboard, rows, pairsTableViewRowPBType());
}

appkit::DragOperation TagValueSyncWindowController::validateDrop(appkit::TableView& table,
                                                                 appkit::DraggingInfo&, int,
                                                                 appkit::TableViewDropOperation operation) {
    // "Above" means the gap before a row, which is where a moved pair can go; a drop onto a row is
    // refused.
    if (&table == m_valueTableView.ifConnected().get() && operation == appkit::TableViewDropOperation::above)
        return appkit::DragOperation::move;
    return appkit::DragOperation::none;
}

// Moves the dragged pairs to a gap and selects them at their new rows. The row is counted in the
// order before the move. Example with pairs A B C D: rows 0 and 2 dropped at gap 3 give B A C D,
// and rows 1 and 2 become selected.
bool TagValueSyncWindowController::acceptDrop(appkit::TableView& table, appkit::DraggingInfo& info, int row,
                                              appkit::TableViewDropOperation operation) {
    if (&table != m_valueTableView.ifConnected().get() ||
        operation != appkit::TableViewDropOperation::above || row < 0)
        return false;
    auto rows = readPrivateRowDrag(info, pairsTableViewRowPBType(), table, m_tagCopies.size());
    if (!rows) return false;
    // A row past the end means the end: with 4 pairs, row 6 becomes 4.
    auto destination = std::min(static_cast<std::size_t>(row), m_tagCopies.size());
    // Counts the dragged rows that lie before the gap. Taking them out moves the gap up by that
    // many.
    std::size_t above = 0;
    for (auto index : *rows)
        if (index < destination) ++above;
    quillet::move(m_tagCopies, *rows, destination);
    reloadTable();
    foundation::IndexSet moved;
    // The moved pairs now stand together, starting at destination - above; in the example that is
    // 3 - 2 = 1. The subtraction cannot go below zero, as at most destination distinct rows lie
    // before the gap.
    for (std::size_t i = 0; i < rows->count(); ++i)
        moved.insert(destination - above + i);
    // Comes after the reload, so the new row numbers apply to the new order.
    quillet::selectOnlyRows(table, moved);
    return true;
}

} // namespace velloran
