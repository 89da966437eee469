#pragma once

#include <appkit/Forward.h>

#include <graphics/Forward.h>

#include <any>

namespace appkit {

class TableCell;
class TableView;

// The rows of a cell-based table, which have no views: the table draws each visible row itself, its
// selection and then each column's one cell, prepared with the row's value from the data source and
// shown to the delegate first; and one cell at a time is edited in place, when its column and the
// delegate allow, its new value going to the data source.
class TableCellBasedRows {
public:
    explicit TableCellBasedRows(TableView& table) : m_table(table) {}

    // Null outside the table's columns and rows.
    Ref<TableCell> preparedCell(int column, int row);
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect);

    bool edit(int column, int row);
    void commit(std::any value);
    void abort() { m_editedRow = m_editedColumn = -1; }
    int editedRow() const { return m_editedRow; }
    int editedColumn() const { return m_editedColumn; }

private:
    TableView& m_table;
    int m_editedRow{-1};
    int m_editedColumn{-1};
};

} // namespace appkit
