/*
 * Lets the user pick the tag and the order that files are sorted by, with a searchable tag list.
 * Search text goes to the search engine, which calls back when its state or its list changes; the
 * table reads its rows straight from the engine. Picks go into m_fileSort at once, the tag from
 * the table's selection and the order from the pop-up, so applying just ends the sheet. The chosen
 * tag is kept by name and not by row, which lets it survive a new list.
 */
#include <VelloranForPhotos/files/FileSortOptionsWindowController.h>

#include <VelloranForPhotos/files/FileSortOptionsTableCellView.h>
#include <VelloranForPhotos/kit/FileTableRowView.h>
#include <VelloranForPhotos/kit/SheetSupport.h>
#include <VelloranForPhotos/tag_panels/TagItemSearchEngine.h>

#include <quillet/CollectionHelpers.h>
#include <quillet/ui/CaseLists.h>
#include <quillet/ui/DynamicTouchBar.h>
#include <quillet/ui/TableHelpers.h>
#include <quillet/ui/ViewHelpers.h>

#include <tagwright/TagItem.h>

#include <appkit/Button.h>
#include <appkit/MenuItem.h>
#include <appkit/OutletTable.h>
#include <appkit/PopUpButton.h>
#include <appkit/ProgressIndicator.h>
#include <appkit/SearchField.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/UserInterfaceItem.h>
#include <appkit/Window.h>

#include <graphics/Color.h>

