#include <foundation/KeyedArchiver.h>

#include <iterator>

namespace foundation {

namespace {

void appendLittleEndian(Data& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

Data KeyedArchiver::archive(const IndexSet& set) {
    Data out(std::begin(magic), std::end(magic));
    out.reserve(headerSize + set.ranges().size() * rangeSize);
    out.push_back(version);
    out.push_back(indexSetKind);
    appendLittleEndian(out, set.ranges().size(), 4);
    for (const auto& range : set.ranges()) {
        appendLittleEndian(out, range.location, 8);
        appendLittleEndian(out, range.length, 8);
    }
    return out;
}

} // namespace foundation
