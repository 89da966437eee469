#include <appkit/TableView.h>

#include "TableView_p.h"

#include <appkit/DraggingSession.h>
#include <appkit/Pasteboard.h>
#include <appkit/TableRowView.h>

#include <algorithm>

// The table as a drag's source (its rows, written by the data source) and as its destination (the
// drop row and operation under the pointer, validated by the data source).
namespace appkit {

using tableRows::limitedTo;

// MARK: Dragging rows out

Ref<DraggingSession> TableView::beginDraggingRows(const foundation::IndexSet& rows) {
    auto* dataSource = tableDataSource();
    auto dragged = limitedTo(rows, m_rowCount);
    if (!dataSource || dragged.isEmpty()) return nullptr;
    auto pasteboard = Pasteboard::drag();
    pasteboard->clearContents();
    if (!dataSource->writeRowsWith(*this, dragged, *pasteboard)) {
        pasteboard->clearContents();
        std::vector<Ref<PasteboardWriting>> writers;
        for (std::size_t row : dragged) {
            if (auto writer = dataSource->pasteboardWriterForRow(*this, static_cast<int>(row)))
                writers.push_back(std::move(writer));
        }
        if (writers.empty()) return nullptr;
        pasteboard->writeObjects(writers);
    }
    if (pasteboard->pasteboardItems().empty()) return nullptr;
    auto session = DraggingSession::begin(selfRef(), pasteboard, sourceOperationMask(true));
    Weak<TableView> weak = weakSelf<TableView>();
    auto generation = m_generation;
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

// MARK: Drops

std::pair<int, TableViewDropOperation> TableView::dropTarget(graphics::Point point) const {
    if (m_rowCount == 0 || point.y < 0) return {0, TableViewDropOperation::above};
    auto row = m_layout.row(point.y);
    if (!row) return {m_rowCount, TableViewDropOperation::above};
    double fraction = (point.y - m_layout.top(*row)) / std::max(m_layout.bandHeight(*row), 1e-9);
    int index = static_cast<int>(*row);
    if (fraction < 0.25) return {index, TableViewDropOperation::above};
    if (fraction > 0.75) return {index + 1, TableViewDropOperation::above};
    return {index, TableViewDropOperation::on};
}

graphics::Point TableView::dropLocationInWindow(int row, TableViewDropOperation operation) const {
    row = std::clamp(row, 0, m_rowCount);
    double x = std::min(4.0, std::max(bounds().width() / 2, 0.0));
    double y;
    if (row == m_rowCount)
        y = m_layout.totalHeight() + 1;
    else if (operation == TableViewDropOperation::above)
        y = m_layout.top(static_cast<std::size_t>(row));
    else
        y = m_layout.top(static_cast<std::size_t>(row)) +
            m_layout.bandHeight(static_cast<std::size_t>(row)) / 2;
    if (operation == TableViewDropOperation::on && row == m_rowCount) y = m_layout.totalHeight() + 1;
    return convertPointTo({x, y}, nullptr);
}

DragOperation TableView::validateProposedDrop(DraggingInfo& info, int row, TableViewDropOperation operation) {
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

void TableView::setDropHighlight(int row, TableViewDropOperation operation) {
    int target = operation == TableViewDropOperation::on ? row : -1;
    if (target == m_highlightedDropRow) return;
    if (auto it = m_rowViews.find(m_highlightedDropRow); it != m_rowViews.end())
        it->second->setTargetForDropOperation(false);
    m_highlightedDropRow = target;
    if (auto it = m_rowViews.find(target); it != m_rowViews.end())
        it->second->setTargetForDropOperation(true);
}

DragOperation TableView::draggingEntered(DraggingInfo& info) {
    return draggingUpdated(info);
}

DragOperation TableView::draggingUpdated(DraggingInfo& info) {
    auto [row, operation] = dropTarget(convertPointFrom(info.draggingLocation(), nullptr));
    return validateProposedDrop(info, row, operation);
}

void TableView::draggingExited(DraggingInfo&) {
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
