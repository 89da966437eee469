#pragma once

#include <appkit/DraggingInfo.h>
#include <appkit/Forward.h>

#include <foundation/IndexSet.h>
#include <foundation/SortDescriptor.h>

#include <any>
#include <vector>

namespace appkit {

class Pasteboard;
class PasteboardWriting;
class TableColumn;
class TableView;

// Where a drop lands, with the platform's values: on a row, or in the gap above it (the row after the
// last one for the gap at the end).
enum class TableViewDropOperation : int { on = 0, above = 1 };

// What a table asks of the object that holds its rows. Any object can be a table's data source; the
// table calls these when it also derives from this class. The defaults describe an empty table that
// neither drags nor takes drops.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfRows(TableView& table) { return 0; }
    // Cell-based tables show this value; view-based ones hand a value that is not empty to the cell view.
    virtual std::any objectValueFor(TableView& table, const Ref<TableColumn>& column, int row) { return {}; }
    // An edit in place of a cell-based table ends with the new value.
    virtual void setObjectValue(TableView& table, const std::any& value, const Ref<TableColumn>& column,
                                int row) {}
    // The table's sort descriptors changed (a click on a sorting column's header, or code): the rows
    // should be put in the new order and the table reloaded.
    virtual void sortDescriptorsDidChange(TableView& table,
                                          const std::vector<foundation::SortDescriptor>& oldDescriptors) {}

    // Dragging rows out: write the rows to the pasteboard and answer true, or give a writer per row.
    virtual bool writeRowsWith(TableView& table, const foundation::IndexSet& rows, Pasteboard& pasteboard) {
        return false;
    }
    virtual Ref<PasteboardWriting> pasteboardWriterForRow(TableView& table, int row) { return nullptr; }
    virtual void draggingSessionEnded(TableView& table, DraggingInfo& info, DragOperation operation) {}

    // Dropping in: only drags that carry one of the table's registered types get here. The answer
    // says what the drop would do; the table may be retargeted with setDropRow() meanwhile.
    virtual DragOperation validateDrop(TableView& table, DraggingInfo& info, int proposedRow,
                                       TableViewDropOperation operation) {
        return DragOperation::none;
    }
    virtual bool acceptDrop(TableView& table, DraggingInfo& info, int row, TableViewDropOperation operation) {
        return false;
    }
};

} // namespace appkit
