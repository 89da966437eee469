/*
 * Works out the selected rows after calls from code, clicks, keys and changes of the rows
 * themselves. The first three build a complete new set and hand it to set(), which compares,
 * stores and gives the notice; insertions, removals and moves rewrite the indexes directly,
 * without one. Where the anchor changes along with the selection, it is written before set(), so
 * the notice finds it up to date. The lead is the opposite: set() clears it, so extend() writes it
 * afterwards.
 */
#include <appkit/TableSelection.h>

#include "TableView_p.h"

#include <appkit/TableRowUpdates.h>

#include <algorithm>
#include <utility>

namespace appkit {

using tableRows::inRange;

int TableSelection::last() const {
    auto last = m_rows.last();
    return last ? static_cast<int>(*last) : -1;
}

bool TableSelection::set(foundation::IndexSet rows) {
    if (rows == m_rows) return false;
    m_lead = -1;
    m_rows = std::move(rows);
    if (m_table.selectionDidChange) m_table.selectionDidChange();
    return true;
}

void TableSelection::select(const foundation::IndexSet& rows, bool byExtending) {
    auto wanted = tableRows::limitedTo(rows, numberOfRows());
    // The lowest row wins where one only may be selected: {2, 5} becomes {2}.
    if (!m_allowsMultiple && wanted.count() > 1) wanted = foundation::IndexSet(*wanted.first());
    foundation::IndexSet selection = wanted;
    if (byExtending) {
        // With a single selection allowed, extending replaces the selected row, and an empty
        // request leaves it alone.
        selection = m_rows;
        if (m_allowsMultiple)
            selection.insert(wanted);
        else if (!wanted.isEmpty())
            selection = wanted;
    }
    if (selection == m_rows) return;
    // The anchor goes to the last row asked for, 5 for {2, 5}; an empty request does not move it.
    if (auto last = wanted.last()) m_anchor = static_cast<int>(*last);
    set(std::move(selection));
}

void TableSelection::deselect(int row) {
    if (!contains(row)) return;
    auto selection = m_rows;
    selection.remove(static_cast<std::size_t>(row));
    set(std::move(selection));
}

void TableSelection::deselectAll() {
    if (m_allowsEmpty) set({});
}

void TableSelection::selectAll() {
    const int count = numberOfRows();
    if (!m_allowsMultiple || count == 0) return;
    foundation::IndexSet all;
    for (int row = 0; row < count; ++row)
        if (userMaySelect(row)) all.insert(static_cast<std::size_t>(row));
    set(std::move(all));
}

void TableSelection::click(int row, bool command, bool shift) {
    if (row < 0) {
        if (m_allowsEmpty) set({});
        return;
    }
    auto index = static_cast<std::size_t>(row);
    // Tested before userMaySelect(), so a row that code selected can be taken out even if a person
    // could not pick it. The only selected row stays where an empty selection is not allowed.
    if (command && contains(row)) {
        if (m_rows.count() > 1 || m_allowsEmpty) {
            auto selection = m_rows;
            selection.remove(index);
            set(std::move(selection));
        }
        return;
    }
    if (!userMaySelect(row)) return;
    // Command is tested before Shift, so with both held the click adds just this row.
    if (m_allowsMultiple && command) {
        auto selection = m_rows;
        selection.insert(index);
        m_anchor = row;
        set(std::move(selection));
        return;
    }
    // The range is added to what is selected and the anchor stays. With the anchor at 4, a
    // Shift-click on 7 adds the selectable rows of 4 to 7, and one on 2 then adds those of 2 to 4.
    if (m_allowsMultiple && shift && m_anchor >= 0) {
        auto selection = m_rows;
        int step = row >= m_anchor ? 1 : -1;
        for (int r = m_anchor;; r += step) {
            if (r == row || userMaySelect(r)) selection.insert(static_cast<std::size_t>(r));
            if (r == row) break;
        }
        set(std::move(selection));
        return;
    }
    m_anchor = row;
    set(foundation::IndexSet(index));
}

int TableSelection::step(int step) {
    const int count = numberOfRows();
    int start;
    // With nothing selected the start lies just outside the table, so that the first step down
    // tries row 0 and the first step up row count - 1.
    if (m_rows.isEmpty())
        start = step > 0 ? -1 : count;
    else
        start = step > 0 ? static_cast<int>(*m_rows.last()) : static_cast<int>(*m_rows.first());
    for (int row = start + step; inRange(row, count); row += step) {
        if (!userMaySelect(row)) continue;
        m_anchor = row;
        set(foundation::IndexSet(static_cast<std::size_t>(row)));
        return row;
    }
    // No row was reached, yet the selection may still change: {3, 4, 5} stepped down at the end
    // becomes {5}, and the result is -1 all the same.
    if (m_rows.count() > 1) {
        m_anchor = start;
        set(foundation::IndexSet(static_cast<std::size_t>(start)));
    }
    return -1;
}

int TableSelection::lead(int step) const {
    if (contains(m_lead)) return m_lead;
    if (m_rows.isEmpty()) return -1;
    return step > 0 ? static_cast<int>(*m_rows.last()) : static_cast<int>(*m_rows.first());
}

int TableSelection::extend(int reach, int step) {
    const int count = numberOfRows();
    const int lead = this->lead(step);
    if (count == 0 || lead < 0) return -1;
    // The search stops at the lead, so it never offers the row the lead is already on.
    auto selectableFrom = [&](int from, int direction) {
        for (int r = from; inRange(r, count) && r != lead; r += direction)
            if (userMaySelect(r)) return r;
        return -1;
    };
    const int reached = std::clamp(reach, 0, count - 1);
    int row = selectableFrom(reached, step);
    // Failing that, it looks back towards the lead. With 10 rows, the lead at 5, a reach of 7 and
    // a step of 1, if 7 to 9 cannot be selected, row 6 is taken.
    if (row < 0) row = selectableFrom(reached, -step);
    if (row < 0) return -1;
    const int anchor = contains(m_anchor) ? m_anchor : lead;
    // Built anew from the anchor rather than added to, so the selection can shrink: with the
    // anchor at 3 and the lead going back from 6 to 5, row 6 drops out. The anchor itself stays in
    // without being asked about.
    foundation::IndexSet selection(static_cast<std::size_t>(anchor));
    for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r)
        if (r != anchor && userMaySelect(r)) selection.insert(static_cast<std::size_t>(r));
    m_anchor = anchor;
    set(std::move(selection));
    // Has to follow set(), which resets the lead when the rows change.
    m_lead = row;
    return row;
}

void TableSelection::reloaded(int count, const foundation::IndexSet& rows) {
    if (m_anchor >= count) m_anchor = -1;
    set(tableRows::limitedTo(rows, count));
}

void TableSelection::rowInserted(int row) {
    m_rows.shift(static_cast<std::size_t>(row), 1);
    m_anchor = TableRowUpdates::afterInsert(m_anchor, row);
}

void TableSelection::rowRemoved(int row) {
    // The shift starts one past the removed row because those are the rows that come down: when
    // row 3 goes, row 5 becomes 4.
    m_rows.shift(static_cast<std::size_t>(row) + 1, -1);
    m_anchor = TableRowUpdates::afterRemove(m_anchor, row);
}

void TableSelection::rowMoved(int from, int to) {
    // Collected in a separate set, as a row's new index may be one that the old set still holds
    // for another row.
    foundation::IndexSet moved;
    for (std::size_t row : m_rows)
        moved.insert(static_cast<std::size_t>(TableRowUpdates::afterMove(static_cast<int>(row), from, to)));
    m_rows = std::move(moved);
    m_anchor = TableRowUpdates::afterMove(m_anchor, from, to);
}

} // namespace appkit
