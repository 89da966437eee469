/*
 * Turns the rows in view into row views filled with cells and takes them back into a reuse queue
 * when they leave. tile() drives this: it recycles rows out of view, lays out those that stay and
 * adds the missing ones through makeRowView(). The map of live row views is keyed by row index, so
 * it has to be remapped when indexes change. Filling a row view comes before laying it out,
 * because layout() reads the group flag and the cell list that fill() sets.
 */
#include <appkit/TableRowViews.h>

#include <appkit/TableCellView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableRowLayout.h>
#include <appkit/TableRowView.h>
#include <appkit/TableView.h>

#include <algorithm>

namespace appkit {

Ref<View> TableRowViews::makeView(const std::string& identifier, const Ref<foundation::Object>& owner) {
    if (identifier.empty()) return nullptr;
    if (auto view = m_reuseQueue.dequeue(identifier)) {
        // A reused view gets its reset call before anyone sees it. Views of other types have no
        // such hook here and are only made visible again.
        if (auto cell = foundation::dynamicCast<TableCellView>(view))
            cell->prepareForReuse();
        else if (auto rowView = foundation::dynamicCast<TableRowView>(view))
            rowView->prepareForReuse();
        view->setHidden(false);
        return view;
    }
    auto view = m_reuseQueue.make(identifier, owner);
    // Recycling hands the queue just the view, so the view must carry the identifier it will later
    // be asked for by. One the factory has set is kept.
    if (view && view->identifier().empty()) view->setIdentifier(identifier);
    return view;
}

void TableRowViews::registerFactory(const std::string& identifier, ViewFactory factory) {
    m_reuseQueue.registerFactory(identifier, std::move(factory));
}

std::vector<std::string> TableRowViews::identifiers() const {
    return m_reuseQueue.identifiers();
}

Ref<TableRowView> TableRowViews::find(int row) const {
    auto it = m_views.find(row);
    return it == m_views.end() ? nullptr : it->second;
}

Ref<TableRowView> TableRowViews::add(int row) {
    auto rowView = makeRowView(row);
    // Recorded before the delegate is told, so that find() already returns the view during that
    // call.
    m_views[row] = rowView;
    if (auto* delegate = m_table.delegateFor({})) delegate->didAddRowView(m_table, rowView, row);
    return rowView;
}

Ref<TableRowView> TableRowViews::makeRowView(int row) {
    Ref<TableRowView> rowView;
    // The delegate's own row view comes first, then a queued or factory-made one, and a plain one
    // last.
    if (auto* delegate = m_table.delegateFor({})) rowView = delegate->rowViewForRow(m_table, row);
    if (!rowView) {
        rowView =
            foundation::dynamicCast<TableRowView>(makeView(TableView::defaultRowViewIdentifier, nullptr));
        // Also reached when the identifier yielded a view of another type, as the cast then gives
        // null.
        if (!rowView) {
            rowView = foundation::make<TableRowView>();
            rowView->setIdentifier(TableView::defaultRowViewIdentifier);
        }
    }
    // The order matters: layout() picks group or column placement by the flag set in fill(), and
    // places the cells recorded there.
    fill(rowView, row);
    m_table.addSubview(rowView);
    layout(rowView, row);
    return rowView;
}

// A null column asks for the single cell of a group row. The data source's value is set only when
// there is one and the cell can take it; otherwise the view stays as the delegate returned it.
Ref<View> TableRowViews::makeCellView(const Ref<TableColumn>& column, int row) {
    Ref<View> view;
    if (auto* delegate = m_table.delegateFor({})) view = delegate->viewFor(m_table, column, row);
    if (!view) return nullptr;
    if (auto* dataSource = m_table.dataSourceFor({})) {
        auto value = dataSource->objectValueFor(m_table, column, row);
        if (value.has_value()) {
            if (auto cell = foundation::dynamicCast<TableCellView>(view))
                cell->setObjectValue(std::move(value));
        }
    }
    return view;
}

void TableRowViews::fill(const Ref<TableRowView>& rowView, int row) {
    auto* delegate = m_table.delegateFor({});
    bool group = delegate && delegate->isGroupRow(m_table, row);
    rowView->setGroupRowStyle(group);
    std::vector<Ref<View>> cells;
    if (group) {
        cells.push_back(makeCellView(nullptr, row));
    } else {
        // A hidden column still takes an entry, a null one, so that list positions equal the
        // table's column indexes. With the second of three columns hidden, the third column's cell
        // is still found at 2.
        for (const auto& column : m_table.tableColumns())
            cells.push_back(column->isHidden() ? nullptr : makeCellView(column, row));
    }
    for (const auto& cell : cells) {
        if (cell) rowView->addSubview(cell);
    }
    // This styles the cells by the state the row view has at this moment; the two setters below
    // restyle them if the new row's state differs.
    rowView->setColumnViews({}, std::move(cells));
    rowView->setSelected(m_table.isRowSelected(row));
    rowView->setEmphasized(m_table.isEmphasized());
}

void TableRowViews::layout(const Ref<TableRowView>& rowView, int row) {
    rowView->setFrame(m_table.rectOfRow(row));
    double height = m_table.rowLayoutFor({}).height(static_cast<std::size_t>(row));
    if (rowView->isGroupRowStyle()) {
        if (auto cell = rowView->viewAtColumn(0)) cell->setFrame({0, 0, rowView->bounds().width(), height});
        m_table.rowViewDidLayout({}, rowView, row);
        return;
    }
    const auto& columns = m_table.tableColumns();
    const double spacing = m_table.intercellSpacing().width;
    for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
        if (auto cell = rowView->viewAtColumn(static_cast<std::size_t>(column))) {
            // Capping the indentation at the column's width keeps the cell's width from going
            // negative: an indentation of 60 in a column 40 wide leaves 0. With a column at x 100,
            // 80 wide, a spacing of 4 and an indentation of 16, the cell starts at 118 and is 64
            // wide.
            double indent = std::min(m_table.indentationFor({}, column, row), columns[column]->width());
            cell->setFrame({m_table.columnXFor({}, column) + spacing / 2 + indent, 0,
                            columns[column]->width() - indent, height});
        }
    }
    m_table.rowViewDidLayout({}, rowView, row);
}

