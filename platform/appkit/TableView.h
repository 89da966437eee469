#pragma once

#include <appkit/Control.h>
#include <appkit/DraggingInfo.h>
#include <appkit/TableCellBasedRows.h>
#include <appkit/TableColumnLayout.h>
#include <appkit/TableRowLayout.h>
#include <appkit/TableRowUpdates.h>
#include <appkit/TableSelection.h>
#include <appkit/TableViewDataSource.h>
#include <appkit/TableViewDelegate.h>
#include <appkit/TableViewport.h>

#include <foundation/IndexSet.h>
#include <foundation/Range.h>
#include <foundation/SortDescriptor.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace appkit {

class DraggingSession;
class TableCell;
class TableColumn;
class TableColumnLayout;
class TableDragAndDrop;
class TableHeaderView;
class TableRowView;
class TableRowViews;

// Row animations with the platform's values; without a display they only say what was asked.
enum class TableViewAnimation : unsigned {
    none = 0,
    fade = 1,
    gap = 2,
    slideUp = 0x10,
    slideDown = 0x20,
    slideLeft = 0x30,
    slideRight = 0x40,
};

// A list of rows in columns, fed by a data source and a delegate (both weak). In view-based mode
// (the default) each visible row is a TableRowView holding one cell view per column, asked of the
// delegate; only the rows that the enclosing clip view shows exist, and the cells of rows scrolled out
// wait in a reuse queue keyed by identifier until makeView() hands them out again (TableRowViews). In
// cell-based mode the columns' cells show the data source's values and there are no row views
// (TableCellBasedRows). The rows' heights and places are a TableRowLayout, the columns' a
// TableColumnLayout; how the table follows the clip view that shows it is its TableViewport, and its
// drags and drops are a TableDragAndDrop. The table itself wires these parts together.
//
// Heights come from the delegate at reload and when told that they changed. The selection is a
// TableSelection, changed by clicks and arrow keys (asking the delegate) or by code (not asking); every
// change of it reaches the delegate and the selection-did-change notification. After a reload the
// selection loses the rows that no longer exist. Inserting, removing and moving rows keeps the views,
// heights and selection on their rows (TableRowUpdates).
//
// A table has a header view with the column titles unless told otherwise; the enclosing scroll view
// shows it above the rows. A click on the header of a column that carries a sort descriptor prototype
// puts that column's ordering first in the sort descriptors (reversed when it was first already), and
// the data source hears of it to put its rows in that order.
class TableView : public Control, public DraggingDestination, public DraggingSource {
    VL_OBJECT(TableView, Control)
public:
    using ViewFactory = std::function<Ref<View>(const Ref<foundation::Object>& owner)>;

    static inline const std::string selectionDidChangeNotification{
        "NSTableViewSelectionDidChangeNotification"};
    static inline const std::string defaultRowViewIdentifier{"NSTableViewRowViewKey"};

    static void registerProperties(PropertyTable& table);
    static void registerOutlets(OutletTable& table);

