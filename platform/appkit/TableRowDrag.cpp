/*
 * Packs a set of row indexes into a pasteboard item and unpacks it again, giving a reason when it
 * can't be used. Reading goes in stages, from the drag to its pasteboard to the bytes, and the
 * first stage that fails decides the reason; the rows are then left empty.
 */
#include <appkit/TableRowDrag.h>

#include <appkit/DraggingInfo.h>
#include <appkit/Pasteboard.h>

#include <foundation/Error.h>
#include <foundation/KeyedArchiver.h>
#include <foundation/KeyedUnarchiver.h>

namespace appkit {

Ref<PasteboardItem> TableRowDrag::makeItem(const foundation::IndexSet& rows, const PasteboardType& type) {
    auto item = foundation::make<PasteboardItem>();
    item->setData(foundation::KeyedArchiver::archive(rows), type);
    return item;
}

bool TableRowDrag::write(Pasteboard& pasteboard, const foundation::IndexSet& rows,
                         const PasteboardType& type) {
    return pasteboard.writeObjects({makeItem(rows, type)});
}

RowDragPayload TableRowDrag::read(const DraggingInfo& info, const PasteboardType& type,
                                  std::size_t rowCount) {
    if (!info.draggingPasteboard()) return {{}, RowDragProblem::noItem};
    // Once the source's rows changed, its indexes mean nothing, whatever they are.
    if (info.isSourceStale()) return {{}, RowDragProblem::stale};
    return read(*info.draggingPasteboard(), type, rowCount);
}

RowDragPayload TableRowDrag::read(const Pasteboard& pasteboard, const PasteboardType& type,
                                  std::size_t rowCount) {
    const auto& items = pasteboard.pasteboardItems();
    if (items.empty()) return {{}, RowDragProblem::noItem};
    // Only the first item is looked at; further items on the pasteboard are ignored.
    auto data = items.front()->data(type);
    if (!data) return {{}, RowDragProblem::missingType};
    return decode(*data, rowCount);
}

RowDragPayload TableRowDrag::decode(const foundation::Data& data, std::size_t rowCount) {
    foundation::IndexSet rows;
    // Bytes that don't decode become a result, so callers need no handler for foundation::Error.
    try {
        rows = foundation::KeyedUnarchiver::unarchiveIndexSet(data);
    } catch (const foundation::Error&) {
        return {{}, RowDragProblem::unreadable};
    }
    if (rows.isEmpty()) return {{}, RowDragProblem::empty};
    // The last index is the highest, so checking it covers the whole set: with 5 rows, 4 passes
    // and 5 is refused. The set must be known not to be empty before last() is read.
    if (*rows.last() >= rowCount) return {{}, RowDragProblem::outOfRange};
    return {std::move(rows), RowDragProblem::none};
}

} // namespace appkit
