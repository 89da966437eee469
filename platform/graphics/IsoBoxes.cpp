/*
 * Walks the length-and-type boxes of ISO media files and gathers what a HEIF picture needs from
 * them. Top-level boxes are found by reading headers from the source; the meta box is then loaded
 * whole, and its inner boxes are walked in memory with a cursor that turns a read past the end
 * into a lasting failure. readHeifItems first collects the tables in one pass, whatever order they
 * come in, and only then joins them by item id. From the joined tables it works out orientations,
 * the primary item's size and the byte range of the Exif data.
 */
#include "graphics/IsoBoxes_p.h"

#include <algorithm>
#include <cstring>

namespace graphics {

namespace {

// More boxes than any picture file holds at one level, and a meta box larger than any picture's (a few
// kilobytes; a file of a thousand tiles holds some tens of kilobytes of item lists).
constexpr int kMaxBoxes = 4096;
// Compared with the declared size before the buffer is allocated, so a header claiming gigabytes
// costs no memory.
constexpr std::uint64_t kMaxMetaBytes = 16u << 20;

// A cursor over a box held in memory; a read past its end leaves it failed, and every later read gives 0.
class Fields {
public:
    // The end is clamped to the buffer but the start is not: callers must pass begin <= end, since
    // the room left is found by an unsigned subtraction. The vector is held by reference and must
    // outlive the cursor.
    Fields(const std::vector<std::uint8_t>& bytes, std::size_t begin, std::size_t end)
        : m_bytes(bytes), m_at(begin), m_end(std::min(end, bytes.size())) {}

