/*
 * Runs the favourites table of the sheet on top of the shared LocationManager, which owns both the
 * list and the selected item. Adding, deleting and dropping change the manager, not the table. The
 * manager's change notification then carries an edition, and managerDidChangeItems replays it as
 * row insertions, removals or moves. The selection travels both ways: a click goes to the manager
 * and on into m_location, and after each list change the manager's selection is put back on the
 * table.
 */
#include <VelloranForPhotos/location/SearchLocationWindowController.h>

#include <VelloranForPhotos/kit/FileTableRowView.h>
#include <VelloranForPhotos/kit/PrivateRowDrag.h>
#include <VelloranForPhotos/location/LocationFavorites.h>
#include <VelloranForPhotos/location/LocationItemNameTableCellView.h>

#include <ledgerine/location/LocationManager.h>

#include <quillet/CollectionHelpers.h>
#include <quillet/NoteSubscriber.h>
#include <quillet/ui/TableHelpers.h>

#include <appkit/DraggingInfo.h>
#include <appkit/Pasteboard.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>

#include <variant>

namespace velloran {

namespace {

// The shared manager is dereferenced without a test, so it must exist whenever the table asks for
// rows.
ledgerine::LocationManager& locationManager() {
    return *ledgerine::LocationManager::shared();
}

} // namespace

const appkit::PasteboardType& SearchLocationWindowController::locationsTableViewRowPBType() {
    // Built once, so the type registered for drops, the one written to the pasteboard and the one
    // read back are the same string.
    static const appkit::PasteboardType type =
        "private.locationsTableViewRow" + privateRowDragRunIdentifier();
    return type;
}

const foundation::Ref<quillet::NoteSubscriber>&
SearchLocationWindowController::managerDidChangeProfilesSubscriber() {
    // Only configures the subscriber: the name and the object together limit it to item changes of
    // the shared manager. Starting it is left to the caller.
    if (!m_managerDidChangeProfilesSubscriber) {
        m_managerDidChangeProfilesSubscriber = foundation::make<quillet::NoteSubscriber>();
        m_managerDidChangeProfilesSubscriber->setName(ledgerine::LocationManager::didChangeItemsNotification);
        m_managerDidChangeProfilesSubscriber->setObject(ledgerine::LocationManager::shared());
    }
    return m_managerDidChangeProfilesSubscriber;
}

foundation::IndexSet SearchLocationWindowController::managerSelectionRows() const {
    auto selected = locationManager().selectedItem();
    if (!selected) return {};
    // Compares the items themselves rather than the references, so an equal item held in another
    // object is found too.
    return quillet::indexes(
        locationManager().items(),
        [&](const foundation::Ref<ledgerine::LocationItem>& item) { return *item == *selected; });
}

void SearchLocationWindowController::selectManagerSelection() {
    quillet::selectOnlyRows(*m_favoritesTableView, managerSelectionRows());
}

void SearchLocationWindowController::setupFavoritesTableView() {
    auto& table = *m_favoritesTableView;
    table.setAllowsColumnReordering(false);
    table.reloadData();
    // The rows have to be loaded first, because a selection can only land on rows the table
    // already knows.
    selectManagerSelection();
    table.setAllowsEmptySelection(true);
    table.setAllowsMultipleSelection(false);
    table.sizeToFit();
    // A table is offered only drags of its registered types, so without this validateDrop and
    // acceptDrop would not be called for favourites.
    table.registerForDraggedTypes({locationsTableViewRowPBType()});
}

int SearchLocationWindowController::numberOfRows(appkit::TableView&) {
    return static_cast<int>(locationManager().count());
}

foundation::Ref<appkit::View>
SearchLocationWindowController::viewFor(appkit::TableView&,
                                        const foundation::Ref<appkit::TableColumn>& column, int row) {
    // Any other column, or a call without a column, gets no view.
    if (column && column->identifier() == LocationItemNameTableCellView::columnIdentifier())
        return makeNameTableCellView(row);
    return nullptr;
}

foundation::Ref<appkit::View> SearchLocationWindowController::makeNameTableCellView(int row) {
    // The view may be a reused one that still shows another favourite, which is why its value is
    // set again below.
    auto view = m_favoritesTableView->makeView(LocationItemNameTableCellView::defaultIdentifier(), selfRef());
    if (auto cell = foundation::dynamicCast<LocationItemNameTableCellView>(view)) {
        // A row past the list can be asked for while a change notification is on its way.
        const auto items = locationManager().items();
        if (row >= 0 && static_cast<std::size_t>(row) < items.size())
            cell->setObjectValue(foundation::Ref<foundation::Object>(items[static_cast<std::size_t>(row)]));
    }
    return view;
}

foundation::Ref<appkit::TableRowView> SearchLocationWindowController::rowViewForRow(appkit::TableView& table,
                                                                                    int) {
    return FileTableRowView::reusedOrMade(table);
}

double SearchLocationWindowController::heightOfRow(appkit::TableView&, int) {
    return favoriteRowHeight;
}

void SearchLocationWindowController::tableViewSelectionDidChange(const foundation::Notification&) {
    const auto items = locationManager().items();
    const auto selected = quillet::at(items, m_favoritesTableView->selectedRowIndexes());
    // Multiple selection is switched off in setupFavoritesTableView, so the first item is the
    // whole selection. An empty selection clears the manager's item.
    locationManager().setSelectedItem(selected.empty() ? nullptr : selected.front());
    if (auto item = locationManager().selectedItem()) {
        // Reached only with a selected item, so deselecting a favourite does not discard the place
        // already chosen. The place is set before the two reloads because they have to show the
        // new one.
        m_location = item->location();
        reloadAnnotations(true);
        reloadComponents();
    }
}

bool SearchLocationWindowController::writeRowsWith(appkit::TableView&, const foundation::IndexSet& rows,
                                                   appkit::Pasteboard& pasteboard) {
    writePrivateRowDrag(pasteboard, rows, locationsTableViewRowPBType());
    return true;
}

appkit::DragOperation SearchLocationWindowController::validateDrop(appkit::TableView&, appkit::DraggingInfo&,
                                                                   int,
                                                                   appkit::TableViewDropOperation operation) {
    // A favourite can be put between two others but not onto one, so a drop on a row is refused.
    return operation == appkit::TableViewDropOperation::above ? appkit::DragOperation::move
                                                              : appkit::DragOperation::none;
}

bool SearchLocationWindowController::acceptDrop(appkit::TableView& table, appkit::DraggingInfo& info, int row,
                                                appkit::TableViewDropOperation) {
    // Must come before the cast to an unsigned type below, where -1 would turn into a huge row
    // number.
    if (row < 0) return false;
    // The archive is outside input: its rows are checked against the list before anything moves.
    auto rows = readPrivateRowDrag(info, locationsTableViewRowPBType(), table, locationManager().count());
    if (!rows) return false;
    // The row names a gap between favourites: in a list of 4, row 0 is before the first and row 4
    // is after the last.
    return locationManager().moveItems(*rows, static_cast<std::size_t>(row));
}

void SearchLocationWindowController::addToFavorites(const foundation::Ref<foundation::Object>&) {
    if (!m_location) return;
    // A place without a name, such as a bare coordinate, becomes a favourite with an empty name.
    auto item =
        foundation::make<ledgerine::LocationItem>(m_location->name.value_or(std::string()), *m_location);
    // Inserting at count() appends: with 3 favourites the new one gets index 3.
    if (locationManager().insertItems({item}, locationManager().count())) saveLocationFavorites(window());
}

void SearchLocationWindowController::renameFavorite(const foundation::Ref<foundation::Object>&) {
    if (!locationManager().selectedItem()) return;
    // The table reports -1 when no row is selected, which can differ from the manager's view for a
    // moment, so both are tested.
    const int row = m_favoritesTableView->selectedRow();
    if (row < 0) return;
    // Looks in column 0, so the name column has to stay first; setupFavoritesTableView turns
    // column reordering off. With false the table does not create a missing view, and a row
    // without one is left alone.
    if (auto cell = foundation::dynamicCast<LocationItemNameTableCellView>(
            m_favoritesTableView->viewAt(0, row, false)))
        cell->focusTextField();
}

void SearchLocationWindowController::deleteFavorite(const foundation::Ref<foundation::Object>&) {
    if (!locationManager().selectedItem()) return;
    if (locationManager().removeItems(m_favoritesTableView->selectedRowIndexes()))
        saveLocationFavorites(window());
}

void SearchLocationWindowController::managerDidChangeItems(const foundation::Notification& note) {
    // Without a loaded window there is no table outlet to dereference.
    if (!isWindowLoaded()) return;
    auto& table = *m_favoritesTableView;
    // Groups the row changes into one update. Each branch below has to reach endUpdates(), so do
    // not return early in between.
    table.beginUpdates();
    const auto edition = ledgerine::LocationManager::itemEdition(note);
    using Manager = ledgerine::LocationManager;
    // A notification without an edition says nothing about what changed, so it is treated as a
    // full reload. Testing this first also makes the dereferences in the later branches valid.
    if (!edition || std::holds_alternative<Manager::Reloaded>(*edition)) {
        table.reloadData();
        selectManagerSelection();
    } else if (auto inserted = std::get_if<Manager::Inserted>(&*edition)) {
        table.insertRows(inserted->indexes, appkit::TableViewAnimation::fade);
        // Runs after the rows are inserted because the manager already counts the new list. If the
        // selected favourite was row 2 and one was inserted at row 0, the manager now answers 3.
        selectManagerSelection();
        quillet::reloadFirstAndLastColumnData(table);
    } else if (auto removed = std::get_if<Manager::Removed>(&*edition)) {
        table.removeRows(removed->indexes, appkit::TableViewAnimation::fade);
        selectManagerSelection();
        quillet::reloadFirstAndLastColumnData(table);
    } else if (auto moved = std::get_if<Manager::Moved>(&*edition)) {
        // When the move cannot be replayed row by row, reloading brings the table back in line
        // with the manager.
        if (!quillet::moveRows(table, moved->indexes, static_cast<int>(moved->row))) table.reloadData();
        selectManagerSelection();
    } else {
        // Any other edition leaves the rows alone and only brings the selection up to date.
        selectManagerSelection();
    }
    table.endUpdates();
    reloadComponents();
}

} // namespace velloran
