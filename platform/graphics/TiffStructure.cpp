/*
 * Parses a TIFF header and its directories out of a byte window of an image source, in either byte
 * order and in the classic or the big layout. The constructor settles the byte order, the layout
 * and the first directory's offset; directory() turns the bytes at such an offset into entries,
 * and integer(), integers() and text() decode one entry with the same settings. An entry's value
 * bytes stay in file order until then, so it must be decoded by the structure that read it.
 * Offsets count from the window's start, and read() adds the base.
 */
#include "graphics/TiffStructure_p.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace graphics {

namespace {

// A file with more entries than this in one directory is not a photo's.
constexpr std::uint64_t kMaxEntries = 1024;
constexpr unsigned kShortType = 3;
constexpr unsigned kLongType = 4;
constexpr unsigned kAsciiType = 2;
constexpr unsigned kOffsetType = 13;
constexpr unsigned kLong8Type = 16;
constexpr unsigned kOffset8Type = 18;

} // namespace

// m_valid is set last, so an early return leaves the structure invalid, and directory() then gives
// none whatever the offset.
TiffStructure::TiffStructure(const ImageSource& source, std::uint64_t base, std::uint64_t size)
    : m_source(source), m_base(base), m_size(size) {
    std::uint8_t header[16];
    if (!read(0, header, 8)) return;
    if (header[0] == 'M' && header[1] == 'M')
        m_bigEndian = true;
    else if (!(header[0] == 'I' && header[1] == 'I'))
        return;
    unsigned magic = u16(header + 2);
    if (magic == 42) {
        m_first = u32(header + 4);
    } else if (magic == 43) {
        // The big layout states its offset width, which must be 8, and keeps the first directory's
        // offset in bytes 8 to 15, past the 8 bytes read so far.
        if (u16(header + 4) != 8 || !read(8, header + 8, 8)) return;
        m_big = true;
        m_first = u64(header + 8);
    } else {
        return;
    }
    m_valid = true;
}

bool TiffStructure::read(std::uint64_t offset, void* out, std::size_t count) const {
    // The offset is compared first so that m_size - offset cannot wrap: with a size of 100, offset
    // 96 allows 4 bytes and refuses 5.
    return offset <= m_size && count <= m_size - offset &&
           m_source.read(m_base + offset, out, count) == count;
}

std::optional<ByteRange> TiffStructure::fileRange(std::uint64_t offset, std::uint64_t count) const {
    if (offset > m_size || count > m_size - offset) return std::nullopt;
    return ByteRange{m_base + offset, count};
}

// Built byte by byte, so the host's byte order and alignment do not matter: bytes 01 02 give 258
// big-endian and 513 little-endian.
unsigned TiffStructure::u16(const std::uint8_t* at) const {
    return m_bigEndian ? (unsigned(at[0]) << 8) | at[1] : at[0] | (unsigned(at[1]) << 8);
}

std::uint32_t TiffStructure::u32(const std::uint8_t* at) const {
    return m_bigEndian ? (std::uint32_t(u16(at)) << 16) | u16(at + 2)
                       : u16(at) | (std::uint32_t(u16(at + 2)) << 16);
}

std::uint64_t TiffStructure::u64(const std::uint8_t* at) const {
    return m_bigEndian ? (std::uint64_t(u32(at)) << 32) | u32(at + 4)
                       : u32(at) | (std::uint64_t(u32(at + 4)) << 32);
}

std::optional<std::vector<TiffEntry>> TiffStructure::directory(std::uint64_t offset,
                                                               std::uint64_t* next) const {
    if (!m_valid || offset == 0) return std::nullopt;
    const std::size_t countSize = m_big ? 8 : 2, entrySize = m_big ? 20 : 12, valueSize = m_big ? 8 : 4;
    std::uint8_t countBytes[8];
    if (!read(offset, countBytes, countSize)) return std::nullopt;
    std::uint64_t count = m_big ? u64(countBytes) : u16(countBytes);
    if (count > kMaxEntries) return std::nullopt;
    // Room for the entries and, behind them, for the next directory's offset: three classic
    // entries take 3 * 12 + 4 = 40 bytes.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * entrySize + valueSize);
    if (!read(offset + countSize, bytes.data(), bytes.size() - valueSize)) return std::nullopt;
    // When the next offset cannot be read it stays 0 and the entries are still returned, so a file
    // cut off right after them ends the chain here.
    if (next) {
        *next = 0;
        if (read(offset + countSize + count * entrySize, bytes.data() + bytes.size() - valueSize, valueSize))
            *next = m_big ? u64(bytes.data() + bytes.size() - valueSize)
                          : u32(bytes.data() + bytes.size() - valueSize);
    }
    std::vector<TiffEntry> entries(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::uint8_t* at = bytes.data() + i * entrySize;
        entries[i].tag = u16(at);
        entries[i].type = u16(at + 2);
        entries[i].count = m_big ? u64(at + 4) : u32(at + 4);
        // A classic entry fills the first four bytes of the value; the other four stay zero.
        std::memcpy(entries[i].value, at + (m_big ? 12 : 8), valueSize);
    }
    return entries;
}

std::optional<std::uint64_t> TiffStructure::integer(const TiffEntry& entry) const {
    if (entry.count != 1) return std::nullopt;
    switch (entry.type) {
    case kShortType:
        // A short takes the first two bytes of the field in either byte order, so it is not the
        // low half of a long.
        return u16(entry.value);
    case kLongType:
    case kOffsetType:
        return u32(entry.value);
    case kLong8Type:
    case kOffset8Type:
        return m_big ? std::optional<std::uint64_t>(u64(entry.value)) : std::nullopt;
    default:
        return std::nullopt;
    }
}

std::vector<std::uint64_t> TiffStructure::integers(const TiffEntry& entry, std::size_t limit) const {
    std::size_t width = entry.type == kShortType                                            ? 2
                        : entry.type == kLongType || entry.type == kOffsetType              ? 4
                        : (entry.type == kLong8Type || entry.type == kOffset8Type) && m_big ? 8
                                                                                            : 0;
    if (width == 0 || entry.count == 0) return {};
    std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(entry.count, limit));
    std::vector<std::uint8_t> bytes(count * width);
    const std::size_t inside = m_big ? 8 : 4;
    if (entry.count * width <= inside) {
        std::memcpy(bytes.data(), entry.value, bytes.size());
    } else {
        std::uint64_t at = m_big ? u64(entry.value) : u32(entry.value);
        if (!read(at, bytes.data(), bytes.size())) return {};
    }
    std::vector<std::uint64_t> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* at = bytes.data() + i * width;
        values[i] = width == 2 ? u16(at) : width == 4 ? u32(at) : u64(at);
    }
    return values;
}

std::optional<std::string> TiffStructure::text(const TiffEntry& entry) const {
    if (entry.type != kAsciiType || entry.count == 0 || entry.count > 64) return std::nullopt;
    std::string text(static_cast<std::size_t>(entry.count), '\0');
    if (entry.count <= (m_big ? 8u : 4u))
        std::memcpy(text.data(), entry.value, text.size());
    else if (!read(m_big ? u64(entry.value) : u32(entry.value), text.data(), text.size()))
        return std::nullopt;
    // A text without a null keeps its full count.
    if (auto end = text.find('\0'); end != std::string::npos) text.resize(end);
    return text;
}

} // namespace graphics
