#pragma once

#include <foundation/Data.h>
#include <foundation/IndexSet.h>

#include <cstddef>
#include <cstdint>

namespace foundation {

// The archive that row drags carry: an index set in a small binary form of our own.
//
//     "VLKA"            magic, 4 bytes
//     version           1 byte (1)
//     kind              1 byte (1 = index set)
//     count             4 bytes, little endian: number of ranges
//     count times       location and length, 8 bytes each, little endian
//
// Ranges are written sorted, disjoint and non-adjacent, as IndexSet keeps them; KeyedUnarchiver accepts
// nothing else.
class KeyedArchiver {
public:
    static constexpr std::uint8_t magic[4] = {'V', 'L', 'K', 'A'};
    static constexpr std::uint8_t version = 1;
    static constexpr std::uint8_t indexSetKind = 1;
    static constexpr std::size_t headerSize = 10;
    static constexpr std::size_t rangeSize = 16;

    static Data archive(const IndexSet& set);
};

} // namespace foundation
