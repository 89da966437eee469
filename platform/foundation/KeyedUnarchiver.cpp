#include <foundation/KeyedUnarchiver.h>

#include <foundation/Error.h>
#include <foundation/KeyedArchiver.h>

#include <algorithm>

namespace foundation {

namespace {

std::uint64_t readLittleEndian(const std::uint8_t* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

[[noreturn]] void reject(const std::string& reason) {
    throw Error(Error::Code::corruptData, "index set archive: " + reason);
}

} // namespace

IndexSet KeyedUnarchiver::unarchiveIndexSet(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < KeyedArchiver::headerSize) reject("too short");
    if (!std::equal(KeyedArchiver::magic, KeyedArchiver::magic + 4, bytes.begin())) reject("not an archive");
    if (bytes[4] != KeyedArchiver::version)
        throw Error(Error::Code::unsupportedVersion, "index set archive version " + std::to_string(bytes[4]));
    if (bytes[5] != KeyedArchiver::indexSetKind) reject("not an index set");
    std::uint64_t count = readLittleEndian(bytes.data() + 6, 4);
    if (count > maxRanges) reject("too many ranges");
    if (bytes.size() != KeyedArchiver::headerSize + count * KeyedArchiver::rangeSize)
        reject(bytes.size() < KeyedArchiver::headerSize + count * KeyedArchiver::rangeSize
                   ? "truncated"
                   : "trailing bytes");

    std::vector<Range> ranges;
    ranges.reserve(static_cast<std::size_t>(count));
    const std::uint8_t* cursor = bytes.data() + KeyedArchiver::headerSize;
    for (std::uint64_t i = 0; i < count; ++i, cursor += KeyedArchiver::rangeSize) {
        std::uint64_t location = readLittleEndian(cursor, 8);
        std::uint64_t length = readLittleEndian(cursor + 8, 8);
        if (length == 0) reject("empty range");
        if (location >= IndexSet::maxIndex || length > IndexSet::maxIndex - location)
            reject("index out of range");
        if (!ranges.empty() && location <= ranges.back().end()) reject("ranges out of order or overlapping");
        ranges.push_back(Range{static_cast<std::size_t>(location), static_cast<std::size_t>(length)});
    }
    IndexSet set;
    for (const auto& range : ranges)
        set.insert(range);
    return set;
}

} // namespace foundation
