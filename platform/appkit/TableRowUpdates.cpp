/*
 * Keeps a table's row layout, row views, selection and clicked row in agreement while rows are
 * reloaded, inserted, removed or moved. Inserts, removals and moves end any editing, shift
 * everything that is held by row index in the same way, and then tile the table. Inserts and
 * removals run inside a begin and end pair that can nest, with tiling and the check against the
 * data source left to the outermost end. After a reload, heights are not asked for until the
 * layout is read.
 */
#include <appkit/TableRowUpdates.h>

#include "TableView_p.h"

#include <appkit/TableRowViews.h>
#include <appkit/TableView.h>

#include <foundation/Fatal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace appkit {

// MARK: The arithmetic of row indexes

int TableRowUpdates::afterRemove(int index, int row) {
    // -1 means the row itself is gone. Removing row 2 turns 1, 2, 3 into 1, -1, 2, so a click on
    // the removed row is forgotten and later ones shift up.
    if (index == row) return -1;
    return index > row ? index - 1 : index;
}

// The target is the row's index once the move is done, as in the layout's move. Moving 1 to 3
// sends 1 to 3, 2 to 1 and 3 to 2, while 0 and 4 stay; moving 3 to 1 shifts 1 and 2 down by one
// instead.
int TableRowUpdates::afterMove(int index, int from, int to) {
    if (index == from) return to;
    if (from < to && index > from && index <= to) return index - 1;
    if (to < from && index >= to && index < from) return index + 1;
    return index;
}

void TableRowUpdates::checkInsert(std::size_t row, int count) {
    // A row equal to the count is allowed: it appends.
    if (row > static_cast<std::size_t>(count))
        foundation::fatal("TableView: cannot insert row " + std::to_string(row) + " into a table of " +
                          std::to_string(count) + " rows");
}

void TableRowUpdates::checkRemove(const foundation::IndexSet& rows, int count) {
    // Cutting the set to the table's rows loses members only if some lie past the end: with 5
    // rows, 3 and 5 become just 3, and the counts differ.
    if (tableRows::limitedTo(rows, count).count() != rows.count())
        foundation::fatal("TableView: cannot remove rows past the end of a table of " +
                          std::to_string(count) + " rows");
}

void TableRowUpdates::checkMove(int from, int to, int count) {
    if (!tableRows::inRange(from, count) || !tableRows::inRange(to, count))
        foundation::fatal("TableView: cannot move row " + std::to_string(from) + " to " + std::to_string(to) +
                          " in a table of " + std::to_string(count) + " rows");
}

void TableRowUpdates::checkCount(int sourceCount, int tableCount) {
    if (sourceCount != tableCount)
        foundation::fatal("TableView: after the updates the data source has " + std::to_string(sourceCount) +
                          " rows but the table expected " + std::to_string(tableCount));
}

// MARK: Heights

const TableRowLayout& TableRowUpdates::layout() const {
    if (m_heightsUnasked) {
        // Cleared before the delegate is asked, so a delegate that reads the layout while giving a
        // height doesn't start the asking over again.
        m_heightsUnasked = false;
        // Asking is no change a reader of the layout can see: the rows only get the heights they have.
        std::vector<double> heights;
        heights.reserve(m_layout.count());
        for (std::size_t row = 0; row < m_layout.count(); ++row)
            heights.push_back(askHeight(static_cast<int>(row)));
        m_layout.reset(std::move(heights), m_layout.spacing());
    }
    return m_layout;
}

double TableRowUpdates::askHeight(int row) const {
    double height = m_table.rowHeight();
    if (auto* delegate = m_table.delegateFor({})) height = delegate->heightOfRow(m_table, row);
    // Tops are running sums, so a single NaN or infinite height would spoil the top of every row
    // below it; such heights count as 0, as do negative ones.
    if (!std::isfinite(height) || height < 0) return 0;
    return height;
}

void TableRowUpdates::noteHeightsChanged(const foundation::IndexSet& rows) {
    for (std::size_t row : rows) {
        // Indexes come in ascending order, so the first one past the end finishes the work. When
        // heights are still unasked there is nothing to refresh, since the next read of the layout
        // asks for them all.
        if (m_heightsUnasked || row >= m_layout.count()) break;
        m_layout.setHeight(row, askHeight(static_cast<int>(row)));
    }
}

void TableRowUpdates::askHeightsAgain() {
    // All heights are gathered before one reset, so the tops are summed once and not again for
    // each row.
    std::vector<double> heights;
    heights.reserve(m_layout.count());
    for (int row = 0; row < count(); ++row)
        heights.push_back(askHeight(row));
    m_layout.reset(std::move(heights), m_layout.spacing());
}

// MARK: Changes

int TableRowUpdates::sourceCount() const {
    auto* dataSource = m_table.dataSourceFor({});
    // A table without a data source has no rows, and a negative answer counts as none.
    return dataSource ? std::max(0, dataSource->numberOfRows(m_table)) : 0;
}

