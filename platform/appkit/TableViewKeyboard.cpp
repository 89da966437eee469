/*
 * Extends and shrinks a table's selection from the keyboard, with the anchor end fixed and the
 * lead end moving. The commands choose a row to aim for and hand it to extendSelection, which
 * finds a selectable row near it and rebuilds the selection. Tables without multiple selection
 * step or scroll instead.
 */
#include <appkit/TableView.h>

#include "TableView_p.h"

#include <appkit/TableViewDelegate.h>

#include <algorithm>

namespace appkit {

using tableRows::inRange;

int TableView::selectionLead(int step) const {
    // When the lead row is no longer selected, the edge of the selection in the step's direction
    // stands in for it; -1 means nothing is selected.
    if (isRowSelected(m_leadRow)) return m_leadRow;
    if (m_selection.isEmpty()) return -1;
    return step > 0 ? static_cast<int>(*m_selection.last()) : static_cast<int>(*m_selection.first());
}

void TableView::extendSelection(int reach, int step) {
    if (m_rowCount == 0) return;
    if (auto* delegate = tableDelegate(); delegate && !delegate->selectionShouldChange(*this)) return;
    const int lead = selectionLead(step);
    if (lead < 0) {
        stepSelection(step);
        return;
    }
    // The walk ends at the lead, so it cannot cross to the lead's other side.
    auto selectableFrom = [&](int from, int direction) {
        for (int r = from; inRange(r, m_rowCount) && r != lead; r += direction)
            if (userMaySelect(r)) return r;
        return -1;
    };
    const int reached = std::clamp(reach, 0, m_rowCount - 1);
    // With the lead at 5, row 8 aimed for and a step of 1, rows from 8 to the end are tried first,
    // then from 8 back to 6. The commands for the table's ends pass a step that points inwards.
    int row = selectableFrom(reached, step);
    if (row < 0) row = selectableFrom(reached, -step);
    // Nothing selectable between: the lead stays where it is.
    if (row < 0) return;
    const int anchor = isRowSelected(m_anchorRow) ? m_anchorRow : lead;
    // Building the selection anew lets it shrink: with anchor 2 and lead 6, moving to row 5 leaves
    // 2 to 5. Selected rows outside that span are lost, and rows the user may not select are
    // skipped.
    foundation::IndexSet selection(static_cast<std::size_t>(anchor));
    for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r)
        if (r != anchor && userMaySelect(r)) selection.insert(static_cast<std::size_t>(r));
    m_anchorRow = anchor;
    setSelection(std::move(selection), Origin::user);
    m_leadRow = row;
    scrollRowToVisible(row);
}

void TableView::moveUpAndModifySelection(const Ref<foundation::Object>&) {
    if (!m_allowsMultipleSelection) return stepSelection(-1);
    extendSelection(selectionLead(-1) - 1, -1);
}

void TableView::moveDownAndModifySelection(const Ref<foundation::Object>&) {
    if (!m_allowsMultipleSelection) return stepSelection(1);
    extendSelection(selectionLead(1) + 1, 1);
}

namespace {

// Rows a page key moves past: those in sight, less the one that stays in sight.
int rowsInPage(const TableView& table) {
    return std::max(1, static_cast<int>(table.visibleRows().length) - 1);
}

} // namespace

void TableView::pageUpAndModifySelection(const Ref<foundation::Object>&) {
    if (!m_allowsMultipleSelection) {
        tryToPerform("scrollPageUp:", selfRef());
        return;
    }
    extendSelection(selectionLead(-1) - rowsInPage(*this), -1);
}

void TableView::pageDownAndModifySelection(const Ref<foundation::Object>&) {
    if (!m_allowsMultipleSelection) {
        tryToPerform("scrollPageDown:", selfRef());
        return;
    }
    extendSelection(selectionLead(1) + rowsInPage(*this), 1);
}

void TableView::moveToBeginningOfDocumentAndModifySelection(const Ref<foundation::Object>&) {
    if (!m_allowsMultipleSelection) {
        tryToPerform("scrollToBeginningOfDocument:", selfRef());
        return;
    }
    extendSelection(0, 1);
}

void TableView::moveToEndOfDocumentAndModifySelection(const Ref<foundation::Object>&) {
    if (!m_allowsMultipleSelection) {
        tryToPerform("scrollToEndOfDocument:", selfRef());
        return;
    }
    extendSelection(m_rowCount - 1, -1);
}

} // namespace appkit
