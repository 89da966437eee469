#pragma once

#include <foundation/Data.h>
#include <foundation/IndexSet.h>

namespace quillet {

// The row index sets that drags carry, as keyed-archive data.
foundation::Data keyedArchive(const foundation::IndexSet& indexes);
// Drag data comes from outside: anything but a well-formed archive of an index set throws
// foundation::Error, and a drop that gets one must be refused.
foundation::IndexSet keyedUnarchive(const foundation::Data& data);

} // namespace quillet
