/*
 * Checks the binary form of an index set: what is archived reads back equal, and damaged or
 * non-canonical bytes are refused with the right error code. Damaged inputs come from two sources:
 * a valid archive that is cut, extended or altered, and headers and ranges built by hand with
 * archiveOf, which can state things a real set cannot hold.
 */
#include <foundation/Error.h>
#include <foundation/KeyedArchiver.h>
#include <foundation/KeyedUnarchiver.h>

#include <gtest/gtest.h>

using foundation::Data;
using foundation::Error;
using foundation::IndexSet;
using foundation::KeyedArchiver;
using foundation::KeyedUnarchiver;
using foundation::Range;

namespace {

// Writes the lowest byte first, so 0x0102 in two bytes becomes 02 01. A count of bytes above 8
// would shift past the width of the value.
void putLittleEndian(Data& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// An archive header claiming `count` ranges, followed by the given ranges.
Data archiveOf(std::uint32_t count, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges,
               std::uint8_t version = 1, std::uint8_t kind = 1) {
    // Ten bytes of header (four of magic, version, kind, a four-byte count), then sixteen for each
    // range. The count is written as given, so it can disagree with the ranges that follow.
    Data out{'V', 'L', 'K', 'A', version, kind};
    putLittleEndian(out, count, 4);
    for (auto [location, length] : ranges) {
        putLittleEndian(out, location, 8);
        putLittleEndian(out, length, 8);
    }
    return out;
}

} // namespace

TEST(KeyedArchive, IndexSetsRoundTrip) {
    IndexSet sparse{0, 2, 3, 4, 100};
    // Ends at maxIndex - 1, the highest index a range may cover: the range {maxIndex, 1} is
    // refused below.
    sparse.insert(Range{IndexSet::maxIndex - 10, 10});
    for (const IndexSet& set : {IndexSet{}, IndexSet{7}, sparse}) {
        Data bytes = KeyedArchiver::archive(set);
        EXPECT_EQ(bytes.size(), KeyedArchiver::headerSize + set.ranges().size() * KeyedArchiver::rangeSize);
        EXPECT_EQ(KeyedUnarchiver::unarchiveIndexSet(bytes), set);
    }
}

TEST(KeyedArchive, BadInputIsRejected) {
    Data valid = KeyedArchiver::archive(IndexSet{1, 2, 5});
    Data truncated(valid.begin(), valid.end() - 1);
    Data trailing = valid;
    trailing.push_back(0);
    Data badMagic = valid;
    badMagic[0] = 'X';
    struct Case {
        const char* name;
        Data bytes;
        Error::Code code;
    };
    // Ranges must be non-empty, ascending and apart. {2, 2} covers 2 and 3, so a range starting at
    // 4 should have been merged with it. Length 2^64 - 1 from location 1 wraps to 0 in 64 bits,
    // which a plain check of the end would let through.
    const std::vector<Case> cases = {
        {"empty", {}, Error::Code::corruptData},
        {"header cut short", Data(valid.begin(), valid.begin() + 7), Error::Code::corruptData},
        {"truncated range", truncated, Error::Code::corruptData},
        {"trailing bytes", trailing, Error::Code::corruptData},
        {"wrong magic", badMagic, Error::Code::corruptData},
        {"other version", archiveOf(0, {}, 2), Error::Code::unsupportedVersion},
        {"other kind", archiveOf(0, {}, 1, 9), Error::Code::corruptData},
        {"count without ranges", archiveOf(0xFFFFFFFF, {}), Error::Code::corruptData},
        {"too many ranges", archiveOf(KeyedUnarchiver::maxRanges + 1, {}), Error::Code::corruptData},
        {"empty range", archiveOf(1, {{5, 0}}), Error::Code::corruptData},
        {"index too large", archiveOf(1, {{IndexSet::maxIndex, 1}}), Error::Code::corruptData},
        {"length overflows", archiveOf(1, {{1, ~std::uint64_t{0}}}), Error::Code::corruptData},
        {"unsorted", archiveOf(2, {{10, 1}, {2, 1}}), Error::Code::corruptData},
        {"overlapping", archiveOf(2, {{2, 5}, {4, 1}}), Error::Code::corruptData},
        {"touching", archiveOf(2, {{2, 2}, {4, 1}}), Error::Code::corruptData},
    };
    for (const auto& c : cases) {
        try {
            KeyedUnarchiver::unarchiveIndexSet(c.bytes);
            ADD_FAILURE() << "accepted: " << c.name;
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), c.code) << c.name;
        }
    }
}
