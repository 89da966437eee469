#pragma once

#include <appkit/DraggingInfo.h>
#include <appkit/Forward.h>
#include <appkit/TableViewDataSource.h>

#include <foundation/IndexSet.h>

#include <graphics/Geometry.h>

#include <utility>

namespace appkit {

class Event;
class TableView;

// A table as a drag's source and as its destination. As the source it writes the rows through the data
// source on the drag pasteboard, and a person's press on a row becomes a drag of the rows once the
// pointer has moved a few points. As the destination it finds the drop row and operation under the
// pointer, asks the data source whether it takes the drop there, and shows where it would go: the row a
// drop goes into, or a gap above the row it goes before.
class TableDragAndDrop {
public:
    explicit TableDragAndDrop(TableView& table) : m_table(table) {}
    ~TableDragAndDrop();

    // The source: null when there is nothing to drag.
    Ref<DraggingSession> beginDraggingRows(const foundation::IndexSet& rows);
    void setSourceOperationMask(DragOperationMask mask, bool forLocal);
    DragOperationMask sourceOperationMask(bool withinApplication) const;

    // The mouse. A new press cancels what the last one began; the row pressed (-1 for none) drags once the
    // pointer leaves the press by a few points. A plain press on one of several selected rows leaves the
    // selection alone until the button goes up without a drag: then that row is taken back, -1 when a
    // drag began or there is none.
    void press(int row, graphics::Point locationInWindow);
    void selectOnMouseUp(int row) { m_rowToSelectOnMouseUp = row; }
    int takeRowToSelectOnMouseUp() { return std::exchange(m_rowToSelectOnMouseUp, -1); }
    // False when the press does not drag rows (yet), and when no drag was dropped.
    bool mouseDragged(const Event& event);
    bool mouseUp(const Event& event);

    // The destination.
    std::pair<int, TableViewDropOperation> dropTarget(graphics::Point pointInTable) const;
    graphics::Point dropLocationInWindow(int row, TableViewDropOperation operation) const;
    DragOperation draggingUpdated(DraggingInfo& info);
    bool performDragOperation(DraggingInfo& info);
    // The drag left the table or was dropped: nothing shows where it would have gone.
    void draggingEnded();
    void setDropRow(int row, TableViewDropOperation operation);
    int dropRow() const { return m_dropRow; }
    TableViewDropOperation dropOperation() const { return m_dropOperation; }

private:
    TableViewDataSource* dataSource() const;
    void setDropHighlight(int row, TableViewDropOperation operation);
    void showDropGap(int row);

    TableView& m_table;
    DragOperationMask m_localMask{dragOperationEvery};
    DragOperationMask m_externalMask{maskOf(DragOperation::copy)};
    int m_pressedRow{-1};
    graphics::Point m_pressLocation;
    int m_rowToSelectOnMouseUp{-1};
    Ref<DraggingSession> m_mouseDrag;
    int m_dropRow{-1};
    TableViewDropOperation m_dropOperation{TableViewDropOperation::on};
    DragOperation m_lastValidation{DragOperation::none};
    int m_highlightedDropRow{-1};
    Ref<View> m_dropGap;
};

} // namespace appkit
