/*
 * Joins the parts of a table (column layout, row updates, row views, viewport, selection, drag and
 * drop) and fixes the order in which they act. A call or event mostly goes to one part; what is
 * added here are the steps around it: recycling row views, tiling, informing the header, asking
 * the delegate. Row views are laid out in tile(), which gives way to a missing window, an open
 * batch of updates and a tiling already under way. Clicks and keys ask the delegate before they
 * touch the selection, and the selection reports back through the callbacks made in
 * selectionTable().
 */
#include <appkit/TableView.h>

#include "TableView_p.h"

#include <appkit/Application.h>
#include <appkit/ClipView.h>
#include <appkit/DraggingSession.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/Menu.h>
#include <appkit/OutletTable.h>
#include <appkit/PropertyTable.h>
#include <appkit/ScrollView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableColumnLayout.h>
#include <appkit/TableDragAndDrop.h>
#include <appkit/TableHeaderView.h>
#include <appkit/TableRowView.h>
#include <appkit/TableRowViews.h>
#include <appkit/Window.h>

#include <foundation/Fatal.h>
#include <foundation/NotificationCenter.h>
#include <foundation/RunLoop.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace appkit {

// The height for a delegate that does not override this: the same for each row, so the row index
// is not used.
double TableViewDelegate::heightOfRow(TableView& table, int) {
    return table.rowHeight();
}

using tableRows::inRange;
using tableRows::limitedTo;

// The parts receive the table while members declared after them do not exist yet. Their
// constructors may keep the reference but must not use those members through it. The order is that
// of the declarations in the class, not of this list.
TableView::TableView()
    : m_columnLayout(std::make_unique<TableColumnLayout>()), m_updates(*this),
      m_rowViews(std::make_unique<TableRowViews>(*this)), m_selection(selectionTable()),
      m_dragAndDrop(std::make_unique<TableDragAndDrop>(*this)) {}

TableView::TableView(const graphics::Rect& frame)
    : Control(frame), m_columnLayout(std::make_unique<TableColumnLayout>()), m_updates(*this),
      m_rowViews(std::make_unique<TableRowViews>(*this)), m_selection(selectionTable()),
      m_dragAndDrop(std::make_unique<TableDragAndDrop>(*this)) {}

// Defined here because the header only declares the row view and drag and drop classes, and a
// unique_ptr needs the complete type to delete what it holds.
TableView::~TableView() = default;

// MARK: What interface files set, and the actions

void TableView::registerProperties(PropertyTable& table) {
    table.add("rowHeight", &TableView::setRowHeight);
    table.add("intercellSpacing", &TableView::setIntercellSpacing);
    table.add("allowsMultipleSelection", &TableView::setAllowsMultipleSelection);
    table.add("allowsEmptySelection", &TableView::setAllowsEmptySelection);
    table.add("allowsColumnReordering", &TableView::setAllowsColumnReordering);
    table.add("allowsColumnResizing", &TableView::setAllowsColumnResizing);
    table.add("columnAutoresizingStyle", &TableView::setColumnAutoresizingStyle);
    table.add("cellBased", &TableView::setCellBased);
    table.add("doubleAction", &TableView::setDoubleAction);
    table.add("tableColumns", ValueKind::objects,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  // The list replaces the columns the table had; it does not add to them.
                  static_cast<TableView&>(object).setTableColumns(
                      context.buildListAs<TableColumn>(value, "tableColumns"));
              });
    // null: a table without a header; else the header view's description.
    table.add("headerView", ValueKind::any,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  auto& tableView = static_cast<TableView&>(object);
                  if (value.is_null())
                      tableView.setHeaderView(nullptr);
                  else if (value.is_object())
                      tableView.setHeaderView(context.buildAs<TableHeaderView>(value, "headerView"));
                  else
                      context.fail("headerView must be null or a TableHeaderView");
              });
    table.add("prototypes", ValueKind::objects,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  if (!value.is_array()) context.fail("prototypes must be a list of objects");
                  for (const auto& description : value)
                      static_cast<TableView&>(object).registerPrototype(context.makePrototype(description));
              });
}