    // Data source and delegate: any object, used when it derives from the matching interface.
    Ref<foundation::Object> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const Ref<foundation::Object>& dataSource);
    Ref<foundation::Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<foundation::Object>& delegate);

    // Columns
    const std::vector<Ref<TableColumn>>& tableColumns() const { return m_columnLayout->columns(); }
    void addTableColumn(const Ref<TableColumn>& column);
    void removeTableColumn(const Ref<TableColumn>& column);
    void setTableColumns(const std::vector<Ref<TableColumn>>& columns);
    void moveColumn(int from, int to);
    int numberOfColumns() const { return m_columnLayout->count(); }
    // -1 when no column has the identifier.
    int column(const std::string& identifier) const { return m_columnLayout->index(identifier); }
    Ref<TableColumn> tableColumn(const std::string& identifier) const;
    // Widens or narrows the columns so that together they fill the visible width.
    void sizeToFit();
    void sizeLastColumnToFit();
    // How the columns follow a change of the width the table shows (its clip view's): uniform unless
    // the interface file says otherwise. A change of the columns' widths has the rows' heights measured
    // again at the next layout, once however many changes came before it, with the first visible row
    // kept where it was.
    TableViewColumnAutoresizingStyle columnAutoresizingStyle() const { return m_columnAutoresizingStyle; }
    void setColumnAutoresizingStyle(TableViewColumnAutoresizingStyle style) {
        m_columnAutoresizingStyle = style;
    }
    bool allowsColumnReordering() const { return m_allowsColumnReordering; }
    void setAllowsColumnReordering(bool flag) { m_allowsColumnReordering = flag; }
    bool allowsColumnResizing() const { return m_columnLayout->allowsResizing(); }
    void setAllowsColumnResizing(bool flag) { m_columnLayout->setAllowsResizing(flag); }

    // Header and sorting
    const Ref<TableHeaderView>& headerView() const { return m_headerView; }
    // Null for a table without a header; the enclosing scroll view lays itself out again.
    void setHeaderView(const Ref<TableHeaderView>& headerView);
    const std::vector<foundation::SortDescriptor>& sortDescriptors() const { return m_sortDescriptors; }
    // The data source hears of every real change, whoever makes it.
    void setSortDescriptors(std::vector<foundation::SortDescriptor> descriptors);
    // The shown column whose prototype has the key of the first sort descriptor; -1 when none.
    int sortedColumn() const { return m_columnLayout->sortedColumn(m_sortDescriptors); }

    // Cell views
    // A used view with the identifier (after its prepareForReuse()) or a fresh one from the prototype
    // of that identifier; null when there is neither.
    Ref<View> makeView(const std::string& identifier, const Ref<foundation::Object>& owner);
    // Interface files register their cell and row view prototypes here; code may register factories.
    void registerPrototype(const Ref<Prototype>& prototype);
    void registerViewFactory(const std::string& identifier, ViewFactory factory);
    std::vector<std::string> registeredIdentifiers() const;
    Ref<View> viewAt(int column, int row, bool makeIfNecessary);
    Ref<TableRowView> rowViewAt(int row, bool makeIfNecessary);
    // The rows that have a view now, ascending.
    std::vector<int> rowsWithViews();
    bool isCellBased() const { return m_cellBased; }
    void setCellBased(bool cellBased);
    // Cell-based: the column's cell with the row's value, after the delegate's willDisplayCell.
    Ref<TableCell> preparedCell(int column, int row) { return m_cellRows.preparedCell(column, row); }

    // Content
    int numberOfRows() const { return m_updates.count(); }
    virtual void reloadData();
    // Asks again for the cells of those rows and columns that have views, keeping heights.
    void reloadData(const foundation::IndexSet& rowIndexes, const foundation::IndexSet& columnIndexes);
    void noteHeightOfRowsWithIndexesChanged(const foundation::IndexSet& rowIndexes);
    virtual void noteNumberOfRowsChanged() { m_updates.noteNumberOfRowsChanged(); }
    // The data source has already changed; these keep the views, heights and selection in step.
    void insertRows(const foundation::IndexSet& indexes, TableViewAnimation = TableViewAnimation::none) {
        m_updates.insert(indexes);
    }
    void removeRows(const foundation::IndexSet& indexes, TableViewAnimation = TableViewAnimation::none) {
        m_updates.remove(indexes);
    }
    void moveRow(int from, int to) { m_updates.move(from, to); }
    // Changes between these are checked together at the end: the data source's row count must then
    // match what the changes say, or the program stops (the table would show other rows than the
    // source holds).
    void beginUpdates() { m_updates.begin(); }
    void endUpdates() { m_updates.end(); }
    // Grows with every change of the rows' indexes (reload, insert, remove, move).
    std::uint64_t contentGeneration() const { return m_updates.generation(); }

    // Geometry, in the table's flipped coordinates
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    graphics::Size intercellSpacing() const { return m_intercellSpacing; }
    void setIntercellSpacing(graphics::Size spacing);
    graphics::Rect rectOfRow(int row) const;
    // Makes the row views of the visible rows when the rows or the visible rectangle changed since the
    // last time, as a display pass does before drawing.
    void tileIfNeeded();
    graphics::Rect rectOfColumn(int column) const;
    graphics::Rect frameOfCell(int column, int row) const;
    // -1 when the point is on no row (or column).
    int rowAt(graphics::Point point) const;
    int columnAt(graphics::Point point) const;
    foundation::Range rowsInRect(const graphics::Rect& rect) const;
    foundation::Range visibleRows() const;
    void scrollRowToVisible(int row) { m_viewport.scrollRowToVisible(row); }

    // Selection
    const foundation::IndexSet& selectedRowIndexes() const { return m_selection.rows(); }
    // The last selected row, -1 when none.
    int selectedRow() const { return m_selection.last(); }
    int numberOfSelectedRows() const { return static_cast<int>(m_selection.count()); }
    bool isRowSelected(int row) const { return m_selection.contains(row); }
    // Code's selection: the delegate is not asked; rows past the end are left out.
    void selectRowIndexes(const foundation::IndexSet& indexes, bool byExtendingSelection) {
        m_selection.select(indexes, byExtendingSelection);
    }
    void deselectRow(int row) { m_selection.deselect(row); }
    void deselectAll(const Ref<foundation::Object>& = nullptr) { m_selection.deselectAll(); }
    void selectAll(const Ref<foundation::Object>& = nullptr) { m_selection.selectAll(); }
    bool allowsMultipleSelection() const { return m_selection.allowsMultiple(); }
    void setAllowsMultipleSelection(bool flag) { m_selection.setAllowsMultiple(flag); }
    bool allowsEmptySelection() const { return m_selection.allowsEmpty(); }
    void setAllowsEmptySelection(bool flag) { m_selection.setAllowsEmpty(flag); }
    // The row and column of the click (or right click) being handled; -1 when none.
    int clickedRow() const { return m_clickedRow; }
    int clickedColumn() const { return m_clickedColumn; }
    // True when the table is the first responder of the key window: selected rows then look active.
    bool isEmphasized() const;

    // The user's keys: one selectable row up or down.
    void moveUp(const Ref<foundation::Object>& sender);
    void moveDown(const Ref<foundation::Object>& sender);
    // Shift with the arrows, the page keys, Home and End. Where several rows may be selected, the
    // selection runs from its anchor to the row the key reaches, over the rows the delegate lets the user
    // select; where one may, the arrows move it and the others scroll.
    void moveUpAndModifySelection(const Ref<foundation::Object>& sender);
    void moveDownAndModifySelection(const Ref<foundation::Object>& sender);
    void pageUpAndModifySelection(const Ref<foundation::Object>& sender);
    void pageDownAndModifySelection(const Ref<foundation::Object>& sender);
    void moveToBeginningOfDocumentAndModifySelection(const Ref<foundation::Object>& sender);
    void moveToEndOfDocumentAndModifySelection(const Ref<foundation::Object>& sender);

    // Clicks go to the target: the action on a click, the double action on a double click.
    foundation::Selector doubleAction() const { return m_doubleAction; }
    void setDoubleAction(foundation::Selector action) { m_doubleAction = action; }

    // Cell-based editing in place: asks the column and the delegate; the edit ends with the new value
    // going to the data source.
    bool editColumn(int column, int row) { return m_cellRows.edit(column, row); }
    void commitEditing(std::any value) { m_cellRows.commit(std::move(value)); }
    void abortEditing() { m_cellRows.abort(); }
    int editedRow() const { return m_cellRows.editedRow(); }
    int editedColumn() const { return m_cellRows.editedColumn(); }

    // Drag source: writes the rows through the data source on the drag pasteboard and starts a
    // session; null when there is nothing to drag.
    Ref<DraggingSession> beginDraggingRows(const foundation::IndexSet& rows);
    void setDraggingSourceOperationMask(DragOperationMask mask, bool forLocal);
    DragOperationMask sourceOperationMask(bool withinApplication) const override;
    void draggingEnded(DraggingInfo& info, DragOperation operation) override;
    // The destination's end of a drag keeps its own meaning beside the source's.
    using DraggingDestination::draggingEnded;

    // Drop destination. The drop row and operation come from the location (the middle of a row drops
    // on it, its top or bottom quarter above it or the next row, below the last row above the end).
    DragOperation draggingEntered(DraggingInfo& info) override;
    DragOperation draggingUpdated(DraggingInfo& info) override;
    void draggingExited(DraggingInfo& info) override;
    bool performDragOperation(DraggingInfo& info) override;
    void concludeDragOperation(DraggingInfo& info) override;
    // Within validateDrop: where the drop will go instead of the proposed place.
    void setDropRow(int row, TableViewDropOperation operation);
    int dropRow() const;
    TableViewDropOperation dropOperation() const;
    // The window point a drag must be at to drop at the row with the operation.
    graphics::Point dropLocationInWindow(int row, TableViewDropOperation operation) const;
    std::pair<int, TableViewDropOperation> dropTarget(graphics::Point pointInTable) const;

    // Responder and view
    bool acceptsFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // A press on a column's right edge and a drag resize the column, within its limits; the resize
    // cursor shows there. A press on a row and a drag of a few points drag the selected rows (or the
    // pressed one, when it is not selected) as beginDraggingRows does, over the view under the pointer,
    // and drop them where the button is let go. A plain press on one of several selected rows selects
    // only it when the button is let go without a drag, so that the selection can be dragged.
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    void keyDown(const Event& event) override;
    Ref<Menu> menuForEvent(const Event& event) override;
    std::optional<Cursor> cursorAt(graphics::Point point) const override;
    // The column whose right edge is under the point (within a few points), when it can change width;
    // -1 elsewhere.
    int columnEdgeAt(graphics::Point point) const;
    // The same for a point at that x above the rows, as in the header.
    int columnEdgeAtX(double x) const { return m_columnLayout->edgeAt(x); }

    // What the header's clicks and drags do to the table.
    class HeaderKey {
        friend class TableHeaderView;
        HeaderKey() = default;
    };
    void clickColumnHeader(HeaderKey, int column);
    // False when no column's edge is at x.
    bool beginColumnResize(HeaderKey, double x);
    void continueColumnResize(HeaderKey, double x);
    bool isFlipped() const override { return true; }
    void layout() override;
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;
    // Lays out the rows again and makes the views of the visible rows.
    void tile();

    // What the table's parts ask of it: its row views as they are made and laid out, its drag and drop.
    class PartKey {
        friend class TableRowViews;
        friend class TableCellBasedRows;
        friend class TableDragAndDrop;
        friend class TableRowUpdates;
        friend class TableViewport;
        PartKey() = default;
    };
    TableViewDelegate* delegateFor(PartKey) const { return tableDelegate(); }
    TableViewDataSource* dataSourceFor(PartKey) const { return tableDataSource(); }
    double indentationFor(PartKey, int column, int row) const { return indentation(column, row); }
    double columnXFor(PartKey, int column) const { return m_columnLayout->x(column); }
    const TableRowLayout& rowLayoutFor(PartKey) const { return rowLayout(); }
    TableRowViews& rowViewsFor(PartKey) { return *m_rowViews; }
    TableSelection& selectionFor(PartKey) { return m_selection; }
    TableColumnLayout& columnLayoutFor(PartKey) { return *m_columnLayout; }
    TableRowUpdates& rowsFor(PartKey) { return m_updates; }
    void clipViewDidScroll(PartKey) { ensureTiled(); }
    void setClickedRow(PartKey, int row) { m_clickedRow = row; }
    void rowStatesDidChange(PartKey) { updateRowStates(); }
    void selectionDidChangeFor(PartKey) { selectionDidChange(); }
    void rowViewDidLayout(PartKey, const Ref<TableRowView>& rowView, int row) {
        didLayoutRowView(rowView, row);
    }

    ~TableView() override;

