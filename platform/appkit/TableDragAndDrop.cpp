/*
 * Runs both sides of a table's row dragging: it turns a press and movement into a drag session of
 * rows, and a pointer over the table into a drop position. On the way out press() remembers the
 * row, mouseDragged() starts the session past a small distance and then moves it, and mouseUp()
 * drops it. On the way in draggingUpdated() stores the target and the checked answer,
 * performDragOperation() acts on those stored values, and draggingEnded() clears the answer and
 * the highlight, so it has to come last.
 */
#include <appkit/TableDragAndDrop.h>

#include "TableView_p.h"

#include <appkit/DraggingSession.h>
#include <appkit/Event.h>
#include <appkit/Pasteboard.h>
#include <appkit/TableRowView.h>
#include <appkit/TableRowViews.h>
#include <appkit/TableView.h>
#include <appkit/Window.h>

#include <graphics/Color.h>
#include <graphics/GraphicsContext.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace appkit {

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

TableDragAndDrop::~TableDragAndDrop() = default;

TableViewDataSource* TableDragAndDrop::dataSource() const {
    return m_table.dataSourceFor({});
}

// MARK: Dragging rows out

Ref<DraggingSession> TableDragAndDrop::beginDraggingRows(const foundation::IndexSet& rows) {
    auto* dataSource = this->dataSource();
    auto dragged = tableRows::limitedTo(rows, m_table.numberOfRows());
    if (!dataSource || dragged.isEmpty()) return nullptr;
    auto pasteboard = Pasteboard::drag();
    pasteboard->clearContents();
    if (!dataSource->writeRowsWith(m_table, dragged, *pasteboard)) {
        // A refused write may have left items behind, so the pasteboard is emptied before the rows
        // are asked for one by one. Rows that give no writer are left out.
        pasteboard->clearContents();
        std::vector<Ref<PasteboardWriting>> writers;
        for (std::size_t row : dragged) {
            if (auto writer = dataSource->pasteboardWriterForRow(m_table, static_cast<int>(row)))
                writers.push_back(std::move(writer));
        }
        if (writers.empty()) return nullptr;
        pasteboard->writeObjects(writers);
    }
    if (pasteboard->pasteboardItems().empty()) return nullptr;
    auto session = DraggingSession::begin(m_table.selfRef(), pasteboard, sourceOperationMask(true));
    Weak<TableView> weak = m_table.weakSelf<TableView>();
    auto generation = m_table.contentGeneration();
    // The check holds the table weakly and so does not keep it alive. Row indexes mean something
    // only for the content they came from, so the source counts as valid only while the table
    // lives and its content generation is unchanged.
    session->info()->setSourceValidity([weak, generation] {
        auto table = weak.lock();
        return table && table->contentGeneration() == generation;
    });
    return session;
}

void TableDragAndDrop::setSourceOperationMask(DragOperationMask mask, bool forLocal) {
    (forLocal ? m_localMask : m_externalMask) = mask;
}

DragOperationMask TableDragAndDrop::sourceOperationMask(bool withinApplication) const {
    return withinApplication ? m_localMask : m_externalMask;
}

// MARK: Dragging rows with the mouse

void TableDragAndDrop::press(int row, graphics::Point locationInWindow) {
    m_pressedRow = row;
    m_pressLocation = locationInWindow;
    m_rowToSelectOnMouseUp = -1;
    if (auto drag = std::exchange(m_mouseDrag, nullptr)) drag->cancel();
}

bool TableDragAndDrop::mouseDragged(const Event& event) {
    auto owner = m_table.window();
    if (!owner) return false;
    if (!m_mouseDrag) {
        if (!tableRows::inRange(m_pressedRow, m_table.numberOfRows())) return false;
        const double dx = event.locationInWindow.x - m_pressLocation.x;
        const double dy = event.locationInWindow.y - m_pressLocation.y;
        if (std::hypot(dx, dy) < rowDragDistance) return false;
        // Taken even if no drag comes of it, so a refused drag is not tried again on each movement
        // until the next press.
        const int pressed = std::exchange(m_pressedRow, -1);
        auto rows = m_table.isRowSelected(pressed) ? m_table.selectedRowIndexes()
                                                   : foundation::IndexSet(static_cast<std::size_t>(pressed));
        m_mouseDrag = beginDraggingRows(rows);
        if (!m_mouseDrag) return false;
        // The press has become a drag, so its release must not select a row.
        m_rowToSelectOnMouseUp = -1;
    }
    m_mouseDrag->moveOver(*owner, event.locationInWindow);
    return true;
}

bool TableDragAndDrop::mouseUp(const Event& event) {
    // Press and drag are both cleared before the drop runs, so code called from it sees neither
    // under way.
    m_pressedRow = -1;
    auto drag = std::exchange(m_mouseDrag, nullptr);
    if (!drag) return false;
    if (auto owner = m_table.window()) {
        drag->moveOver(*owner, event.locationInWindow);
        drag->drop();
    } else {
        drag->cancel();
    }
    return true;
}

// MARK: Drops

