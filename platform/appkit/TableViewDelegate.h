#pragma once

#include <appkit/Forward.h>

#include <foundation/Notification.h>

namespace appkit {

class TableCell;
class TableColumn;
class TableRowView;
class TableView;

// What a table asks of, and tells, its delegate. Any object can be the delegate; the table calls these
// when it also derives from this class. The defaults give plain rows of the table's row height that
// can all be selected and edited.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;

    // View-based tables: the cell of a column for a row (no column for a group row spanning the table).
    virtual Ref<View> viewFor(TableView& table, const Ref<TableColumn>& column, int row) { return nullptr; }
    // Null gives a plain row view.
    virtual Ref<TableRowView> rowViewForRow(TableView& table, int row) { return nullptr; }
    virtual void didAddRowView(TableView& table, const Ref<TableRowView>& rowView, int row) {}
    virtual void didRemoveRowView(TableView& table, const Ref<TableRowView>& rowView, int row) {}
    // The row's height without the spacing between rows; the table's row height by default.
    virtual double heightOfRow(TableView& table, int row);
    virtual bool isGroupRow(TableView& table, int row) { return false; }

    // Selection by the user (clicks and keys); code that selects rows is not asked.
    virtual bool selectionShouldChange(TableView& table) { return true; }
    virtual bool shouldSelectRow(TableView& table, int row) { return true; }
    // Every change of the selection, by the user or by code; the notification's object is the table.
    virtual void tableViewSelectionDidChange(const foundation::Notification& notification) {}

    // Cell-based tables.
    virtual void willDisplayCell(TableView& table, const Ref<TableCell>& cell, const Ref<TableColumn>& column,
                                 int row) {}
    virtual bool shouldEdit(TableView& table, const Ref<TableColumn>& column, int row) { return true; }
};

} // namespace appkit
