#pragma once

#include <appkit/TableRowLayout.h>

#include <foundation/IndexSet.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace appkit {

class TableView;

// A table's rows as its data source changes them: how many there are, their heights (asked of the
// delegate) and places, and what a reload, an insertion, a removal or a move does to the table's parts
// (the row views, the selection, the clicked row), by the arithmetic of row indexes below. Changes between
// begin() and end() are checked together at the end: the data source's row count must then match what the
// changes say, and a change that names other rows than the table has stops the program, as either would
// have the table show other rows than its source holds. A generation grows with every change of the
// indexes, so that a drag begun before one knows that its rows are gone.
//
// A reload asks no heights: they are asked when the rows are first laid out or hit, so that a table never
// tiled for a window (one whose rows are printed as text) measures none of its rows.
class TableRowUpdates {
public:
    explicit TableRowUpdates(TableView& table) : m_table(table) {}

    // Where the row at `index` goes when a row is inserted at `row`, removed from it (-1 for the removed
    // row itself) or moved from `from` to `to`; -1 (no row) stays -1.
    static int afterInsert(int index, int row) { return index >= row ? index + 1 : index; }
    static int afterRemove(int index, int row);
    static int afterMove(int index, int from, int to);
    // Checks of one row inserted into a table of `count` rows, of rows removed from it, and of a move.
    static void checkInsert(std::size_t row, int count);
    static void checkRemove(const foundation::IndexSet& rows, int count);
    static void checkMove(int from, int to, int count);
    // At the end of the outermost batch: the data source's count against the table's.
    static void checkCount(int sourceCount, int tableCount);

    int count() const { return static_cast<int>(m_layout.count()); }
    // With the heights a reload left unasked asked first.
    const TableRowLayout& layout() const;
    bool heightsUnasked() const { return m_heightsUnasked; }
    void setSpacing(double spacing) { m_layout.setSpacing(spacing); }
    std::uint64_t generation() const { return m_generation; }

    // The table's own changes, as TableView's of the same names describe them.
    void reload(const std::function<foundation::IndexSet(int count)>& selectionAfter);
    void noteNumberOfRowsChanged();
    void noteHeightsChanged(const foundation::IndexSet& rows);
    // Every row's height asked again (the columns' widths changed).
    void askHeightsAgain();
    void insert(const foundation::IndexSet& rows);
    void remove(const foundation::IndexSet& rows);
    void move(int from, int to);
    void begin() { ++m_depth; }
    void end();
    bool isBatching() const { return m_depth > 0; }

private:
    double askHeight(int row) const;
    int sourceCount() const;

    TableView& m_table;
    mutable TableRowLayout m_layout;
    mutable bool m_heightsUnasked{false};
    int m_depth{0};
    std::uint64_t m_generation{0};
};

} // namespace appkit