    // Reads a big-endian number of up to eight bytes. A count of 0 gives 0 without failing, which
    // itemLocations relies on for the fields a file declares as zero bytes wide.
    std::uint64_t take(int count) {
        if (count == 0) return 0;
        // Compares with the room left instead of adding to m_at, so a huge count cannot wrap round
        // and pass.
        if (m_failed || count < 0 || m_end - m_at < static_cast<std::size_t>(count)) {
            m_failed = true;
            return 0;
        }
        auto value = bigEndianOf(m_bytes.data() + m_at, count);
        m_at += static_cast<std::size_t>(count);
        return value;
    }
    void skip(std::size_t count) {
        if (m_failed || m_end - m_at < count)
            m_failed = true;
        else
            m_at += count;
    }
    // Past a null-terminated text.
    void skipText() {
        while (!m_failed && m_at < m_end && m_bytes[m_at] != 0)
            ++m_at;
        skip(1);
    }
    bool failed() const { return m_failed; }
    std::size_t at() const { return m_at; }

private:
    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_at;
    std::size_t m_end;
    bool m_failed{false};
};

// The contents of a box, header excluded, as positions in the buffer it was parsed from; begin
// never exceeds end.
struct MemoryBox {
    std::uint32_t type{0};
    std::size_t begin{0};
    std::size_t end{0};
};

// The boxes of [begin, end) of a box held in memory.
std::vector<MemoryBox> memoryBoxes(const std::vector<std::uint8_t>& bytes, std::size_t begin,
                                   std::size_t end) {
    std::vector<MemoryBox> boxes;
    end = std::min(end, bytes.size());
    // The sum of a box's start and its size is the next box's start: a box at 100 with size 20 has
    // contents from 108 to 120, and the next begins at 120. Fewer than eight bytes left over
    // cannot hold a header and are ignored.
    while (begin + 8 <= end && boxes.size() < kMaxBoxes) {
        std::uint64_t size = bigEndianOf(bytes.data() + begin, 4);
        auto type = static_cast<std::uint32_t>(bigEndianOf(bytes.data() + begin + 4, 4));
        std::size_t header = 8;
        // A size of 1 means that the real size is a 64-bit number after the type, which makes the
        // header 16 bytes long.
        if (size == 1) {
            if (begin + 16 > end) break;
            size = bigEndianOf(bytes.data() + begin + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = end - begin;
        }
        // Requiring at least the header's length keeps begin <= end in the stored box and makes
        // the walk move forward each time. Boxes found before a bad one are kept.
        if (size < header || size > end - begin) break;
        boxes.push_back({type, begin + header, begin + static_cast<std::size_t>(size)});
        begin += static_cast<std::size_t>(size);
    }
    return boxes;
}

struct ItemLocation {
    int method{0};
    std::uint64_t offset{0};
    std::uint64_t length{0};
};

// Reads the iloc table: where each item's bytes lie. Field widths that cannot be handled give an
// empty map, and a table cut short gives the entries read before the cut. A repeated id keeps its
// last usable entry.
std::map<std::uint32_t, ItemLocation> itemLocations(const std::vector<std::uint8_t>& bytes,
                                                    const MemoryBox& box) {
    std::map<std::uint32_t, ItemLocation> locations;
    Fields fields(bytes, box.begin, box.end);
    int version = static_cast<int>(fields.take(1));
    fields.skip(3);
    int sizes = static_cast<int>(fields.take(2));
    // Four widths in bytes, packed four bits each: 0x4480 means 4-byte offsets, 4-byte lengths and
    // 8-byte bases. The lowest four bits are an index width only from version 1 on.
    int offsetSize = (sizes >> 12) & 15, lengthSize = (sizes >> 8) & 15, baseSize = (sizes >> 4) & 15;
    int indexSize = version >= 1 ? sizes & 15 : 0;
    auto valid = [](int size) { return size == 0 || size == 4 || size == 8; };
    if (!valid(offsetSize) || !valid(lengthSize) || !valid(baseSize) || !valid(indexSize)) return locations;
    std::uint64_t count = fields.take(version < 2 ? 2 : 4);
    // The count comes from the file and may be in the billions; the failed() test ends the loop as
    // soon as the data runs out.
    for (std::uint64_t i = 0; i < count && !fields.failed() && locations.size() < kMaxBoxes; ++i) {
        auto id = static_cast<std::uint32_t>(fields.take(version < 2 ? 2 : 4));
        ItemLocation location;
        // Tells what the offset is counted from: 0 is the start of the file, 1 the contents of the
        // idat box. readHeifItems ignores an Exif item with any other value.
        if (version >= 1) location.method = static_cast<int>(fields.take(2) & 15);
        fields.skip(2);
        std::uint64_t base = fields.take(baseSize);
        std::uint64_t extents = fields.take(2);
        bool whole = true;
        for (std::uint64_t e = 0; e < extents && !fields.failed(); ++e) {
            // Read just to move past it; the later fields would be misaligned otherwise.
            fields.take(indexSize);
            std::uint64_t offset = fields.take(offsetSize), length = fields.take(lengthSize);
            // Only a piece in one run is read: an Exif item in several pieces is left out.
            if (e == 0) {
                location.offset = base + offset;
                location.length = length;
            } else {
                whole = false;
            }
        }
        // An entry without extents is stored with length 0, which the reader of the Exif item
        // turns down by its length test.
        if (whole && !fields.failed()) locations[id] = location;
    }
    return locations;
}

// The EXIF orientation of one irot or imir property.
int orientationOfProperty(std::uint32_t type, std::uint8_t value) {
    // Anything that is not irot is taken for imir, so the caller has to filter the type first. An
    // irot value of 1, a quarter turn anticlockwise, gives orientation 8.
    if (type == fourCC("irot")) {
        // Quarter turns anticlockwise.
        switch (value & 3) {
        case 1:
            return 8;
        case 2:
            return 3;
        case 3:
            return 6;
        default:
            return 1;
        }
    }
    // Mirrored about a vertical axis (left and right swap) or a horizontal one.
    return (value & 1) ? 4 : 2;
}

} // namespace

// Reads the 8 or 16 header bytes of each box and none of its contents, so a large media box costs
// no more than a small one. Offsets in the result count from the start of the source.
std::vector<IsoBox> isoBoxes(const ImageSource& source, std::uint64_t begin, std::uint64_t end) {
    std::vector<IsoBox> boxes;
    end = std::min(end, source.size());
    // The first test is needed because the end was clamped to the source's size: a start beyond it
    // would make the unsigned subtraction wrap.
    while (begin < end && end - begin >= 8 && boxes.size() < kMaxBoxes) {
        std::uint8_t header[16];
        if (source.read(begin, header, 8) != 8) break;
        std::uint64_t size = bigEndianOf(header, 4);
        auto type = static_cast<std::uint32_t>(bigEndianOf(header + 4, 4));
        std::uint64_t headerSize = 8;
        if (size == 1) {
            if (end - begin < 16 || source.read(begin + 8, header + 8, 8) != 8) break;
            size = bigEndianOf(header + 8, 8);
            headerSize = 16;
        } else if (size == 0) {
            size = end - begin;
        }
        if (size < headerSize || size > end - begin) break;
        boxes.push_back({type, begin + headerSize, size - headerSize});
        begin += size;
    }
    return boxes;
}

std::optional<IsoBox> findIsoBox(const ImageSource& source, std::uint64_t begin, std::uint64_t end,
                                 std::uint32_t type) {
    // The first match wins; later boxes of the same type are not seen.
    for (const auto& box : isoBoxes(source, begin, end))
        if (box.type == type) return box;
    return std::nullopt;
}

std::optional<HeifItems> readHeifItems(const ImageSource& source) {
    auto meta = findIsoBox(source, 0, source.size(), fourCC("meta"));
    // The four bytes are the version and flags that the walk below starts after.
    if (!meta || meta->size < 4 || meta->size > kMaxMetaBytes) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(meta->size));
    if (source.read(meta->offset, bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;

    HeifItems items;
    std::map<std::uint32_t, std::uint32_t> types;
    std::map<std::uint32_t, ItemLocation> locations;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> descriptions; // Exif item, item it describes
    // Kept in file order, because associations refer to a property by its position in this list.
    std::vector<MemoryBox> properties;
    std::map<std::uint32_t, std::vector<std::uint16_t>> associations;
    std::optional<MemoryBox> itemData;
    bool sawPrimary = false;
    // A full box: its version and flags come first.
    for (const auto& box : memoryBoxes(bytes, 4, bytes.size())) {
        Fields fields(bytes, box.begin, box.end);
        if (box.type == fourCC("pitm")) {
            int version = static_cast<int>(fields.take(1));
            fields.skip(3);
            items.primary = static_cast<std::uint32_t>(fields.take(version == 0 ? 2 : 4));
            sawPrimary = !fields.failed();
        } else if (box.type == fourCC("iinf")) {
            int version = static_cast<int>(fields.take(1));
            fields.skip(3);
            // The entry count is passed over; the walk finds the entries by their own sizes.
            fields.take(version == 0 ? 2 : 4);
            for (const auto& entry : memoryBoxes(bytes, fields.at(), box.end)) {
                if (entry.type != fourCC("infe")) continue;
                Fields info(bytes, entry.begin, entry.end);
                int entryVersion = static_cast<int>(info.take(1));
                info.skip(3);
                // Entries before version 2 carry no four-character item type, so they cannot be
                // recognised as Exif.
                if (entryVersion < 2) continue;
                auto id = static_cast<std::uint32_t>(info.take(entryVersion == 2 ? 2 : 4));
                info.skip(2);
                auto type = static_cast<std::uint32_t>(info.take(4));
                if (!info.failed()) types[id] = type;
            }
        } else if (box.type == fourCC("iloc")) {
            locations = itemLocations(bytes, box);
        } else if (box.type == fourCC("idat")) {
            itemData = box;
        } else if (box.type == fourCC("iref")) {
            int version = static_cast<int>(fields.take(1));
            fields.skip(3);
            int idSize = version == 0 ? 2 : 4;
            // If the version and flags were cut short, at() still lies inside the box and the walk
            // finds nothing.
            for (const auto& reference : memoryBoxes(bytes, fields.at(), box.end)) {
                if (reference.type != fourCC("cdsc")) continue;
                Fields ids(bytes, reference.begin, reference.end);
                auto from = static_cast<std::uint32_t>(ids.take(idSize));
                std::uint64_t count = ids.take(2);
                for (std::uint64_t i = 0; i < count && !ids.failed(); ++i) {
                    auto to = static_cast<std::uint32_t>(ids.take(idSize));
                    if (!ids.failed()) descriptions.emplace_back(from, to);
                }
            }
        } else if (box.type == fourCC("iprp")) {
            // Unlike its neighbours, iprp has no version and flags, so its inner boxes start at
            // once.
            for (const auto& part : memoryBoxes(bytes, box.begin, box.end)) {
                if (part.type == fourCC("ipco")) {
                    properties = memoryBoxes(bytes, part.begin, part.end);
                } else if (part.type == fourCC("ipma")) {
                    Fields table(bytes, part.begin, part.end);
                    int version = static_cast<int>(table.take(1));
                    int flags = static_cast<int>(table.take(3));
                    std::uint64_t count = table.take(4);
                    for (std::uint64_t i = 0; i < count && !table.failed() && associations.size() < kMaxBoxes;
                         ++i) {
                        auto id = static_cast<std::uint32_t>(table.take(version < 1 ? 2 : 4));
                        std::uint64_t listed = table.take(1);
                        // Several ipma entries for one item add to the same list, in the order
                        // read. A table that ends midway adds a single 0, which the loop over
                        // associations skips as no property.
                        auto& list = associations[id];
                        for (std::uint64_t a = 0; a < listed && !table.failed(); ++a)
                            list.push_back(static_cast<std::uint16_t>((flags & 1) ? table.take(2) & 0x7FFF
                                                                                  : table.take(1) & 0x7F));
                    }
                }
            }
        }
    }
    // Without a readable primary item there is nothing to tie size, turn or Exif to.
    if (!sawPrimary) return std::nullopt;

    for (const auto& [id, list] : associations) {
        int orientation = 1;
        bool turned = false;
        std::optional<std::pair<int, int>> cropped;
        for (auto index : list) {
            // Indices count from 1: index 3 is properties[2], and 0 stands for none.
            if (index == 0 || index > properties.size()) continue;
            const MemoryBox& property = properties[index - 1];
            if (property.type == fourCC("ispe") && id == items.primary) {
                Fields size(bytes, property.begin, property.end);
                size.skip(4);
                // Capped at 2^30 so that the 32-bit value stays positive as an int.
                auto width = static_cast<int>(std::min<std::uint64_t>(size.take(4), 1u << 30));
                auto height = static_cast<int>(std::min<std::uint64_t>(size.take(4), 1u << 30));
                if (!size.failed() && width > 0 && height > 0)
                    items.primarySize = std::make_pair(width, height);
            } else if (property.type == fourCC("clap") && id == items.primary) {
                // Width and height as fractions; the offsets do not change the size.
                Fields aperture(bytes, property.begin, property.end);
                // Separate declarators are evaluated left to right, which keeps the reads in file
                // order; arguments of one call would have no such guarantee.
                const std::uint64_t widthN = aperture.take(4), widthD = aperture.take(4);
                const std::uint64_t heightN = aperture.take(4), heightD = aperture.take(4);
                // Zero denominators would divide by zero, and numerators below 2^31 keep the
                // rounded quotient within an int.
                if (!aperture.failed() && widthD && heightD && widthN < (1u << 31) && heightN < (1u << 31)) {
                    // Rounds to nearest: 4001/2 becomes (4001 + 1) / 2 = 2001.
                    const auto width = static_cast<int>((widthN + widthD / 2) / widthD);
                    const auto height = static_cast<int>((heightN + heightD / 2) / heightD);
                    if (width > 0 && height > 0) cropped = std::make_pair(width, height);
                }
            } else if ((property.type == fourCC("irot") || property.type == fourCC("imir")) &&
                       property.end > property.begin) {
                // Starts from 1, upright, and folds in one property at a time. The listed order
                // matters, as turning then mirroring differs from mirroring then turning.
                orientation = composedOrientation(
                    orientation, orientationOfProperty(property.type, bytes[property.begin]));
                turned = true;
            }
        }
        if (turned) items.orientations[id] = orientation;
        // Applied after the whole list, so the crop wins even when clap is listed before ispe. A
        // crop without a known size is dropped.
        if (cropped && items.primarySize) items.primarySize = cropped;
    }

    // The Exif item that describes the primary item; failing that, the only one.
    std::optional<std::uint32_t> exifItem;
    int exifItems = 0;
    // The map is sorted by id, so the first candidate is the Exif item with the lowest id.
    for (const auto& [id, type] : types)
        if (type == fourCC("Exif")) {
            ++exifItems;
            if (!exifItem) exifItem = id;
        }
    // An item that describes the primary one replaces the first candidate. Testing count() before
    // indexing keeps types[from] from inserting an entry for an unknown id.
    for (const auto& [from, to] : descriptions)
        if (to == items.primary && types.count(from) && types[from] == fourCC("Exif")) exifItem = from;
    bool describesPrimary =
        std::any_of(descriptions.begin(), descriptions.end(), [&](const auto& description) {
            return exifItem && description.first == *exifItem && description.second == items.primary;
        });
    // With two Exif items and neither describing the primary, none is used; a single one is
    // accepted even if no reference names it.
    if (exifItem && (describesPrimary || exifItems == 1)) {
        auto found = locations.find(*exifItem);
        if (found != locations.end() && found->second.length > 4) {
            // An item in the idat box lies in the meta box read already; others lie in the file.
            std::uint64_t offset = found->second.offset;
            bool known = found->second.method == 0;
            if (found->second.method == 1 && itemData) {
                // The idat position is relative to the meta contents: with those at 40 in the
                // file, idat contents at 300 and an item offset of 10, the item starts at 350.
                offset += meta->offset + itemData->begin;
                known = true;
            }
            std::uint8_t head[4];
            if (known && source.read(offset, head, 4) == 4) {
                // The item starts with where its TIFF header lies past these four bytes.
                std::uint64_t skip = 4 + bigEndianOf(head, 4);
                // For an item at 1000 of length 500 whose first four bytes give 6, skip is 10 and
                // the TIFF data is the 490 bytes from 1010. A skip that leaves nothing gives no
                // Exif, while the other results still stand.
                if (skip < found->second.length)
                    items.exif = ByteRange{offset + skip, found->second.length - skip};
            }
        }
    }
    return items;
}

} // namespace graphics
