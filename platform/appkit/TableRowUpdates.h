#pragma once

#include <foundation/IndexSet.h>

#include <cstddef>
#include <cstdint>

namespace appkit {

// The arithmetic of a table's row indexes as rows come and go: where an index goes when a row is
// inserted, removed or moved, the checks that a change names rows the table has, the batch between
// beginUpdates and endUpdates, and a generation that grows with every change of the indexes (so that a
// drag begun before one knows that its rows are gone). A change that names other rows than the table
// has, or a batch after which the data source holds another number of rows than the changes say, stops
// the program: the table would show other rows than its source holds.
class TableRowUpdates {
public:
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

    void begin() { ++m_depth; }
    // True when the outermost batch ends.
    bool end();
    bool isBatching() const { return m_depth > 0; }

    std::uint64_t generation() const { return m_generation; }
    void indexesDidChange() { ++m_generation; }

private:
    int m_depth{0};
    std::uint64_t m_generation{0};
};

} // namespace appkit
