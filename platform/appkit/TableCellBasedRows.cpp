/*
 * Draws and edits a cell-based table's rows by moving one cell per column from row to row. draw()
 * walks the visible part of the dirty rows, paints the selection under them and has each shown
 * column's cell filled and drawn before the next row needs it. edit() records the one edited
 * position, and commit() or abort() ends it, with only commit() writing to the data source.
 */
#include <appkit/TableCellBasedRows.h>

#include "TableView_p.h"

#include <appkit/StylePainter.h>
#include <appkit/TableCell.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>

#include <graphics/GraphicsContext.h>

namespace appkit {

Ref<TableCell> TableCellBasedRows::preparedCell(int column, int row) {
    if (!tableRows::inRange(column, m_table.numberOfColumns()) ||
        !tableRows::inRange(row, m_table.numberOfRows()))
        return nullptr;
    const auto& tableColumn = m_table.tableColumns()[column];
    // The column keeps one cell for its rows, so what is returned holds this row only until the
    // next call for that column.
    auto cell = tableColumn->dataCell();
    std::any value;
    if (auto* dataSource = m_table.dataSourceFor({}))
        value = dataSource->objectValueFor(m_table, tableColumn, row);
    cell->setObjectValue(std::move(value));
    if (auto* delegate = m_table.delegateFor({})) delegate->willDisplayCell(m_table, cell, tableColumn, row);
    return cell;
}

void TableCellBasedRows::draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) {
    const bool emphasized = m_table.isEmphasized();
    auto rows = m_table.rowsInRect(dirtyRect.intersection(m_table.visibleRect()));
    for (std::size_t row = rows.location; row < rows.end(); ++row) {
        const int index = static_cast<int>(row);
        const bool selected = m_table.isRowSelected(index);
        if (selected) StylePainter::paintRowSelection(context, m_table.rectOfRow(index), emphasized);
        for (int column = 0; column < m_table.numberOfColumns(); ++column) {
            if (m_table.tableColumns()[column]->isHidden()) continue;
            auto cell = m_table.preparedCell(column, index);
            if (!cell) continue;
            // Set after preparing, since the cell still carries the style of the row drawn before
            // it.
            cell->setBackgroundStyle(selected && emphasized ? BackgroundStyle::emphasized
                                                            : BackgroundStyle::normal);
            cell->drawWithFrame(context, m_table.frameOfCell(column, index));
        }
    }
}

bool TableCellBasedRows::edit(int column, int row) {
    if (!tableRows::inRange(column, m_table.numberOfColumns()) ||
        !tableRows::inRange(row, m_table.numberOfRows()))
        return false;
    const auto& tableColumn = m_table.tableColumns()[column];
    if (!tableColumn->isEditable()) return false;
    if (auto* delegate = m_table.delegateFor({});
        delegate && !delegate->shouldEdit(m_table, tableColumn, row))
        return false;
    // An edit still open is dropped unsaved, and only after the checks above, so a refused edit
    // leaves it running.
    abort();
    if (!m_table.isRowSelected(row))
        m_table.selectRowIndexes(foundation::IndexSet(static_cast<std::size_t>(row)), false);
    m_editedRow = row;
    m_editedColumn = column;
    return true;
}

void TableCellBasedRows::commit(std::any value) {
    const int row = m_editedRow;
    const int column = m_editedColumn;
    // Row and column are copied first because abort() sets both to -1. With no edit open they are
    // -1 already, and the range check returns.
    abort();
    if (!tableRows::inRange(row, m_table.numberOfRows()) ||
        !tableRows::inRange(column, m_table.numberOfColumns()))
        return;
    if (auto* dataSource = m_table.dataSourceFor({}))
        dataSource->setObjectValue(m_table, value, m_table.tableColumns()[column], row);
    m_table.reloadData(foundation::IndexSet(static_cast<std::size_t>(row)),
                       foundation::IndexSet(static_cast<std::size_t>(column)));
}

} // namespace appkit
