// The viewer's tag table: data source, delegate, reload handling, insets and the jump menu.
#include <VelloranForPhotos/viewer/PhotoEditingViewController.h>

#include <VelloranForPhotos/kit/ContentHeaderTableCellView.h>
#include <VelloranForPhotos/kit/ContentItemTableCellView.h>
#include <VelloranForPhotos/kit/ContentTableRowView.h>
#include <VelloranForPhotos/kit/ContentValueTableCellView.h>
#include <VelloranForPhotos/kit/MetadataFile.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <ledgerine/model/TagEditor.h>

#include <appkit/ClipView.h>
#include <appkit/MenuItem.h>
#include <appkit/PopUpButton.h>
#include <appkit/ScrollView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/Window.h>

#include <quillet/CollectionHelpers.h>
#include <quillet/ui/DrawingHelpers.h>
#include <quillet/ui/TableHelpers.h>

#include <cmath>

namespace velloran {

using ledgerine::TagValueTable;

namespace {
// Headings have this fixed height, while heightOfRow measures value rows from their content.
constexpr double headerRowHeight = 38.0;
}

// The sign is tested before the cast, since -1 as an unsigned index would become a huge number.
// The pointer leads into the table's current content, so use it at once and do not keep it across
// an applied request.
const ledgerine::TagValueTableEntry* PhotoEditingViewController::entryAt(int row) {
    return row >= 0 ? valueTable()->currentContent().entry(static_cast<std::size_t>(row)) : nullptr;
}

// Makes this file's editor the single source of the table and leaves the rest of the latest
// request, such as the filter, unchanged. The file must not be null. The table view is not touched
// here; it follows in tableDidReloadEntries.
void PhotoEditingViewController::loadMetadataFile(const Ref<MetadataFile>& file) {
    auto request = valueTable()->request();
    request.editors = {file->editor()};
    valueTable()->apply(request);
}

int PhotoEditingViewController::numberOfRows(appkit::TableView&) {
    return static_cast<int>(valueTable()->currentContent().entries.size());
}

// The column is ignored, so the entry's kind alone decides the cell. A row outside the content
// gets no view.
Ref<appkit::View> PhotoEditingViewController::viewFor(appkit::TableView&, const Ref<appkit::TableColumn>&,
                                                      int row) {
    auto* entry = entryAt(row);
    if (!entry) return nullptr;
    if (entry->isSection()) return makeHeaderCellView(row);
    return makeValueCellView(row);
}

// Returns null if the interface file yields no cell of this type. The entry is looked up again and
// checked, because the method is public and can be called for a row that is not a heading.
Ref<ContentHeaderTableCellView> PhotoEditingViewController::makeHeaderCellView(int row) {
    auto cell = foundation::dynamicCast<ContentHeaderTableCellView>(
        valueTableView->makeView("ContentHeaderTableCellView", selfRef()));
    if (!cell) return nullptr;
    if (auto* entry = entryAt(row); entry && entry->isSection()) cell->setObjectValue(*entry->sectionTitle());
    return cell;
}

// The cell is created as the value cell type but returned as its base, the type through which
// reloadTableRows later refreshes it.
Ref<ContentItemTableCellView> PhotoEditingViewController::makeValueCellView(int row) {
    auto cell = foundation::dynamicCast<ContentValueTableCellView>(
        valueTableView->makeView("ContentValueTableCellView", selfRef()));
    if (!cell) return nullptr;
    if (auto* entry = entryAt(row); entry && entry->isRow()) cell->setObjectValue(entry->rowValue()->content);
    return cell;
}

Ref<appkit::TableRowView> PhotoEditingViewController::rowViewForRow(appkit::TableView&, int row) {
    return makeRowView(row);
}

// Falls back to a new row view when the table supplies none of this type. Table views reuse row
// views, so the header flag is set both ways: one that last showed a heading may now carry a
// value.
Ref<ContentTableRowView> PhotoEditingViewController::makeRowView(int row) {
    auto* entry = entryAt(row);
    if (!entry) return nullptr;
    auto rowView = foundation::dynamicCast<ContentTableRowView>(
        valueTableView->makeView("ContentItemTableRowView", nullptr));
    if (!rowView) rowView = foundation::make<ContentTableRowView>();
    rowView->setHeader(entry->isSection());
    rowView->setNeedsDisplay(true);
    return rowView;
}

// Keeps section headings out of the selection, so a click selects just rows that have a value.
bool PhotoEditingViewController::shouldSelectRow(appkit::TableView&, int row) {
    auto* entry = entryAt(row);
    return entry && entry->isRow();
}

// Passes the view's selection to the table model as a request. The model answers with a reload
// notification of the selection kind, and that is where the menu and the other components are
// refreshed.
void PhotoEditingViewController::tableViewSelectionDidChange(const foundation::Notification&) {
    auto request = valueTable()->request();
    request.selectedRows = valueTableView->selectedRowIndexes();
    valueTable()->apply(request);
}

// A value row's height depends on the first column's width as well as on its content, so a width
// change can make earlier heights stale. Without columns the width counts as 0.
double PhotoEditingViewController::heightOfRow(appkit::TableView& table, int row) {
    auto* entry = entryAt(row);
    if (!entry) return 0;
    if (entry->isSection()) return headerRowHeight;
    double width = table.tableColumns().empty() ? 0 : table.tableColumns().front()->width();
    return ContentValueTableCellView::cellHeight(width, entry->rowValue()->content);
}

// Picks the smallest refresh that fits the reload. Changed rows update their cells, a changed
// selection updates the selection, and anything else, including a note without a type or a rows
// note without indexes, rebuilds the whole table. Each path ends by updating the menu and the
// components, which depend on the new content.
void PhotoEditingViewController::tableDidReloadEntries(const foundation::Notification& note) {
    auto type = TagValueTable::reloadType(note);
    // Held, not copied: selecting rows applies a request, which rebuilds the table's content.
    const auto content = valueTable()->sharedContent();
    if (type && type->kind() == TagValueTable::ReloadType::Kind::rows && type->rowIndexes()) {
        reloadTableRows(*type->rowIndexes());
        updateTableMenu();
        reloadComponents();
        return;
    }
    if (type && type->kind() == TagValueTable::ReloadType::Kind::selection) {
        quillet::selectOnlyRows(*valueTableView, content->selectedRows);
        updateTableMenu();
        reloadComponents();
        return;
    }
    reloadJumpMenu();
    // Must come before the rows are selected: the indexes in the content refer to the new entries,
    // and the view has to know those first.
    valueTableView->reloadData();
    // Scrolled to the top both before the selection and after the insets change: a reload that shows
    // other rows starts at the first one, and new insets move the content again.
    scrollTableToTopIfNeeded();
    quillet::selectOnlyRows(*valueTableView, content->selectedRows);
    updateTableInsets();
    scrollTableToTopIfNeeded();
    updateTableMenu();
    reloadComponents();
}

// Refreshes cells in place, without reloadData, so the view keeps its other rows as they are.
void PhotoEditingViewController::reloadTableRows(const foundation::IndexSet& rows) {
    const auto& content = valueTable()->currentContent();
    for (auto row : rows) {
        int index = static_cast<int>(row);
        // The false asks for an existing row view without creating one. A row that has none is
        // skipped, as viewFor fills its cell from the current content when it comes into view.
        if (!valueTableView->rowViewAt(index, false)) continue;
        auto cell =
            foundation::dynamicCast<ContentItemTableCellView>(valueTableView->viewAt(0, index, false));
        auto* entry = content.entry(row);
        if (cell && entry && entry->isRow()) cell->setObjectValue(entry->rowValue()->content);
    }
    // Covers the skipped rows too, since their new content can change their height and so the
    // position of the rows below.
    valueTableView->noteHeightOfRowsWithIndexesChanged(rows);
}

// The insets go on the table's enclosing scroll view and the scroll to the top on the scroll view outlet;
// both are kept, as they may be different views in an interface file.
void PhotoEditingViewController::updateTableInsets() {
    auto scrollView = valueTableView->enclosingScrollView();
    if (!scrollView) return;
    scrollView->setAutomaticallyAdjustsContentInsets(false);
    scrollView->setContentInsets(graphics::EdgeInsets{0, 4, 0, 4});
    auto clipView = scrollView->contentView();
    if (!clipView) return;
    const auto content = valueTable()->sharedContent();
    const auto& entries = content->entries;
    // With a value row first, the top inset is 6; with a heading first, or no entries, it is -4,
    // which pulls the content up. The clip view's left and right insets are kept as they were.
    bool startsWithValueRow = !entries.empty() && entries.front().isRow();
    auto insets = clipView->contentInsets();
    clipView->setAutomaticallyAdjustsContentInsets(false);
    insets.top = startsWithValueRow ? 6.0 : -4.0;
    insets.bottom = 6.0;
    clipView->setContentInsets(insets);
}

// Moves the content only if it is already near the top, so a user who has scrolled down keeps the
// place. With a top inset of 20, an offset of 5 becomes -20, while an offset of 25 stays.
void PhotoEditingViewController::scrollTableToTopIfNeeded() {
    auto clipView = scrollTableView->contentView();
    if (!clipView) return;
    double topInset = scrollTableView->contentInsets().top;
    auto origin = clipView->bounds().origin;
    if (std::fabs(origin.y) < topInset) clipView->setBoundsOrigin(graphics::Point{origin.x, -topInset});
}

// Updating makes the menu check its items again, so the copy commands follow the new selection and
// entries.
void PhotoEditingViewController::updateTableMenu() {
    if (auto menu = valueTableView->menu()) {
        menu->update();
        menu->setDelegate(selfRef());
    }
}

void PhotoEditingViewController::reloadJumpMenu() {
    auto& popUp = *jumpPopUpButton;
    popUp.removeAllItems();
    popUp.setBordered(false);
    // The items are enabled by hand below, because automatic validation would ask the action
    // table, where jumpToSection: is always off.
    popUp.setAutoenablesItems(false);

    const auto content = valueTable()->sharedContent();
    // The first item is the button's title, not a target, and tells the user whether a filter is
    // on. It takes index 0, so the headings start at 1, which jumpToSection relies on.
    auto key = content->request.filter.isEmpty() ? "EditionTagListJumpToSectionTitle"
                                                 : "EditionTagListFilterEnabledTitle";
    graphics::TextAttributes attributes;
    attributes.font = quillet::systemFont(graphics::ControlSize::small);
    popUp.addItem("");
    popUp.lastItem()->setAttributedTitle(quillet::format(attributes, localized(key)));

    auto self = selfRef();
    // Headings are added in the order of the entries. jumpToSection finds a heading by counting,
    // so nothing else may be put between them.
    for (const auto& entry : content->entries) {
        if (!entry.isSection()) continue;
        popUp.addItem(*entry.sectionTitle());
        auto item = popUp.lastItem();
        item->setTarget(self);
        item->setAction("jumpToSection:");
        item->setEnabled(true);
    }
}

void PhotoEditingViewController::jumpToSection(const Ref<foundation::Object>& sender) {
    auto item = foundation::dynamicCast<appkit::MenuItem>(sender);
    auto menu = item ? item->menu() : nullptr;
    if (!menu) return;
    // The item's index is the number of its heading. With headings at rows 0 and 3, the second one
    // has index 2: the count reaches 2 at row 3, and that row is scrolled to. If no heading has
    // that number, the target stays the last row, or -1 for an empty table.
    long k = menu->indexOf(item);
    const auto content = valueTable()->sharedContent();
    const auto& entries = content->entries;
    int target = entries.empty() ? -1 : static_cast<int>(entries.size()) - 1;
    long headers = 0;
    for (std::size_t row = 0; row < entries.size(); ++row) {
        if (entries[row].isSection() && ++headers == k) {
            target = static_cast<int>(row);
            break;
        }
    }
    quillet::scrollTopRow(*valueTableView, target, true);
}

void PhotoEditingViewController::focusContent() {
    if (auto window = view()->window()) window->makeFirstResponder(valueTableView.get());
}

void PhotoEditingViewController::scrollToContent() {
    // The table's selected row is the last one clicked; the user looks for the first of the selection.
    if (auto first = valueTableView->selectedRowIndexes().first())
        quillet::centreRow(*valueTableView, static_cast<int>(*first), true);
}

} // namespace velloran