void TableView::registerOutlets(OutletTable& table) {
    table.addSetter<TableView>(
        "dataSource", [](TableView& view, const Ref<foundation::Object>& d) { view.setDataSource(d); });
    table.addSetter<TableView>(
        "delegate", [](TableView& view, const Ref<foundation::Object>& d) { view.setDelegate(d); });
}

// Commands are found by selector name, colon included. The page, Home and End keys have entries
// here only in their selection-extending forms.
void TableView::registerActions(foundation::ActionTable& table) {
    table.add("moveUp:", &TableView::moveUp);
    table.add("moveDown:", &TableView::moveDown);
    table.add("moveUpAndModifySelection:", &TableView::moveUpAndModifySelection);
    table.add("moveDownAndModifySelection:", &TableView::moveDownAndModifySelection);
    table.add("pageUpAndModifySelection:", &TableView::pageUpAndModifySelection);
    table.add("pageDownAndModifySelection:", &TableView::pageDownAndModifySelection);
    table.add("moveToBeginningOfDocumentAndModifySelection:",
              &TableView::moveToBeginningOfDocumentAndModifySelection);
    table.add("moveToEndOfDocumentAndModifySelection:", &TableView::moveToEndOfDocumentAndModifySelection);
    table.add("selectAll:", &TableView::selectAll);
    table.add("deselectAll:", &TableView::deselectAll);
}

// The default header goes through setHeaderView(), which hands it a reference to this table. A
// table that wants none calls setHeaderView(nullptr) afterwards.
void TableView::didInit() {
    Control::didInit();
    setHeaderView(foundation::make<TableHeaderView>());
}

// MARK: Data source and delegate

void TableView::setDataSource(const Ref<foundation::Object>& dataSource) {
    // Setting the source neither reloads nor tiles; that is left to the caller.
    m_dataSource = dataSource;
}

void TableView::setDelegate(const Ref<foundation::Object>& delegate) {
    m_delegate = delegate;
}

TableViewDataSource* TableView::tableDataSource() const {
    // Null when the object is gone or does not derive from the interface. The locked reference
    // ends with this statement, so the pointer does not keep the object alive: use it at once and
    // do not store it.
    return dynamic_cast<TableViewDataSource*>(m_dataSource.lock().get());
}

TableViewDelegate* TableView::tableDelegate() const {
    return dynamic_cast<TableViewDelegate*>(m_delegate.lock().get());
}

// MARK: Columns

void TableView::addTableColumn(const Ref<TableColumn>& column) {
    if (!column) return;
    column->setTableView({}, selfRef<TableView>());
    m_columnLayout->add(column);
    columnsChanged();
}

void TableView::removeTableColumn(const Ref<TableColumn>& column) {
    // A column that is not in this table is left alone; without the check, the steps below would
    // cut its link to the table it does belong to.
    if (std::find(tableColumns().begin(), tableColumns().end(), column) == tableColumns().end()) return;
    // Row views hold their cells by column index, so they are recycled while the old order of
    // columns still stands.
    m_rowViews->recycleAll();
    column->setTableView({}, nullptr);
    m_columnLayout->remove(column);
    tileIfNeeded();
    columnsDidChange();
}

void TableView::setTableColumns(const std::vector<Ref<TableColumn>>& columns) {
    m_rowViews->recycleAll();
    // New columns fill the table afresh.
    m_columnLayout->forgetFollowedWidth();
    // The old columns lose their link while the list can still reach them. A column that is also
    // in the new list gets its link back in addTableColumn().
    for (const auto& old : tableColumns())
        old->setTableView({}, nullptr);
    m_columnLayout->clear();
    for (const auto& column : columns)
        addTableColumn(column);
}

void TableView::moveColumn(int from, int to) {
    int count = numberOfColumns();
    // Both are indexes of existing columns: with 3 columns, a move to 3 is refused and the last
    // place is 2.
    if (!inRange(from, count) || !inRange(to, count) || from == to) return;
    m_rowViews->recycleAll();
    m_columnLayout->move(from, to);
    tileIfNeeded();
    columnsDidChange();
}

Ref<TableColumn> TableView::tableColumn(const std::string& identifier) const {
    int index = column(identifier);
    return index < 0 ? nullptr : tableColumns()[index];
}

void TableView::sizeToFit() {
    // Row views are recycled only when the layout answers that something changed;
    // sizeLastColumnToFit() below recycles them on each call.
    if (m_columnLayout->sizeToFit(visibleRect().width())) columnsChanged();
}