void TableRowViews::reloadCells(const Ref<TableRowView>& rowView, int row,
                                const foundation::IndexSet& columns) {
    const auto& tableColumns = m_table.tableColumns();
    for (std::size_t column : columns) {
        // Stopping at the first column out of range relies on the set giving its indexes in
        // ascending order.
        if (column >= tableColumns.size()) break;
        // The old cell goes back to the queue first, so that the delegate may get it again.
        recycleCell(rowView->viewAtColumn(column));
        // The entry is emptied before the delegate is asked, so the row no longer refers to a view
        // that now waits in the queue.
        rowView->setColumnView({}, column, nullptr);
        auto cell = tableColumns[column]->isHidden() ? nullptr : makeCellView(tableColumns[column], row);
        if (cell) rowView->addSubview(cell);
        rowView->setColumnView({}, column, cell);
    }
    layout(rowView, row);
}

void TableRowViews::recycleCell(const Ref<View>& view) {
    if (!view) return;
    view->removeFromSuperview();
    m_reuseQueue.enqueue(view);
}

void TableRowViews::recycle(int row) {
    auto it = m_views.find(row);
    if (it == m_views.end()) return;
    // This reference keeps the row view alive after its map entry is erased.
    auto rowView = it->second;
    m_views.erase(it);
    // The delegate is told while the row view still has its cells, but find() no longer returns it
    // for this row.
    if (auto* delegate = m_table.delegateFor({})) delegate->didRemoveRowView(m_table, rowView, row);
    for (const auto& cell : rowView->takeColumnViews({}))
        recycleCell(cell);
    rowView->setSelected(false);
    // fill() sets the selection and emphasis for the next row but not the drop mark, which would
    // otherwise carry over to that row.
    rowView->setTargetForDropOperation(false);
    rowView->removeFromSuperview();
    m_reuseQueue.enqueue(rowView);
}

void TableRowViews::recycleAll() {
    // recycle() erases the entry, so the first one is looked up afresh each time.
    while (!m_views.empty())
        recycle(m_views.begin()->first);
    m_tiled = false;
}

void TableRowViews::remap(const std::function<int(int)>& newRow) {
    // A second map is needed because a view's new index may still belong to a view not yet moved.
    // New indexes must be distinct, or one view replaces another, and -1 would be stored like any
    // other key, so a removed row's view has to be recycled beforehand. Frames stay as they are
    // until the next layout.
    std::map<int, Ref<TableRowView>> moved;
    for (auto& [row, view] : m_views)
        moved[newRow(row)] = std::move(view);
    m_views = std::move(moved);
}

void TableRowViews::updateStates(const foundation::IndexSet& selection, bool emphasized) {
    for (const auto& [row, view] : m_views) {
        view->setSelected(selection.contains(static_cast<std::size_t>(row)));
        view->setEmphasized(emphasized);
    }
}

void TableRowViews::tile(const graphics::Rect& visible, const TableRowLayout& rowLayout) {
    m_tiledRect = visible;
    m_tiled = true;
    if (m_table.isCellBased()) {
        recycleAll();
        // recycleAll() has just cleared the flag; without setting it again, isTiledFor() would
        // keep answering false for a cell-based table.
        m_tiled = true;
        return;
    }
    // An empty visible rectangle gives an empty range, so that every row view is recycled and none
    // is made.
    auto rows = visible.isEmpty() ? foundation::Range{} : rowLayout.rows(visible.minY(), visible.maxY());
    // Collected first, since recycle() erases from the map being walked here.
    std::vector<int> gone;
    for (const auto& [row, view] : m_views) {
        if (!rows.contains(static_cast<std::size_t>(row))) gone.push_back(row);
    }
    // Rows scrolled out go first, so that the rows scrolled in can reuse their cells.
    for (int row : gone)
        recycle(row);
    // Rows that stay are placed again too, as heights or column widths may have changed since the
    // last tiling.
    for (auto& [row, view] : m_views)
        layout(view, row);
    // The range's end is not part of it: from 3 to 6, rows 3, 4 and 5 get views unless they have
    // one.
    for (std::size_t row = rows.location; row < rows.end(); ++row) {
        int index = static_cast<int>(row);
        if (m_views.count(index)) continue;
        add(index);
    }
}

} // namespace appkit