protected:
    TableView();
    explicit TableView(const graphics::Rect& frame);
    static void registerActions(foundation::ActionTable& table);
    void didInit() override;
    void viewDidMoveToSuperview() override;
    void viewDidMoveToWindow() override;
    void deinit() override;

    // What the table asks; an outline answers these itself and turns rows into items.
    virtual TableViewDataSource* tableDataSource() const;
    virtual TableViewDelegate* tableDelegate() const;
    // Notifies the delegate and the notification centre of a changed selection.
    virtual void selectionDidChange();
    // How far the cell of the column is moved right in the row (an outline's indentation).
    virtual double indentation(int column, int row) const { return 0; }
    // After the table has placed a row view's cells: what a subclass adds to the row goes here.
    virtual void didLayoutRowView(const Ref<TableRowView>& rowView, int row) {}
    // reloadData() with the selection that the rows should have afterwards, given their new count.
    void reloadRows(const std::function<foundation::IndexSet(int count)>& selectionAfter) {
        m_updates.reload(selectionAfter);
    }

private:
    TableSelection::Table selectionTable();
    // Whether the delegate lets a person's click or key change the selection.
    bool selectionMayChange();
    void selectFromClick(int row, const Event& event);
    void stepSelection(int step);
    void extendSelection(int reach, int step);
    // Where one row only may be selected, the page keys, Home and End with Shift scroll instead.
    bool scrollsInstead(const char* command);
    bool userMaySelect(int row);
    // The rows' layout, with the heights a reload left unasked asked first.
    const TableRowLayout& rowLayout() const { return m_updates.layout(); }
    void ensureTiled();
    void updateRowStates();
    void updateRowStatesSoon();
    void sendClickAction(int clickCount);
    // Recycles the row views and tiles again after the columns changed, and shows them in the header.
    void columnsChanged();
    void columnsDidChange();
    // The columns follow the width shown since the last time, by the autoresizing style.
    void followShownWidth();
    void measureRowHeightsAgain();
    void resizeTo(double x);

    Weak<foundation::Object> m_dataSource;
    Weak<foundation::Object> m_delegate;
    std::unique_ptr<TableColumnLayout> m_columnLayout;
    bool m_allowsColumnReordering{true};
    TableViewColumnAutoresizingStyle m_columnAutoresizingStyle{TableViewColumnAutoresizingStyle::uniform};
    bool m_rowHeightsStale{false};
    bool m_cellBased{false};
    Ref<TableHeaderView> m_headerView;
    std::vector<foundation::SortDescriptor> m_sortDescriptors;

    bool m_tileAwaitsWindow{false};
    double m_rowHeight{17};
    graphics::Size m_intercellSpacing{3, 2};
    TableRowUpdates m_updates;
    bool m_tiling{false};

    std::unique_ptr<TableRowViews> m_rowViews;
    TableViewport m_viewport{*this};

    TableSelection m_selection;
    int m_clickedRow{-1};
    int m_clickedColumn{-1};
    foundation::Selector m_doubleAction;

    TableCellBasedRows m_cellRows{*this};

    std::unique_ptr<TableDragAndDrop> m_dragAndDrop;
};

} // namespace appkit