void TableView::sizeLastColumnToFit() {
    m_columnLayout->sizeLastColumnToFit(visibleRect().width());
    columnsChanged();
}

// For changes the layout has already taken in. removeTableColumn() and moveColumn() spell out the
// same steps instead, because there the recycling comes before the change.
void TableView::columnsChanged() {
    m_rowViews->recycleAll();
    tileIfNeeded();
    columnsDidChange();
}

void TableView::columnsDidChange() {
    if (!m_headerView) return;
    // Copies the table's width, so the table's frame must be settled first. When the table grows
    // from 300 to 420 points, the header becomes 420 wide and keeps its height.
    if (m_headerView->frame().width() != frame().width())
        m_headerView->setFrameSize({frame().width(), m_headerView->frame().height()});
    m_headerView->columnsDidChange();
}

// MARK: Header and sorting

void TableView::setHeaderView(const Ref<TableHeaderView>& headerView) {
    if (headerView == m_headerView) return;
    if (m_headerView) m_headerView->setTableView({}, nullptr);
    m_headerView = headerView;
    if (m_headerView) {
        m_headerView->setTableView({}, selfRef<TableView>());
        columnsDidChange();
    }
    // Outside the branch above, so that taking the header away also makes the scroll view lay
    // itself out again.
    if (auto scrollView = enclosingScrollView()) scrollView->tile();
}

void TableView::setSortDescriptors(std::vector<foundation::SortDescriptor> descriptors) {
    if (descriptors == m_sortDescriptors) return;
    // The data source is given the old list, while sortDescriptors() already answers with the new
    // one. The equality check above also ends the exchange when the source sets the same
    // descriptors again from its callback.
    auto old = std::exchange(m_sortDescriptors, std::move(descriptors));
    if (m_headerView) m_headerView->setNeedsDisplay();
    if (auto* dataSource = tableDataSource()) dataSource->sortDescriptorsDidChange(*this, old);
}

void TableView::clickColumnHeader(HeaderKey, int column) {
    if (auto descriptors = m_columnLayout->sortedByClick(column, m_sortDescriptors))
        setSortDescriptors(std::move(*descriptors));
}

// x is in the table's coordinates, as in mouseDown(), which starts a resize through the same call.
bool TableView::beginColumnResize(HeaderKey, double x) {
    return m_columnLayout->beginResize(x);
}

void TableView::continueColumnResize(HeaderKey, double x) {
    resizeTo(x);
}

// MARK: Views and reuse

Ref<View> TableView::makeView(const std::string& identifier, const Ref<foundation::Object>& owner) {
    return m_rowViews->makeView(identifier, owner);
}

void TableView::registerPrototype(const Ref<Prototype>& prototype) {
    if (!prototype) return;
    // The table keeps the prototype; the factory holds it too, so a prototype lives as long as its table.
    registerViewFactory(prototype->identifier(), [prototype](const Ref<foundation::Object>& owner) {
        return foundation::dynamicCast<View>(prototype->instantiate(owner));
    });
}

void TableView::registerViewFactory(const std::string& identifier, ViewFactory factory) {
    // makeView() finds a factory by its identifier, so one registered without a name could not be
    // asked for.
    if (identifier.empty()) foundation::fatal("TableView: a cell prototype needs an identifier");
    m_rowViews->registerFactory(identifier, std::move(factory));
}

std::vector<std::string> TableView::registeredIdentifiers() const {
    return m_rowViews->identifiers();
}

Ref<TableRowView> TableView::rowViewAt(int row, bool makeIfNecessary) {
    // Outside a batch of updates this makes the views of the rows now in sight, so a visible row
    // can be found below even when makeIfNecessary is false.
    ensureTiled();
    if (auto rowView = m_rowViews->find(row)) return rowView;
    // Cell-based tables have no row views to make. Otherwise a view is made for any existing row,
    // in sight or not.
    if (!makeIfNecessary || m_cellBased || !inRange(row, numberOfRows())) return nullptr;
    return m_rowViews->add(row);
}

