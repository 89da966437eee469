/*
 * Carries row indexes through a pasteboard for drags that start and end in the same table. The
 * type made for a table has to be kept and passed to both writing and reading, since the two meet
 * only through it.
 */
#include <VelloranForPhotos/kit/PrivateRowDrag.h>

#include <appkit/DraggingInfo.h>
#include <appkit/Pasteboard.h>
#include <appkit/TableRowDrag.h>
#include <appkit/TableView.h>

#include <foundation/UUID.h>

namespace velloran {

const std::string& privateRowDragRunIdentifier() {
    // Made on the first call and then the same until the process ends.
    static const std::string identifier = foundation::UUID::random().uuidString();
    return identifier;
}

// Every call adds a fresh UUID, so two calls with one base give different types.
appkit::PasteboardType privateRowDragType(std::string_view base) {
    return std::string(base) + foundation::UUID::random().uuidString();
}

bool writePrivateRowDrag(appkit::Pasteboard& pasteboard, const foundation::IndexSet& rows,
                         const appkit::PasteboardType& type) {
    // An empty set returns false before the pasteboard is touched.
    if (rows.isEmpty()) return false;
    return appkit::TableRowDrag::write(pasteboard, rows, type);
}

std::optional<foundation::IndexSet> readPrivateRowDrag(const appkit::DraggingInfo& info,
                                                       const appkit::PasteboardType& type,
                                                       const appkit::TableView& table, std::size_t rowCount) {
    // Indexes only mean something in the table they were dragged from.
    if (info.draggingSource().get() != &table) return std::nullopt;
    auto payload = appkit::TableRowDrag::read(info, type, rowCount);
    if (!payload) return std::nullopt;
    return payload.rows;
}

} // namespace velloran
