#pragma once

#include <foundation/Data.h>
#include <foundation/IndexSet.h>

#include <cstddef>
#include <span>

namespace foundation {

// Reads what KeyedArchiver writes. Drag payloads come from outside, so the reader trusts nothing: it throws
// foundation::Error (corruptData, or unsupportedVersion for another version) for a wrong magic or kind, a
// size that does not match the count (truncated or with trailing bytes), more than maxRanges ranges, an
// empty range, an index at or past IndexSet::maxIndex, or ranges out of order, overlapping or touching.
class KeyedUnarchiver {
public:
    static constexpr std::size_t maxRanges = 1 << 20;

    static IndexSet unarchiveIndexSet(std::span<const std::uint8_t> bytes);
    static IndexSet unarchiveIndexSet(const Data& bytes) {
        return unarchiveIndexSet(std::span<const std::uint8_t>(bytes));
    }
};

} // namespace foundation