Ref<View> TableView::viewAt(int column, int row, bool makeIfNecessary) {
    // The column must be checked before the cast below, which would turn -1 into a huge index. The
    // row is checked in rowViewAt().
    if (!inRange(column, numberOfColumns())) return nullptr;
    auto rowView = rowViewAt(row, makeIfNecessary);
    return rowView ? rowView->viewAtColumn(static_cast<std::size_t>(column)) : nullptr;
}

std::vector<int> TableView::rowsWithViews() {
    ensureTiled();
    std::vector<int> rows;
    // Nothing is sorted here: the ascending order promised to callers is the order in which
    // views() is walked.
    for (const auto& [row, view] : m_rowViews->views())
        rows.push_back(row);
    return rows;
}

void TableView::setCellBased(bool cellBased) {
    if (m_cellBased == cellBased) return;
    // The row views go before the mode changes. Switching to view-based makes new ones in the
    // tiling below; switching to cell-based leaves none.
    m_rowViews->recycleAll();
    m_cellBased = cellBased;
    tileIfNeeded();
}

// MARK: Tiling

void TableView::followShownWidth() {
    if (!m_viewport.followShownWidth()) return;
    // The heights are only marked here. layout() measures them, so several width changes in a row
    // cost one measurement.
    m_rowHeightsStale = true;
    setNeedsLayout();
}

void TableView::measureRowHeightsAgain() {
    // Cleared before the measuring, so that a width change made while it runs marks the heights
    // stale again instead of being wiped out afterwards.
    m_rowHeightsStale = false;
    m_viewport.measureRowHeightsAgain();
}

void TableView::tile() {
    // Rows are laid out for a window to show them; moving into one tiles them if a tiling was asked for.
    if (!window()) {
        m_tileAwaitsWindow = true;
        return;
    }
    m_tileAwaitsWindow = false;
    // Between beginUpdates() and endUpdates() the data source and the rows counted here may
    // disagree, so no views are asked for.
    if (m_updates.isBatching()) return;
    // Resizing the frame or making views can call back into the table, for example through
    // clipViewDidScroll(). The flag turns such a nested tiling into nothing.
    if (m_tiling) return;
    m_tiling = true;
    // The order matters: the columns take the shown width, then the frame gets its size, then the
    // header copies the frame's width. The visible rectangle is read last, since a new frame size
    // can change it.
    followShownWidth();
    m_viewport.updateFrameSize();
    columnsDidChange();
    m_rowViews->tile(visibleRect(), rowLayout());
    m_tiling = false;
}

void TableView::tileIfNeeded() {
    // A table that was never tiled has no views to bring up to date; its first tiling comes from
    // layout() or ensureTiled(). The visible rectangle is not compared here, that is done in
    // ensureTiled().
    if (m_rowViews->hasBeenTiled()) tile();
}

void TableView::ensureTiled() {
    // Runs on scrolling and before row views are looked up. During a batch or a tiling the lookup
    // answers from the views as they stand.
    if (m_updates.isBatching() || m_tiling) return;
    if (!m_rowViews->isTiledFor(visibleRect())) tile();
}

void TableView::layout() {
    Control::layout();
    // The columns follow the width first, so that the rows are measured at it in the same pass.
    followShownWidth();
    // tile() places the rows by their heights, so stale ones are measured before it. Its own
    // followShownWidth() then normally finds the width already followed.
    if (m_rowHeightsStale) measureRowHeightsAgain();
    tile();
}

void TableView::viewDidMoveToSuperview() {
    Control::viewDidMoveToSuperview();
    m_viewport.tableDidMoveToSuperview();
    // The new superview may show another part of the table, so the earlier tiling no longer counts
    // and the next check tiles afresh.
    m_rowViews->forgetTiling();
}

void TableView::viewDidMoveToWindow() {
    Control::viewDidMoveToWindow();
    // Tiles only if tile() was called while there was no window; otherwise the rows wait for the
    // next layout or lookup.
    if (window() && m_tileAwaitsWindow) tile();
}

void TableView::deinit() {
    // Observing ends while the table is still whole, before the base class takes its part down.
    m_viewport.stopObserving();
    Control::deinit();
}

void TableView::draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) {
    Control::draw(context, dirtyRect);
    if (m_cellBased) m_cellRows.draw(context, dirtyRect);
}

// MARK: Content

