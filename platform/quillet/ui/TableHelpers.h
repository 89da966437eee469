#pragma once

#include <appkit/Forward.h>

#include <foundation/IndexSet.h>

// Selection and scrolling conveniences for tables and outlines. Rows out of range are ignored.
namespace quillet {

// Replaces the selection (never extends it).
void selectOnlyRows(appkit::TableView& table, const foundation::IndexSet& rows);
// A negative row clears the selection.
void selectOnlyRow(appkit::TableView& table, int row);

// Brings the first selected row into view; nothing without a selection.
void scrollToFirstSelectedRow(appkit::TableView& table);
// Scrolls the enclosing scroll view so that the row is the first one shown.
void scrollTopRow(appkit::TableView& table, int row, bool animated);
// Scrolls the enclosing scroll view so that the row is in the middle of what is shown.
void centreRow(appkit::TableView& table, int row, bool animated);

// Asks the delegate again for the height of every row.
void resizeRowHeights(appkit::TableView& table);
// Asks again for the cells of the first column of every row, keeping heights and selection.
void reloadFirstColumnData(appkit::TableView& table);
// The same for the first and the last column.
void reloadFirstAndLastColumnData(appkit::TableView& table);

// Moves the rows so that they stand, in their order, before the row that was at `row` (the row count:
// at the end), as a list model moves its items. False, and nothing moved, when an index is out of range.
bool moveRows(appkit::TableView& table, const foundation::IndexSet& rows, int row);

} // namespace quillet