std::pair<int, TableViewDropOperation> TableDragAndDrop::dropTarget(graphics::Point point) const {
    const int count = m_table.numberOfRows();
    const auto& layout = m_table.rowLayoutFor({});
    if (count == 0 || point.y < 0) return {0, TableViewDropOperation::above};
    auto row = layout.row(point.y);
    if (!row) return {count, TableViewDropOperation::above};
    // The outer quarters of a row mean between rows and its middle means on it. For a row from 40
    // to 60, y 44 gives 0.2 and drops above it, 50 gives 0.5 and drops on it, and 56 gives 0.8 and
    // drops above the next. The lower bound on the height avoids dividing by zero.
    double fraction = (point.y - layout.top(*row)) / std::max(layout.bandHeight(*row), 1e-9);
    int index = static_cast<int>(*row);
    if (fraction < 0.25) return {index, TableViewDropOperation::above};
    if (fraction > 0.75) return {index + 1, TableViewDropOperation::above};
    return {index, TableViewDropOperation::on};
}

// Goes the other way from dropTarget(): a row's top gives fraction 0 there, its middle 0.5, and a
// point past the total height the end of the table, so the location leads back to the same target.
graphics::Point TableDragAndDrop::dropLocationInWindow(int row, TableViewDropOperation operation) const {
    const int count = m_table.numberOfRows();
    const auto& layout = m_table.rowLayoutFor({});
    row = std::clamp(row, 0, count);
    double x = std::min(4.0, std::max(m_table.bounds().width() / 2, 0.0));
    double y;
    if (row == count)
        y = layout.totalHeight() + 1;
    else if (operation == TableViewDropOperation::above)
        y = layout.top(static_cast<std::size_t>(row));
    else
        y = layout.top(static_cast<std::size_t>(row)) + layout.bandHeight(static_cast<std::size_t>(row)) / 2;
    if (operation == TableViewDropOperation::on && row == count) y = layout.totalHeight() + 1;
    return m_table.convertPointTo({x, y}, nullptr);
}

DragOperation TableDragAndDrop::draggingUpdated(DraggingInfo& info) {
    // Stored before validateDrop(), so that a setDropRow() call made during it replaces the
    // target. The highlight and the later drop read the members and follow.
    std::tie(m_dropRow, m_dropOperation) =
        dropTarget(m_table.convertPointFrom(info.draggingLocation(), nullptr));
    auto* dataSource = this->dataSource();
    m_lastValidation = dataSource ? dataSource->validateDrop(m_table, info, m_dropRow, m_dropOperation)
                                  : DragOperation::none;
    // The source's mask has the last word: a move offered only as a copy does not happen.
    if (m_lastValidation != DragOperation::none &&
        !allows(info.draggingSourceOperationMask(), m_lastValidation))
        m_lastValidation = DragOperation::none;
    setDropHighlight(m_lastValidation == DragOperation::none ? -1 : m_dropRow, m_dropOperation);
    return m_lastValidation;
}

bool TableDragAndDrop::performDragOperation(DraggingInfo& info) {
    if (m_lastValidation == DragOperation::none) return false;
    auto* dataSource = this->dataSource();
    return dataSource && dataSource->acceptDrop(m_table, info, m_dropRow, m_dropOperation);
}

void TableDragAndDrop::draggingEnded() {
    m_lastValidation = DragOperation::none;
    setDropHighlight(-1, TableViewDropOperation::on);
}

void TableDragAndDrop::setDropRow(int row, TableViewDropOperation operation) {
    // The row count is allowed, meaning after the last row, and -1 passes too, for which no gap
    // line is shown.
    m_dropRow = std::clamp(row, -1, m_table.numberOfRows());
    m_dropOperation = operation;
}

void TableDragAndDrop::showDropGap(int row) {
    const int count = m_table.numberOfRows();
    if (row < 0 || row > count) {
        if (m_dropGap) m_dropGap->setHidden(true);
        return;
    }
    if (!m_dropGap) m_dropGap = foundation::make<TableDropGapView>();
    // Above the row views, which the table adds as they scroll into sight.
    if (m_table.subviews().empty() || m_table.subviews().back() != m_dropGap) {
        m_dropGap->removeFromSuperview();
        m_table.addSubview(m_dropGap);
    }
    const auto& layout = m_table.rowLayoutFor({});
    const double y = row == count ? layout.totalHeight() : layout.top(static_cast<std::size_t>(row));
    // Centred on the boundary: one at 40 gives a line from 39 to 41, while at row 0 it is pushed
    // down to start at 0 and stay whole.
    m_dropGap->setFrame(
        {0, std::max(0.0, y - dropGapThickness / 2), m_table.bounds().width(), dropGapThickness});
    m_dropGap->setHidden(false);
    m_dropGap->setNeedsDisplay();
}

void TableDragAndDrop::setDropHighlight(int row, TableViewDropOperation operation) {
    showDropGap(operation == TableViewDropOperation::above ? row : -1);
    int target = operation == TableViewDropOperation::on ? row : -1;
    // The gap is placed before this return because it can move while the highlighted row stays the
    // same, as when the target goes from above one row to above another.
    if (target == m_highlightedDropRow) return;
    auto& rowViews = m_table.rowViewsFor({});
    if (auto rowView = rowViews.find(m_highlightedDropRow)) rowView->setTargetForDropOperation(false);
    m_highlightedDropRow = target;
    if (auto rowView = rowViews.find(target)) rowView->setTargetForDropOperation(true);
}

} // namespace appkit