void TableView::reloadData() {
    // The rule runs once the new count is known: with rows 2, 5 and 9 selected and 6 rows left, 2
    // and 5 stay selected. A subclass can give another rule through reloadRows().
    reloadRows([this](int count) { return limitedTo(m_selection.rows(), count); });
}

void TableView::reloadData(const foundation::IndexSet& rowIndexes,
                           const foundation::IndexSet& columnIndexes) {
    if (m_cellBased) {
        // The cells are prepared afresh for each drawing; the rows only need drawing again.
        setNeedsDisplay();
        return;
    }
    for (std::size_t row : rowIndexes) {
        // The indexes come in ascending order, so the first one past the end finishes the loop: of
        // 3, 12 and 15 in a table of 10 rows, only 3 is reloaded.
        if (row >= static_cast<std::size_t>(numberOfRows())) break;
        auto rowView = m_rowViews->find(static_cast<int>(row));
        // A row without a view has no cells to replace, and a group row is not filled column by
        // column.
        if (!rowView || rowView->isGroupRowStyle()) continue;
        m_rowViews->reloadCells(rowView, static_cast<int>(row), columnIndexes);
    }
}

void TableView::noteHeightOfRowsWithIndexesChanged(const foundation::IndexSet& rowIndexes) {
    // A row that changes height moves the rows below it, so the tiling after this covers the
    // visible part and not just the given rows.
    m_updates.noteHeightsChanged(rowIndexes);
    tile();
}

// MARK: Geometry

void TableView::setRowHeight(double height) {
    // A negative height counts as 0. This is also what the delegate's default heightOfRow()
    // answers.
    m_rowHeight = std::max(0.0, height);
}

void TableView::setIntercellSpacing(graphics::Size spacing) {
    m_intercellSpacing = spacing;
    m_updates.setSpacing(spacing.height);
    m_columnLayout->setSpacing(spacing.width);
    tileIfNeeded();
}

graphics::Rect TableView::rectOfRow(int row) const {
    if (!inRange(row, numberOfRows())) return graphics::Rect::zero();
    auto index = static_cast<std::size_t>(row);
    const auto& layout = rowLayout();
    return {0, layout.top(index), bounds().width(), layout.bandHeight(index)};
}

graphics::Rect TableView::rectOfColumn(int column) const {
    // The band reaches at least to the bottom of the bounds: rows 190 points high in a table 400
    // high give a band of 400.
    return m_columnLayout->band(column, std::max(rowLayout().totalHeight(), bounds().height()));
}

graphics::Rect TableView::frameOfCell(int column, int row) const {
    auto rowRect = rectOfRow(row);
    auto columnRect = rectOfColumn(column);
    // Must come before tableColumns()[column], which does no range check of its own. A row or
    // column without a rectangle therefore ends here.
    if (rowRect.isEmpty() || columnRect.isEmpty()) return graphics::Rect::zero();
    // Half the spacing lies on the left of the cell: at the default width of 3, a column starting
    // at 100 has its cell at 101.5. The cell takes the row's height(), whereas rectOfRow() gives
    // the whole bandHeight().
    return {columnRect.x() + m_intercellSpacing.width / 2, rowRect.y(), tableColumns()[column]->width(),
            rowLayout().height(static_cast<std::size_t>(row))};
}

int TableView::rowAt(graphics::Point point) const {
    // The right edge is outside. A table with no width yet still takes points from 0 up to 1, so
    // its rows can be found.
    if (point.x < 0 || point.x >= std::max(bounds().width(), 1.0)) return -1;
    auto row = rowLayout().row(point.y);
    return row ? static_cast<int>(*row) : -1;
}

int TableView::columnAt(graphics::Point point) const {
    if (point.y < 0) return -1;
    for (int column = 0; column < numberOfColumns(); ++column) {
        auto rect = rectOfColumn(column);
        // The right edge belongs to the next column: with bands 0 to 100 and 100 to 180, x = 100
        // is in the second. Columns with an empty band are passed over.
        if (!rect.isEmpty() && point.x >= rect.minX() && point.x < rect.maxX()) return column;
    }
    return -1;
}

foundation::Range TableView::rowsInRect(const graphics::Rect& rect) const {
    if (rect.isNull() || rect.isEmpty()) return {};
    return rowLayout().rows(rect.minY(), rect.maxY());
}

foundation::Range TableView::visibleRows() const {
    return rowsInRect(visibleRect());
}

