/*
 * Walks a JPEG's segments to the first Exif one, then the entries of the first directory in the
 * TIFF block inside it. Each step checks that its bytes exist before reading them, and whatever
 * does not fit gives 1.
 */
#include "host/ExifOrientation.h"

#include <cstring>

namespace host {

namespace {

// Every read is bounds-checked: the file is outside input.
struct Reader {
    std::span<const std::uint8_t> bytes;
    bool bigEndian{false};

    bool has(std::size_t offset, std::size_t count) const {
        // Comparing the offset first keeps the subtraction from wrapping: offset 10 in 8 bytes
        // fails before 8 - 10 is computed.
        return offset <= bytes.size() && count <= bytes.size() - offset;
    }
    // Does no check itself: callers must have passed has() for these bytes.
    unsigned u16(std::size_t offset) const {
        return bigEndian ? (bytes[offset] << 8) | bytes[offset + 1]
                         : bytes[offset] | (bytes[offset + 1] << 8);
    }
    std::uint32_t u32(std::size_t offset) const {
        return bigEndian ? (std::uint32_t(u16(offset)) << 16) | u16(offset + 2)
                         : u16(offset) | (std::uint32_t(u16(offset + 2)) << 16);
    }
};

int orientationInTIFF(std::span<const std::uint8_t> tiff) {
    Reader reader{tiff};
    if (!reader.has(0, 8)) return 1;
    if (tiff[0] == 'M' && tiff[1] == 'M')
        reader.bigEndian = true;
    else if (!(tiff[0] == 'I' && tiff[1] == 'I'))
        return 1;
    std::size_t ifd = reader.u32(4);
    if (!reader.has(ifd, 2)) return 1;
    unsigned count = reader.u16(ifd);
    for (unsigned i = 0; i < count; ++i) {
        // Entries are 12 bytes each after a 2-byte count: with the directory at 8, entry 1 starts
        // at 8 + 2 + 12 = 22 and its value at 30.
        std::size_t entry = ifd + 2 + std::size_t(i) * 12;
        if (!reader.has(entry, 12)) return 1;
        if (reader.u16(entry) == 0x0112) {
            unsigned value = reader.u16(entry + 8);
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
    }
    return 1;
}

} // namespace

int exifOrientationOfJPEG(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return 1;
    std::size_t offset = 2;
    while (offset + 4 <= bytes.size() && bytes[offset] == 0xFF) {
        unsigned marker = bytes[offset + 1];
        std::size_t length = (std::size_t(bytes[offset + 2]) << 8) | bytes[offset + 3];
        // Compressed picture data follows the 0xDA marker, so the search ends there. A length
        // counts its own two bytes and so is at least 2.
        if (marker == 0xDA || length < 2 || offset + 2 + length > bytes.size()) return 1;
        auto segment = bytes.subspan(offset + 4, length - 2);
        if (marker == 0xE1 && segment.size() > 6 && std::memcmp(segment.data(), "Exif\0\0", 6) == 0)
            return orientationInTIFF(segment.subspan(6));
        // A segment at 2 with length 16 has 14 bytes of payload from 6, and the next marker is at
        // 20.
        offset += 2 + length;
    }
    return 1;
}

} // namespace host
