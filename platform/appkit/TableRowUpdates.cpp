#include <appkit/TableRowUpdates.h>

#include "TableView_p.h"

#include <foundation/Fatal.h>

#include <string>

namespace appkit {

int TableRowUpdates::afterRemove(int index, int row) {
    if (index == row) return -1;
    return index > row ? index - 1 : index;
}

int TableRowUpdates::afterMove(int index, int from, int to) {
    if (index == from) return to;
    if (from < to && index > from && index <= to) return index - 1;
    if (to < from && index >= to && index < from) return index + 1;
    return index;
}

void TableRowUpdates::checkInsert(std::size_t row, int count) {
    if (row > static_cast<std::size_t>(count))
        foundation::fatal("TableView: cannot insert row " + std::to_string(row) + " into a table of " +
                          std::to_string(count) + " rows");
}

void TableRowUpdates::checkRemove(const foundation::IndexSet& rows, int count) {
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

bool TableRowUpdates::end() {
    if (m_depth == 0) foundation::fatal("TableView: endUpdates without beginUpdates");
    return --m_depth == 0;
}

} // namespace appkit