// MARK: Selection

TableSelection::Table TableView::selectionTable() {
    // The callbacks hold a plain pointer to the table, so they must not outlive it; m_selection,
    // which receives them, is a member. They are made during construction and must not be called
    // before it ends.
    return {[this] { return numberOfRows(); }, [this](int row) { return userMaySelect(row); },
            [this] {
                // The rows show the new selection before anyone is told, so a delegate that looks
                // at the row views finds them up to date.
                updateRowStates();
                selectionDidChange();
            }};
}

void TableView::selectionDidChange() {
    foundation::Notification notification{selectionDidChangeNotification, selfRef(), {}};
    if (auto* delegate = tableDelegate()) delegate->tableViewSelectionDidChange(notification);
    foundation::NotificationCenter::defaultCenter().post(notification);
}

void TableView::updateRowStates() {
    // Cell-based rows are drawn by the table, so their selection is its own drawing.
    if (m_cellBased) setNeedsDisplay();
    // Also called when the focus moves: the selection is then the same, but its emphasis differs.
    m_rowViews->updateStates(m_selection.rows(), isEmphasized());
}

bool TableView::isEmphasized() const {
    auto owner = window();
    return owner && owner->isKeyWindow() && owner->firstResponder().get() == this;
}

bool TableView::userMaySelect(int row) {
    auto* delegate = tableDelegate();
    return !delegate || delegate->shouldSelectRow(*this, row);
}

// Asked before a click or key touches m_selection. A refusal ends the matter without asking
// userMaySelect() about single rows; without a delegate the answer is yes.
bool TableView::selectionMayChange() {
    auto* delegate = tableDelegate();
    return !delegate || delegate->selectionShouldChange(*this);
}

// The row is -1 for a click on no row, and is passed on as such.
void TableView::selectFromClick(int row, const Event& event) {
    if (!selectionMayChange()) return;
    m_selection.click(row, event.has(modifier::command), event.has(modifier::shift));
}

void TableView::stepSelection(int step) {
    if (numberOfRows() == 0 || !selectionMayChange()) return;
    if (int row = m_selection.step(step); row >= 0) scrollRowToVisible(row);
}

void TableView::extendSelection(int reach, int step) {
    if (numberOfRows() == 0 || !selectionMayChange()) return;
    // With no row to extend from, the key acts as a plain step and the reach is not used. When
    // lead(1) is -1, moveDownAndModifySelection() passes a reach of 0, and this line calls
    // stepSelection(1) instead.
    if (m_selection.lead(step) < 0) return stepSelection(step);
    if (int row = m_selection.extend(reach, step); row >= 0) scrollRowToVisible(row);
}

void TableView::moveUp(const Ref<foundation::Object>&) {
    stepSelection(-1);
}

void TableView::moveDown(const Ref<foundation::Object>&) {
    stepSelection(1);
}

void TableView::moveUpAndModifySelection(const Ref<foundation::Object>&) {
    if (!allowsMultipleSelection()) return stepSelection(-1);
    // The reach may lie outside the rows and goes to extend() as it is: from row 0 it is -1 here,
    // and from row 2 with a page of 9 rows pageUpAndModifySelection() passes -7.
    extendSelection(m_selection.lead(-1) - 1, -1);
}

void TableView::moveDownAndModifySelection(const Ref<foundation::Object>&) {
    if (!allowsMultipleSelection()) return stepSelection(1);
    extendSelection(m_selection.lead(1) + 1, 1);
}

bool TableView::scrollsInstead(const char* command) {
    if (allowsMultipleSelection()) return false;
    // The result is not looked at: true means that the selection stays as it is, whether or not a
    // responder took the command.
    tryToPerform(command, selfRef());
    return true;
}

namespace {

// Rows a page key moves past: those in sight, less the one that stays in sight.
int rowsInPage(const TableView& table) {
    // With 10 rows in sight a page is 9. The cast comes before the subtraction, so no visible rows
    // give -1, which the maximum raises to 1 and the key still moves.
    return std::max(1, static_cast<int>(table.visibleRows().length) - 1);
}

} // namespace

void TableView::pageUpAndModifySelection(const Ref<foundation::Object>&) {
    if (!scrollsInstead("scrollPageUp:")) extendSelection(m_selection.lead(-1) - rowsInPage(*this), -1);
}

