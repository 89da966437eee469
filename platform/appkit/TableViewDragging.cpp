/*
 * Carries table rows out through a dragging session and takes drops in, with the data source
 * deciding both. On the way out, a press that travels far enough starts a session through
 * beginDraggingRows, later moves steer it, and the release drops or cancels it. On the way in, the
 * pointer becomes a row and an operation, the data source validates them, and the outcome stays in
 * m_lastValidation, m_dropRow and m_dropOperation. performDragOperation relies on that state, so
 * validation has to come first.
 */
#include <appkit/TableView.h>

#include "TableView_p.h"

#include <appkit/DraggingSession.h>
#include <appkit/Pasteboard.h>
#include <appkit/TableRowView.h>
#include <appkit/TableRowViews.h>
#include <appkit/Window.h>

#include <graphics/Color.h>
#include <graphics/GraphicsContext.h>

#include <algorithm>
#include <cmath>
#include <utility>

// The table as a drag's source (its rows, written by the data source) and as its destination (the
// drop row and operation under the pointer, validated by the data source).
namespace appkit {

using tableRows::inRange;
using tableRows::limitedTo;

// MARK: Dragging rows out

Ref<DraggingSession> TableView::beginDraggingRows(const foundation::IndexSet& rows) {
    auto* dataSource = tableDataSource();
    // Rows past the end are left out: with 5 rows, a request for 3 to 7 drags 3 and 4. If none
    // remain, the result is null and the pasteboard is not touched.
    auto dragged = limitedTo(rows, m_rowCount);
    if (!dataSource || dragged.isEmpty()) return nullptr;
    auto pasteboard = Pasteboard::drag();
    pasteboard->clearContents();
    if (!dataSource->writeRowsWith(*this, dragged, *pasteboard)) {
        // Discards whatever the data source wrote before answering false, so the writers start
        // from an empty pasteboard.
        pasteboard->clearContents();
        std::vector<Ref<PasteboardWriting>> writers;
        for (std::size_t row : dragged) {
            if (auto writer = dataSource->pasteboardWriterForRow(*this, static_cast<int>(row)))
                writers.push_back(std::move(writer));
        }
        if (writers.empty()) return nullptr;
        pasteboard->writeObjects(writers);
    }
    // Also catches a data source that answered true without writing anything.
    if (pasteboard->pasteboardItems().empty()) return nullptr;
    auto session = DraggingSession::begin(selfRef(), pasteboard, sourceOperationMask(true));
    // The weak reference keeps the session from prolonging the table's life. The source stays
    // valid while the table exists and its content generation is the one at the start, since the
    // dragged row numbers may mean other rows afterwards.
    Weak<TableView> weak = weakSelf<TableView>();
    auto generation = contentGeneration();
    session->info()->setSourceValidity([weak, generation] {
        auto table = weak.lock();
        return table && table->contentGeneration() == generation;
    });
    return session;
}

void TableView::setDraggingSourceOperationMask(DragOperationMask mask, bool forLocal) {
    (forLocal ? m_localDragMask : m_externalDragMask) = mask;
}

DragOperationMask TableView::sourceOperationMask(bool withinApplication) const {
    return withinApplication ? m_localDragMask : m_externalDragMask;
}

void TableView::draggingEnded(DraggingInfo& info, DragOperation operation) {
    if (auto* dataSource = tableDataSource()) dataSource->draggingSessionEnded(*this, info, operation);
}

// MARK: Dragging rows with the mouse

namespace {

// How far the pointer moves from the press before the press becomes a drag, in points.
constexpr double rowDragDistance = 4;
constexpr double dropGapThickness = 2;

// The line between two rows where a drag would drop, over the rows' views; clicks pass through it.
class TableDropGapView : public View {
    VL_OBJECT(TableDropGapView, View)
public:
    void draw(graphics::GraphicsContext& context, const graphics::Rect&) override {
        context.setFillColor(graphics::Color::controlAccentColor());
        context.fill(bounds());
    }
    Ref<View> hitTest(graphics::Point) override { return nullptr; }

protected:
    TableDropGapView() = default;
};

} // namespace

// Answers whether the move belongs to a row drag. The call that starts the session goes on to the
// first moveOver as well.
bool TableView::dragRowsWithMouse(const Event& event) {
    auto owner = window();
    if (!owner) return false;
    if (!m_mouseDrag) {
        if (!inRange(m_pressedRow, m_rowCount)) return false;
        const double dx = event.locationInWindow.x - m_pressLocation.x;
        const double dy = event.locationInWindow.y - m_pressLocation.y;
        // A move of 3 by 2 points is about 3.6 and still a press; 3 by 3 is about 4.2 and starts
        // the drag.
        if (std::hypot(dx, dy) < rowDragDistance) return false;
        // The pressed row is taken before the attempt, so a refused drag is not tried again on the
        // next move.
        const int pressed = std::exchange(m_pressedRow, -1);
        auto rows = isRowSelected(pressed) ? selectedRowIndexes()
                                           : foundation::IndexSet(static_cast<std::size_t>(pressed));
        m_mouseDrag = beginDraggingRows(rows);
        if (!m_mouseDrag) return false;
        // The press has become a drag, so a selection left for the release is called off.
        m_rowToSelectOnMouseUp = -1;
    }
    m_mouseDrag->moveOver(*owner, event.locationInWindow);
    return true;
}

bool TableView::dropRowsWithMouse(const Event& event) {
    // Clearing the member first means that code run by the drop finds no mouse drag in progress.
    auto drag = std::exchange(m_mouseDrag, nullptr);
    if (!drag) return false;
    if (auto owner = window()) {
        drag->moveOver(*owner, event.locationInWindow);
        drag->drop();
    } else {
        drag->cancel();
    }
    return true;
}

// MARK: Drops

std::pair<int, TableViewDropOperation> TableView::dropTarget(graphics::Point point) const {
    if (m_rowCount == 0 || point.y < 0) return {0, TableViewDropOperation::above};
    auto row = rowLayout().row(point.y);
    if (!row) return {m_rowCount, TableViewDropOperation::above};
    // In a row band from 40 to 60, y 44 gives 0.2 and the gap above the row, 50 gives the row
    // itself, and 56 gives 0.8 and the gap above the next row, which is m_rowCount after the last
    // one. The lower bound prevents a division by zero for a band without height.
    double fraction = (point.y - rowLayout().top(*row)) / std::max(rowLayout().bandHeight(*row), 1e-9);
    int index = static_cast<int>(*row);
    if (fraction < 0.25) return {index, TableViewDropOperation::above};
    if (fraction > 0.75) return {index + 1, TableViewDropOperation::above};
    return {index, TableViewDropOperation::on};
}

// Goes the opposite way to dropTarget: a row's top stands for the gap above it, its middle for the
// row itself, and a point just past the total height for the end.
graphics::Point TableView::dropLocationInWindow(int row, TableViewDropOperation operation) const {
    row = std::clamp(row, 0, m_rowCount);
    double x = std::min(4.0, std::max(bounds().width() / 2, 0.0));
    double y;
    if (row == m_rowCount)
        y = rowLayout().totalHeight() + 1;
    else if (operation == TableViewDropOperation::above)
        y = rowLayout().top(static_cast<std::size_t>(row));
    else
        y = rowLayout().top(static_cast<std::size_t>(row)) +
            rowLayout().bandHeight(static_cast<std::size_t>(row)) / 2;
    if (operation == TableViewDropOperation::on && row == m_rowCount) y = rowLayout().totalHeight() + 1;
    return convertPointTo({x, y}, nullptr);
}

DragOperation TableView::validateProposedDrop(DraggingInfo& info, int row, TableViewDropOperation operation) {
    // Stored before asking, since validateDrop may move the target through setDropRow; the
    // highlight below then follows the stored target, not the arguments.
    m_dropRow = row;
    m_dropOperation = operation;
    auto* dataSource = tableDataSource();
    m_lastValidation =
        dataSource ? dataSource->validateDrop(*this, info, row, operation) : DragOperation::none;
    // The source's mask has the last word: a move offered only as a copy does not happen.
    if (m_lastValidation != DragOperation::none &&
        !allows(info.draggingSourceOperationMask(), m_lastValidation))
        m_lastValidation = DragOperation::none;
    setDropHighlight(m_lastValidation == DragOperation::none ? -1 : m_dropRow, m_dropOperation);
    return m_lastValidation;
}

void TableView::setDropRow(int row, TableViewDropOperation operation) {
    m_dropRow = std::clamp(row, -1, m_rowCount);
    m_dropOperation = operation;
}

void TableView::showDropGap(int row) {
    if (row < 0 || row > m_rowCount) {
        if (m_dropGap) m_dropGap->setHidden(true);
        return;
    }
    if (!m_dropGap) m_dropGap = foundation::make<TableDropGapView>();
    // Above the row views, which the table adds as they scroll into sight.
    if (subviews().empty() || subviews().back() != m_dropGap) {
        m_dropGap->removeFromSuperview();
        addSubview(m_dropGap);
    }
    // The line is centred on the boundary: at y 40 it covers 39 to 41, but at the top edge it is
    // kept inside the table, from 0 to 2.
    const double y =
        row == m_rowCount ? rowLayout().totalHeight() : rowLayout().top(static_cast<std::size_t>(row));
    m_dropGap->setFrame({0, std::max(0.0, y - dropGapThickness / 2), bounds().width(), dropGapThickness});
    m_dropGap->setHidden(false);
    m_dropGap->setNeedsDisplay();
}

// Shows the gap line or a highlighted row, not both: the operation decides which of the two gets
// the row and which gets -1.
void TableView::setDropHighlight(int row, TableViewDropOperation operation) {
    showDropGap(operation == TableViewDropOperation::above ? row : -1);
    int target = operation == TableViewDropOperation::on ? row : -1;
    if (target == m_highlightedDropRow) return;
    if (auto rowView = m_rowViews->find(m_highlightedDropRow)) rowView->setTargetForDropOperation(false);
    m_highlightedDropRow = target;
    if (auto rowView = m_rowViews->find(target)) rowView->setTargetForDropOperation(true);
}

DragOperation TableView::draggingEntered(DraggingInfo& info) {
    return draggingUpdated(info);
}

DragOperation TableView::draggingUpdated(DraggingInfo& info) {
    auto [row, operation] = dropTarget(convertPointFrom(info.draggingLocation(), nullptr));
    return validateProposedDrop(info, row, operation);
}

void TableView::draggingExited(DraggingInfo&) {
    // Without this, a later performDragOperation would still act on the last accepted target.
    m_lastValidation = DragOperation::none;
    setDropHighlight(-1, TableViewDropOperation::on);
}

bool TableView::performDragOperation(DraggingInfo& info) {
    if (m_lastValidation == DragOperation::none) return false;
    auto* dataSource = tableDataSource();
    return dataSource && dataSource->acceptDrop(*this, info, m_dropRow, m_dropOperation);
}

void TableView::concludeDragOperation(DraggingInfo&) {
    m_lastValidation = DragOperation::none;
    setDropHighlight(-1, TableViewDropOperation::on);
}

} // namespace appkit
