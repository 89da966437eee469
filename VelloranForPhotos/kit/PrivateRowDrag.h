#pragma once

#include <appkit/Forward.h>
#include <appkit/PasteboardItem.h>

#include <foundation/IndexSet.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Row drags inside one table: the rows travel as one pasteboard item under a private type, holding the
// keyed archive of their index set. The type carries a random identifier, so a drag never matches
// anything outside this run of the program.
namespace velloran {

// The base ("private.pairsTableViewRow") followed directly by a new identifier in its 36-character text
// form: each call makes another type, so a table keeps the one it made for the whole run.
appkit::PasteboardType privateRowDragType(std::string_view base);
// One identifier made for the whole run, for a type that its owner builds itself.
const std::string& privateRowDragRunIdentifier();

// Puts the rows on the pasteboard as its one item. False when there are no rows.
bool writePrivateRowDrag(appkit::Pasteboard& pasteboard, const foundation::IndexSet& rows,
                         const appkit::PasteboardType& type);

// The dragged rows of a drop on `table`, checked as outside input: none when the drag came from another
// table (or from outside), does not carry the type, is unreadable or empty, names a row past `rowCount`
// (the rows of the list the indexes point into), or when the table's rows changed since it began.
std::optional<foundation::IndexSet> readPrivateRowDrag(const appkit::DraggingInfo& info,
                                                       const appkit::PasteboardType& type,
                                                       const appkit::TableView& table, std::size_t rowCount);

} // namespace velloran