void TableView::pageDownAndModifySelection(const Ref<foundation::Object>&) {
    if (!scrollsInstead("scrollPageDown:")) extendSelection(m_selection.lead(1) + rowsInPage(*this), 1);
}

void TableView::moveToBeginningOfDocumentAndModifySelection(const Ref<foundation::Object>&) {
    // The step points back into the table, since there is no row above the first: Home passes 1
    // and End -1, the opposite of the arrow and page keys in the same direction.
    if (!scrollsInstead("scrollToBeginningOfDocument:")) extendSelection(0, 1);
}

void TableView::moveToEndOfDocumentAndModifySelection(const Ref<foundation::Object>&) {
    // In a table of 20 rows the reach is 19. An empty table would give -1, but extendSelection()
    // returns before using it.
    if (!scrollsInstead("scrollToEndOfDocument:")) extendSelection(numberOfRows() - 1, -1);
}

// MARK: Events

bool TableView::becomeFirstResponder() {
    bool became = Control::becomeFirstResponder();
    updateRowStatesSoon();
    return became;
}

bool TableView::resignFirstResponder() {
    bool resigned = Control::resignFirstResponder();
    updateRowStatesSoon();
    return resigned;
}

void TableView::updateRowStatesSoon() {
    // The window records its new first responder after the focus moved.
    Weak<TableView> weak = weakSelf<TableView>();
    foundation::RunLoop::main().async([weak] {
        // The table may be gone when the block runs; the weak reference lets it go in the
        // meantime.
        if (auto table = weak.lock()) table->updateRowStates();
    });
}

int TableView::columnEdgeAt(graphics::Point point) const {
    // The same height as the bands of rectOfColumn(), so an edge can also be taken hold of below
    // the last row.
    if (point.y < 0 || point.y > std::max(rowLayout().totalHeight(), bounds().height())) return -1;
    return columnEdgeAtX(point.x);
}

void TableView::resizeTo(double x) {
    if (!m_columnLayout->resizeTo(x)) return;
    // The tiling below shows the new widths at once with the heights known so far; layout()
    // measures the heights later. Row views are not recycled, as the number and order of columns
    // stay the same.
    m_rowHeightsStale = true;
    setNeedsLayout();
    tile();
    setNeedsDisplay();
}

std::optional<Cursor> TableView::cursorAt(graphics::Point point) const {
    if (columnEdgeAt(point) >= 0) return Cursor::resizeLeftRight;
    return std::nullopt;
}

void TableView::mouseDragged(const Event& event) {
    // A press on a column edge has priority for the whole drag, so that it does not also drag
    // rows.
    if (m_columnLayout->isResizing()) {
        resizeTo(convertPointFrom(event.locationInWindow, nullptr).x);
        return;
    }
    if (m_dragAndDrop->mouseDragged(event)) return;
    Control::mouseDragged(event);
}

void TableView::mouseUp(const Event& event) {
    // When this takes the event, as at the end of a drag, neither the postponed selection nor the
    // base class sees it.
    if (m_dragAndDrop->mouseUp(event)) return;
    // The row was noted at the press, and rows may have gone since, so its range is checked again.
    // The click count is 1 because mouseDown() postpones only single clicks.
    if (int row = m_dragAndDrop->takeRowToSelectOnMouseUp(); inRange(row, numberOfRows())) {
        selectFromClick(row, event);
        sendClickAction(1);
    }
    Control::mouseUp(event);
}

