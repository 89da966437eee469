#pragma once

// Private to the codecs: a TIFF structure inside an image, classic or BigTIFF: the whole of a TIFF file,
// or the EXIF block of a JPEG segment, a PNG chunk, a HEIF item. Reads go through the image source, so that
// a file's directories are read where they are, a few bytes at a time; every offset and count is checked,
// since the file is outside input. Not a public header.

#include "graphics/ImageSource_p.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace graphics {

struct TiffEntry {
    unsigned tag{0};
    unsigned type{0};
    std::uint64_t count{0};
    // The value's bytes as the entry holds them: the value itself when it fits, else where it lies.
    std::uint8_t value[8]{};
};

class TiffStructure {
public:
    // Reads the header at `base`; isValid() is false when it is no TIFF header.
    TiffStructure(const ImageSource& source, std::uint64_t base, std::uint64_t size);

    bool isValid() const { return m_valid; }
    // Where the first directory lies.
    std::uint64_t firstDirectory() const { return m_first; }
    // The entries of the directory at `offset`, read in one piece, and where the next directory lies
    // (0 for none); none when the directory is broken.
    std::optional<std::vector<TiffEntry>> directory(std::uint64_t offset,
                                                    std::uint64_t* next = nullptr) const;

    // An integer held in the entry itself (a short, a long or, in a BigTIFF, a long 8), for a count of 1.
    std::optional<std::uint64_t> integer(const TiffEntry& entry) const;
    // The integers of a short, long or offset entry, inside it or where it points (at most `limit`).
    std::vector<std::uint64_t> integers(const TiffEntry& entry, std::size_t limit) const;
    // An ASCII text of at most 64 bytes, to its first null.
    std::optional<std::string> text(const TiffEntry& entry) const;

    // A piece of the structure, as offsets from its start, checked against its size.
    bool read(std::uint64_t offset, void* out, std::size_t count) const;
    // The same piece as a range of the whole file; none when it lies outside the structure.
    std::optional<ByteRange> fileRange(std::uint64_t offset, std::uint64_t count) const;

private:
    unsigned u16(const std::uint8_t* at) const;
    std::uint32_t u32(const std::uint8_t* at) const;
    std::uint64_t u64(const std::uint8_t* at) const;

    const ImageSource& m_source;
    std::uint64_t m_base{0};
    std::uint64_t m_size{0};
    bool m_bigEndian{false};
    bool m_big{false};
    bool m_valid{false};
    std::uint64_t m_first{0};
};

} // namespace graphics