void TableRowUpdates::reload(const std::function<foundation::IndexSet(int count)>& selectionAfter) {
    m_table.abortEditing();
    m_table.rowViewsFor({}).recycleAll();
    ++m_generation;
    const int count = sourceCount();
    // Zeros hold the places so that the row count is right at once; the flag set next makes
    // layout() fetch the real heights before handing the layout out.
    m_layout.reset(std::vector<double>(static_cast<std::size_t>(count), 0.0),
                   m_table.intercellSpacing().height);
    m_heightsUnasked = true;
    if (m_table.clickedRow() >= count) m_table.setClickedRow({}, -1);
    m_table.selectionFor({}).reloaded(count, selectionAfter(count));
    m_table.tile();
    if (m_table.isCellBased()) m_table.setNeedsDisplay();
}

void TableRowUpdates::noteNumberOfRowsChanged() {
    const int count = sourceCount();
    if (count < this->count()) {
        // Works from the last row up, so taking one away never shifts a row still to be handled.
        // Only the end of the table is touched: the rows that stay keep their views and heights.
        for (int row = this->count() - 1; row >= count; --row) {
            m_table.rowViewsFor({}).recycle(row);
            m_layout.remove(static_cast<std::size_t>(row));
        }
    } else {
        for (int row = this->count(); row < count; ++row)
            m_layout.insert(static_cast<std::size_t>(row), {m_heightsUnasked ? 0.0 : askHeight(row)});
    }
    ++m_generation;
    auto& selection = m_table.selectionFor({});
    // Selected rows past the new end are dropped; the others keep their indexes.
    selection.set(tableRows::limitedTo(selection.rows(), count));
    m_table.tile();
}

void TableRowUpdates::insert(const foundation::IndexSet& rows) {
    if (rows.isEmpty()) return;
    m_table.abortEditing();
    begin();
    // The indexes are those the new rows have afterwards, so they go in one by one in ascending
    // order. Inserting 1 and 3 into A B C gives A, new, B, new, C. Each is checked against the
    // count as it grows, so 3 and 4 are both valid for a table of 3 rows.
    for (std::size_t index : rows) {
        checkInsert(index, count());
        int row = static_cast<int>(index);
        m_table.rowViewsFor({}).remap([row](int old) { return afterInsert(old, row); });
        m_table.selectionFor({}).rowInserted(row);
        m_layout.insert(index, {0});
        m_table.setClickedRow({}, afterInsert(m_table.clickedRow(), row));
    }
    // Heights are asked once the new rows are in place, so that the delegate sees the final indexes.
    for (std::size_t index : rows) {
        if (m_heightsUnasked) break;
        m_layout.setHeight(index, askHeight(static_cast<int>(index)));
    }
    ++m_generation;
    end();
}

void TableRowUpdates::remove(const foundation::IndexSet& rows) {
    checkRemove(rows, count());
    if (rows.isEmpty()) return;
    m_table.abortEditing();
    begin();
    auto& selection = m_table.selectionFor({});
    const auto before = selection.count();
    auto indexes = rows.indexes();
    // Highest first, so the indexes still to be removed go on meaning the rows the caller named:
    // for 1 and 3, removing 1 first would turn the old row 3 into row 2.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
        int row = static_cast<int>(*it);
        auto& rowViews = m_table.rowViewsFor({});
        // The view is recycled while it can still be found under its old index; the remap then
        // shifts the rest.
        rowViews.recycle(row);
        rowViews.remap([row](int old) { return afterRemove(old, row); });
        selection.rowRemoved(row);
        m_layout.remove(*it);
        m_table.setClickedRow({}, afterRemove(m_table.clickedRow(), row));
    }
    ++m_generation;
    end();
    // The selection changed only when a selected row went away; shifted indexes still mean the same rows.
    if (selection.count() != before) m_table.selectionDidChangeFor({});
}

void TableRowUpdates::move(int from, int to) {
    // Checked before the shortcut below, so an index outside the table is fatal even when both are
    // the same.
    checkMove(from, to, count());
    if (from == to) return;
    m_table.abortEditing();
    m_table.rowViewsFor({}).remap([from, to](int old) { return afterMove(old, from, to); });
    m_table.selectionFor({}).rowMoved(from, to);
    m_table.setClickedRow({}, afterMove(m_table.clickedRow(), from, to));
    m_layout.move(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
    ++m_generation;
    m_table.rowStatesDidChange({});
    m_table.tile();
}

void TableRowUpdates::end() {
    if (m_depth == 0) foundation::fatal("TableView: endUpdates without beginUpdates");
    // An inner end only lowers the depth. An insert inside a caller's own batch goes from 2 to 1
    // and returns here, leaving the check and tiling to the caller's end.
    if (--m_depth > 0) return;
    // By the time the outermost batch ends, the data source must already hold the changed rows:
    // after 2 inserts into 5 rows it has to answer 7. Without a data source there is nothing to
    // compare.
    if (auto* dataSource = m_table.dataSourceFor({})) checkCount(dataSource->numberOfRows(m_table), count());
    m_table.rowStatesDidChange({});
    m_table.tile();
}

} // namespace appkit
