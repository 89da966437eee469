#pragma once

#include <foundation/IndexSet.h>
#include <foundation/Range.h>

// What the table's sources share about row indexes.
namespace appkit::tableRows {

inline bool inRange(int row, int count) {
    return row >= 0 && row < count;
}

// The indexes below count.
inline foundation::IndexSet limitedTo(const foundation::IndexSet& indexes, int count) {
    foundation::IndexSet result = indexes;
    if (count <= 0)
        result.removeAll();
    else
        result.remove(
            foundation::Range{static_cast<std::size_t>(count), foundation::IndexSet::maxIndex - count});
    return result;
}

} // namespace appkit::tableRows