namespace velloran {

namespace {

using SortOrder = MetadataFileSort::SortOrder;

std::vector<SortOrder> sortOrders() {
    return {MetadataFileSort::allSortOrders.begin(), MetadataFileSort::allSortOrders.end()};
}

} // namespace

FileSortOptionsWindowController::FileSortOptionsWindowController()
    : TouchBarWindowController(defaultNibName) {}

void FileSortOptionsWindowController::didInit() {
    TouchBarWindowController::didInit();
    // Made before the window loads, as the table's row count and the setup below use it without a
    // null check.
    m_searchEngine = foundation::make<TagItemSearchEngine>();
}

void FileSortOptionsWindowController::registerOutlets(appkit::OutletTable& table) {
    using Self = FileSortOptionsWindowController;
    using Need = appkit::OutletTable::Need;
    // These three may be absent from the nib, so code that uses them must check with ifConnected()
    // first.
    table.add("containerView", &Self::m_containerView, Need::optional);
    table.add("cancelButton", &Self::m_cancelButton, Need::optional);
    table.add("applyButton", &Self::m_applyButton, Need::optional);
    table.add("tableView", &Self::m_tableView);
    table.add("searchField", &Self::m_searchField);
    table.add("progressIndicator", &Self::m_progressIndicator);
    table.add("sortOrderPopUpButton", &Self::m_sortOrderPopUpButton);
}

void FileSortOptionsWindowController::registerActions(foundation::ActionTable& table) {
    using Self = FileSortOptionsWindowController;
    table.add("cancelSheet:", &Self::cancelSheet, &Self::canCancelSheet);
    table.add("applySheet:", &Self::applySheet, &Self::canApplySheet);
    table.add("changeSortOrder:", &Self::changeSortOrder, &Self::canChangeSortOrder);
    table.add("searchString:", &Self::searchString, Validation::alwaysOff);
    table.add("moveUp:", &Self::moveUp, Validation::alwaysOff);
    table.add("moveDown:", &Self::moveDown, Validation::alwaysOff);
}

void FileSortOptionsWindowController::windowDidLoad() {
    TouchBarWindowController::windowDidLoad();
    setupComponents();
    setupTouchBar();
    reloadComponents();
    // Starts the first search with whatever the field holds. It has to follow setupComponents(),
    // which registers the callbacks, or the first list could be published with no one listening.
    searchString(nullptr);
    setTouchBar(nullptr);
}

void FileSortOptionsWindowController::setupComponents() {
    auto table = m_tableView.get();
    table->setAllowsColumnReordering(false);
    table->sizeToFit();
    table->reloadData();
    reloadTagSelection();
    table->setTarget(selfRef());
    table->setDoubleAction("applySheet:");
    m_progressIndicator->setHidden(true);
    quillet::setCaseList<SortOrder>(*m_sortOrderPopUpButton, sortOrders(),
                                    [](SortOrder order) { return localizedTitle(order); });

    // The controller owns the engine and the engine keeps these closures, so a strong reference in
    // them would form a cycle and neither would be freed.
    foundation::Weak<FileSortOptionsWindowController> weak = weakSelf<FileSortOptionsWindowController>();
    m_searchEngine->registerOnStateChange([weak] {
        if (auto self = weak.lock()) self->reloadComponents();
    });
    m_searchEngine->registerOnTagItemChange([weak] {
        if (auto self = weak.lock()) self->didPublishTagItems();
    });
}

void FileSortOptionsWindowController::setupTouchBar() {
    SheetTouchBarLayout layout;
    layout.target = weakSelf();
    layout.applyAction = foundation::Selector("applySheet:");
    layout.applyTitleKey = "EditorPanelSortTouchButton";
    layout.buttonWidth = 160;
    layout.applyBezelColor = graphics::Color::controlAccentColor();
    addSheetTouchBarItems(*dynamicTouchBar(), layout);
}

void FileSortOptionsWindowController::reloadComponents() {
    // The engine's callbacks and other callers may come before the window is loaded, when there
    // are no controls to update.
    if (!isWindowLoaded()) return;
    bool searching = m_searchEngine->isSearching();
    m_progressIndicator->setHidden(!searching);
    quillet::setAnimating(*m_progressIndicator, searching);
    if (auto& button = m_cancelButton.ifConnected()) button->setEnabled(canCancelSheet());
    if (auto& button = m_applyButton.ifConnected()) button->setEnabled(canApplySheet());
    dynamicTouchBar()->reloadDisplayedItems();
    quillet::selectCase(*m_sortOrderPopUpButton, sortOrders(), m_fileSort.order);
}

void FileSortOptionsWindowController::reloadTagSelection() {
    auto table = m_tableView.get();
    quillet::reloadFirstColumnData(*table);
    // Finds the rows whose tag has the name stored in the sort. If a search has filtered that tag
    // out, the result is empty and no row is selected, while the name in m_fileSort stays.
    auto rows = quillet::indexes(m_searchEngine->tagItems(), [&](const tagwright::TagItem* item) {
        return item && item->tagName() == m_fileSort.tagName;
    });
    quillet::selectOnlyRows(*table, rows);
}

void FileSortOptionsWindowController::didPublishTagItems() {
    auto table = m_tableView.get();
    // Reloading can change the table's selection. The flag makes tableViewSelectionDidChange()
    // ignore this, as an old row number would otherwise pick a different tag from the new list. If
    // the chosen tag moves from row 4 to row 1, reloadTagSelection() then selects row 1 by name.
    m_isUpdatingTagsList = true;
    table->reloadData();
    m_isUpdatingTagsList = false;
    reloadTagSelection();
    auto& rows = table->selectedRowIndexes();
    // Scrolls to the first match, so the chosen tag is in view after each new list; with no match
    // the position is left alone.
    if (!rows.isEmpty()) quillet::centreRow(*table, static_cast<int>(*rows.first()), false);
    reloadComponents();
}

void FileSortOptionsWindowController::setFileSort(const MetadataFileSort& sort) {
    if (sort == m_fileSort) return;
    m_fileSort = sort;
    // Not needed before loading: windowDidLoad() shows the stored sort.
    if (isWindowLoaded()) reloadComponents();
}

void FileSortOptionsWindowController::cancelSheet(const foundation::Ref<foundation::Object>&) {
    if (isWindowLoaded()) endSheetCancelling(window().get());
}

void FileSortOptionsWindowController::applySheet(const foundation::Ref<foundation::Object>&) {
    if (!isWindowLoaded() || !window()->sheetParent()) return;
    // No closure is needed to read the controls, because m_fileSort already holds the picks.
    endSheetApplying(window().get(), {});
}

void FileSortOptionsWindowController::changeSortOrder(const foundation::Ref<foundation::Object>&) {
    // With no selected item the order falls back to ascending.
    m_fileSort.order =
        quillet::selectedCase(*m_sortOrderPopUpButton, sortOrders()).value_or(SortOrder::ascending);
}

void FileSortOptionsWindowController::searchString(const foundation::Ref<foundation::Object>&) {
    // The search field exists only once the window is loaded; until then an empty text is searched
    // for. The sender is not used, so windowDidLoad() can pass null.
    m_searchEngine->reloadTagItems(isWindowLoaded() ? m_searchField->stringValue() : std::string());
}

void FileSortOptionsWindowController::moveUp(const foundation::Ref<foundation::Object>& sender) {
    forwardMoveToTable("moveUp:", sender, m_tableView.get().get());
}

void FileSortOptionsWindowController::moveDown(const foundation::Ref<foundation::Object>& sender) {
    forwardMoveToTable("moveDown:", sender, m_tableView.get().get());
}

int FileSortOptionsWindowController::numberOfRows(appkit::TableView&) {
    // The count comes from the engine's current list and not from a copy. Any change of that list
    // must therefore be followed by reloadData(), as didPublishTagItems() does, or rows and tags
    // would no longer match.
    return static_cast<int>(m_searchEngine->tagItems().size());
}

foundation::Ref<appkit::View>
FileSortOptionsWindowController::viewFor(appkit::TableView& table,
                                         const foundation::Ref<appkit::TableColumn>& column, int row) {
    // The table may ask without a column, and a column with another identifier gets no view.
    if (!column || column->identifier() != FileSortOptionsTableCellView::columnIdentifier()) return nullptr;
    auto view = table.makeView(FileSortOptionsTableCellView::defaultIdentifier(), selfRef());
    // A row outside the list gives no item instead of an invalid access; the cell is then returned
    // without a new value.
    auto item = quillet::safe(m_searchEngine->tagItems(), row);
    if (auto cell = foundation::dynamicCast<FileSortOptionsTableCellView>(view); cell && item) {
        cell->setObjectValue(*item);
        // Set for unselected rows too, so a reused cell loses its old check mark. It comes after
        // the object value because setSelected() redraws the cell from both.
        cell->setSelected(*item && (*item)->tagName() == m_fileSort.tagName);
    }
    return view;
}

foundation::Ref<appkit::TableRowView> FileSortOptionsWindowController::rowViewForRow(appkit::TableView& table,
                                                                                     int) {
    return FileTableRowView::reusedOrMade(table);
}

double FileSortOptionsWindowController::heightOfRow(appkit::TableView&, int) {
    return rowHeight;
}

void FileSortOptionsWindowController::tableViewSelectionDidChange(const foundation::Notification&) {
    if (m_isUpdatingTagsList) return;
    auto& rows = m_tableView->selectedRowIndexes();
    // An empty selection keeps the last tag, so a search that hides the chosen row does not clear
    // the sort.
    if (rows.isEmpty()) return;
    auto item = quillet::safe(m_searchEngine->tagItems(), static_cast<long long>(*rows.first()));
    // A row without a usable tag falls back to the file name tag, so the sort still gets a tag
    // name.
    const tagwright::TagItem* chosen = item && *item ? *item : &tagwright::TagItem::itemFileFileName();
    m_fileSort.tagName = chosen->tagName();
    // Moves the check mark to the new tag and reduces the selection to the rows that carry its
    // name.
    reloadTagSelection();
}

} // namespace velloran