void TableView::mouseDown(const Event& event) {
    if (!isEnabled()) return;
    auto point = convertPointFrom(event.locationInWindow, nullptr);
    // mouseUp() does not end a resize, so the next press does; otherwise mouseDragged() would go
    // on resizing the old column.
    m_columnLayout->endResize();
    // Forgets the row of the last press first: if this press turns into a column resize, the
    // return below leaves no row ready to be dragged.
    m_dragAndDrop->press(-1, event.locationInWindow);
    if (columnEdgeAt(point) >= 0 && m_columnLayout->beginResize(point.x)) return;
    m_clickedRow = rowAt(point);
    m_clickedColumn = m_clickedRow >= 0 ? columnAt(point) : -1;
    m_dragAndDrop->press(m_clickedRow, event.locationInWindow);
    if (auto owner = window(); owner && owner->firstResponder().get() != this) {
        owner->makeFirstResponder(selfRef<Responder>());
        // The window has its new first responder by now, so the rows can look active at once
        // instead of after the postponed update.
        updateRowStates();
    }
    const bool plain = !event.has(modifier::command) && !event.has(modifier::shift);
    if (event.clickCount <= 1 && plain && isRowSelected(m_clickedRow) && m_selection.count() > 1) {
        // The click is known when the button goes up without a drag; its action goes with it.
        m_dragAndDrop->selectOnMouseUp(m_clickedRow);
        return;
    }
    // The second press of a double click leaves a selected row alone, so that with Command held it
    // does not undo what the first one selected.
    if (event.clickCount <= 1 || !isRowSelected(m_clickedRow)) selectFromClick(m_clickedRow, event);
    // Sent even when the click hit no row or the delegate refused the selection; clickedRow()
    // tells the target which row was meant.
    sendClickAction(event.clickCount);
}

void TableView::sendClickAction(int clickCount) {
    // A third click counts as a double click too. Without a double action, each further click
    // sends the ordinary action again.
    if (clickCount >= 2 && m_doubleAction) {
        sendAction(m_doubleAction, target());
        return;
    }
    if (action()) sendAction(action(), target());
}

void TableView::keyDown(const Event& event) {
    // Keys are turned into commands such as moveDown:, which come back through the names in
    // registerActions().
    interpretKeyEvents({event});
}

Ref<Menu> TableView::menuForEvent(const Event& event) {
    auto point = convertPointFrom(event.locationInWindow, nullptr);
    // Set before the base class is asked, so that whoever builds or validates the menu can read
    // the clicked row. The selection is not changed.
    m_clickedRow = rowAt(point);
    m_clickedColumn = m_clickedRow >= 0 ? columnAt(point) : -1;
    return Control::menuForEvent(event);
}

// MARK: Drag and drop

Ref<DraggingSession> TableView::beginDraggingRows(const foundation::IndexSet& rows) {
    return m_dragAndDrop->beginDraggingRows(rows);
}

void TableView::setDraggingSourceOperationMask(DragOperationMask mask, bool forLocal) {
    m_dragAndDrop->setSourceOperationMask(mask, forLocal);
}

DragOperationMask TableView::sourceOperationMask(bool withinApplication) const {
    return m_dragAndDrop->sourceOperationMask(withinApplication);
}

void TableView::draggingEnded(DraggingInfo& info, DragOperation operation) {
    // The source's end of a drag, told to the data source the rows came from. The destination's
    // end is in draggingExited() and concludeDragOperation().
    if (auto* dataSource = tableDataSource()) dataSource->draggingSessionEnded(*this, info, operation);
}

std::pair<int, TableViewDropOperation> TableView::dropTarget(graphics::Point point) const {
    return m_dragAndDrop->dropTarget(point);
}

graphics::Point TableView::dropLocationInWindow(int row, TableViewDropOperation operation) const {
    return m_dragAndDrop->dropLocationInWindow(row, operation);
}

void TableView::setDropRow(int row, TableViewDropOperation operation) {
    m_dragAndDrop->setDropRow(row, operation);
}

int TableView::dropRow() const {
    return m_dragAndDrop->dropRow();
}

TableViewDropOperation TableView::dropOperation() const {
    return m_dragAndDrop->dropOperation();
}

DragOperation TableView::draggingEntered(DraggingInfo& info) {
    // The drop place is worked out from the pointer's location, so entering needs no step of its
    // own.
    return draggingUpdated(info);
}

DragOperation TableView::draggingUpdated(DraggingInfo& info) {
    return m_dragAndDrop->draggingUpdated(info);
}

void TableView::draggingExited(DraggingInfo&) {
    m_dragAndDrop->draggingEnded();
}

bool TableView::performDragOperation(DraggingInfo& info) {
    return m_dragAndDrop->performDragOperation(info);
}

void TableView::concludeDragOperation(DraggingInfo&) {
    // The end after a drop; draggingExited() makes the same call when the pointer leaves without
    // one, so a new cleanup step belongs in the shared call.
    m_dragAndDrop->draggingEnded();
}

} // namespace appkit
