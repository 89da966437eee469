#pragma once

#include <foundation/IndexSet.h>

#include <functional>

namespace appkit {

// The rows a table has selected, the anchor that a Shift-click or a Shift-arrow extends from, and the
// lead: the end of a selection extended with the keyboard, which moves with the keys. Every change of
// the selected rows, whoever makes it (a click, a key, code), is one notice to the table; keeping the
// indexes on their rows while rows come and go is none, as the same rows stay selected.
//
// The table says how many rows there are and which of them a person may pick (its delegate does), and
// whether the selection may change at all before it hands on a person's click or key.
class TableSelection {
public:
    // What the selection asks of the table that owns it.
    struct Table {
        std::function<int()> numberOfRows;
        std::function<bool(int row)> userMaySelect;
        // After each change of the selected rows.
        std::function<void()> selectionDidChange;
    };

    explicit TableSelection(Table table) : m_table(std::move(table)) {}

    const foundation::IndexSet& rows() const { return m_rows; }
    std::size_t count() const { return m_rows.count(); }
    bool contains(int row) const { return row >= 0 && m_rows.contains(static_cast<std::size_t>(row)); }
    // The last selected row, -1 when none.
    int last() const;
    int anchor() const { return m_anchor; }
    bool allowsMultiple() const { return m_allowsMultiple; }
    void setAllowsMultiple(bool flag) { m_allowsMultiple = flag; }
    bool allowsEmpty() const { return m_allowsEmpty; }
    void setAllowsEmpty(bool flag) { m_allowsEmpty = flag; }

    // Replaces the selected rows and forgets the lead; false, without a notice, when they are the same.
    bool set(foundation::IndexSet rows);

    // Code's selection: rows past the end are left out, and one row only is kept where one may be
    // selected. The same rows selected again (a model that echoes the user's selection) keep the anchor.
    void select(const foundation::IndexSet& rows, bool byExtending);
    void deselect(int row);
    // Nothing, where an empty selection is allowed.
    void deselectAll();
    // Every row a person could pick and no other (a section's header, say), where several may be.
    void selectAll();

    // A person's click on a row (-1: on no row), with Command or Shift held.
    void click(int row, bool command, bool shift);
    // One row a person may select on from the selection's end (down for 1, up for -1): the row reached,
    // -1 when there is none; at the end a selection of several rows comes down to the row the step
    // points from.
    int step(int step);
    // The selection's moving end: the lead while it is selected, else its first or last row by the
    // direction of `step`; -1 when nothing is selected.
    int lead(int step) const;
    // From the anchor to the row `reach` (kept in range), or the nearest one a person may select beyond
    // it in the direction of `step`, over the rows they may select: the row the lead reached, -1 when it
    // stays (nothing selectable between).
    int extend(int reach, int step);

    // The rows reloaded, `count` of them, with these selected: the anchor goes when its row went.
    void reloaded(int count, const foundation::IndexSet& rows);
    // A row inserted at `row`, removed from it, or moved: the selected rows and the anchor follow theirs.
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowMoved(int from, int to);

private:
    bool userMaySelect(int row) const { return !m_table.userMaySelect || m_table.userMaySelect(row); }
    int numberOfRows() const { return m_table.numberOfRows ? m_table.numberOfRows() : 0; }

    Table m_table;
    foundation::IndexSet m_rows;
    int m_anchor{-1};
    int m_lead{-1};
    bool m_allowsMultiple{false};
    bool m_allowsEmpty{true};
};

} // namespace appkit
