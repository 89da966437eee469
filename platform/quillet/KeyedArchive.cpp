/*
 * Passes index sets through foundation's keyed archiver and back; an error thrown while
 * unarchiving reaches the caller, as nothing here catches it.
 */
#include <quillet/KeyedArchive.h>

#include <foundation/KeyedArchiver.h>
#include <foundation/KeyedUnarchiver.h>

namespace quillet {

foundation::Data keyedArchive(const foundation::IndexSet& indexes) {
    return foundation::KeyedArchiver::archive(indexes);
}

foundation::IndexSet keyedUnarchive(const foundation::Data& data) {
    return foundation::KeyedUnarchiver::unarchiveIndexSet(data);
}

} // namespace quillet
