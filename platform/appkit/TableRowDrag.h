#pragma once

#include <appkit/Forward.h>
#include <appkit/PasteboardItem.h>

#include <foundation/Data.h>
#include <foundation/IndexSet.h>

#include <cstddef>

namespace appkit {

class DraggingInfo;
class Pasteboard;

// Why a row drag's payload was refused.
enum class RowDragProblem {
    none,
    noItem,      // the pasteboard holds no item
    missingType, // its first item has no data of the table's type (another table's, another run's)
    unreadable,  // the data is not an archived index set
    empty,       // no rows were dragged
    stale,       // the source's rows changed after the drag began
    outOfRange,  // a row is not one of the source's rows
};

struct RowDragPayload {
    foundation::IndexSet rows;
    RowDragProblem problem{RowDragProblem::none};

    explicit operator bool() const { return problem == RowDragProblem::none; }
};

// Row drags travel as one pasteboard item under the table's private type, holding the keyed archive
// of the dragged row index set. The payload comes from outside the drop's table: reading it checks
// every index against the rows the source has now, and refuses a drag whose source changed its rows
// since the drag began, so that a drop never acts on other rows than the user dragged.
class TableRowDrag {
public:
    static Ref<PasteboardItem> makeItem(const foundation::IndexSet& rows, const PasteboardType& type);
    // Adds the item to the pasteboard (the drag pasteboard is cleared when the drag begins).
    static bool write(Pasteboard& pasteboard, const foundation::IndexSet& rows, const PasteboardType& type);

    // The rows of the drag's first item; rowCount is the number of rows of the list the indexes point into.
    static RowDragPayload read(const DraggingInfo& info, const PasteboardType& type, std::size_t rowCount);
    static RowDragPayload read(const Pasteboard& pasteboard, const PasteboardType& type,
                               std::size_t rowCount);
    static RowDragPayload decode(const foundation::Data& data, std::size_t rowCount);
};

} // namespace appkit
