/*
 * Builds picture files in memory so that tests can choose each tag and sample. The entry makers
 * encode values as bytes, and buildTIFF lays the entries out and turns links, given as indexes,
 * into file offsets. exifTIFF produces a metadata block that withExif and pngWithExif splice into
 * an existing JPEG or PNG, while rgbTIFF, minimalDNG and dngWithPreview produce whole pictures.
 * The functions return new byte vectors and share no state.
 */
#pragma once

// Small TIFF-structured files made by the tests: EXIF blocks for JPEGs, plain RGB TIFFs and minimal
// DNGs. Little-endian; directories are laid out one after another, then the values that do not fit
// in an entry, then the blobs (strips).

#include <graphics/Bitmap.h>
#include <graphics/ImageCodec.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tiff_fixtures {

// TIFF's own field type codes, written unchanged into each entry, so the numbers must not be
// renumbered.
enum : std::uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kSRational = 10 };

// One directory entry before layout. Its value is either the bytes in data or a link to a
// directory or blob, whose offset is known only once buildTIFF has placed everything.
struct Entry {
    std::uint16_t tag{0};
    std::uint16_t type{kShort};
    // Counts values, not bytes: three shorts have a count of 3 and six bytes of data, and a
    // rational counts once for its eight bytes.
    std::uint32_t count{1};
    std::vector<std::uint8_t> data; // the value bytes, little-endian
    // An index into buildTIFF's ifds, with -1 for no link; it is tested before offsetOfBlob.
    int offsetOfIFD{-1};            // the value is the offset of that directory
    int offsetOfBlob{-1};           // the value is the offset of that blob
};

// Keeps the low 16 bits and drops the rest; put32 relies on this to write its high half.
inline void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Takes 32-bit values for convenience, but each must fit in 16 bits because put16 cuts it.
inline Entry shorts(std::uint16_t tag, std::vector<std::uint32_t> values) {
    Entry entry{tag, kShort, std::uint32_t(values.size()), {}};
    for (auto v : values)
        put16(entry.data, v);
    return entry;
}
inline Entry longs(std::uint16_t tag, std::vector<std::uint32_t> values) {
    Entry entry{tag, kLong, std::uint32_t(values.size()), {}};
    for (auto v : values)
        put32(entry.data, v);
    return entry;
}
inline Entry bytes(std::uint16_t tag, std::vector<std::uint8_t> values) {
    return Entry{tag, kByte, std::uint32_t(values.size()), values};
}
// The terminating zero is part of the value and is counted: "abc" gives a count of 4.
inline Entry ascii(std::uint16_t tag, const std::string& text) {
    std::vector<std::uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    return Entry{tag, kAscii, std::uint32_t(data.size()), data};
}
// Each pair is a numerator, then a denominator. The cast keeps the two's complement bits, so
// negative numbers are written correctly.
inline Entry srationals(std::uint16_t tag, std::vector<std::pair<std::int32_t, std::int32_t>> values) {
    Entry entry{tag, kSRational, std::uint32_t(values.size()), {}};
    for (auto [n, d] : values) {
        put32(entry.data, std::uint32_t(n));
        put32(entry.data, std::uint32_t(d));
    }
    return entry;
}
inline Entry rationals(std::uint16_t tag, std::vector<std::pair<std::uint32_t, std::uint32_t>> values) {
    Entry entry{tag, kRational, std::uint32_t(values.size()), {}};
    for (auto [n, d] : values) {
        put32(entry.data, n);
        put32(entry.data, d);
    }
    return entry;
}
// The four zero bytes hold the place of a 32-bit offset. They are not written, but their size
// keeps the entry out of the data area when buildTIFF adds up the room.
inline Entry pointerToIFD(std::uint16_t tag, int ifd) {
    Entry entry{tag, kLong, 1, {0, 0, 0, 0}};
    entry.offsetOfIFD = ifd;
    return entry;
}
inline Entry pointerToBlob(std::uint16_t tag, int blob) {
    Entry entry{tag, kLong, 1, {0, 0, 0, 0}};
    entry.offsetOfBlob = blob;
    return entry;
}

// Entries of each directory must be given in ascending tag order.
inline std::vector<std::uint8_t> buildTIFF(const std::vector<std::vector<Entry>>& ifds,
                                           const std::vector<std::vector<std::uint8_t>>& blobs = {}) {
    // The first pass only computes offsets, since an entry may point to a directory or blob that
    // comes later. Its sums must match what the second pass writes, byte for byte.
    std::vector<std::size_t> ifdOffsets;
    // The header is 8 bytes: the byte order mark, 42 and the offset of the first directory.
    std::size_t offset = 8;
    for (const auto& ifd : ifds) {
        ifdOffsets.push_back(offset);
        // A directory is a 2-byte count, 12 bytes an entry and a 4-byte link. With two entries it
        // takes 30 bytes, so the next one starts at 38.
        offset += 2 + ifd.size() * 12 + 4;
    }
    std::size_t dataStart = offset;
    // Values over four bytes go to the data area, rounded up to an even size: 5 bytes take 6.
    for (const auto& ifd : ifds)
        for (const auto& entry : ifd)
            if (entry.data.size() > 4) offset += (entry.data.size() + 1) & ~std::size_t(1);
    std::vector<std::size_t> blobOffsets;
    for (const auto& blob : blobs) {
        blobOffsets.push_back(offset);
        offset += blob.size();
    }
    std::vector<std::uint8_t> out = {'I', 'I', 42, 0};
    put32(out, 8);
    std::vector<std::uint8_t> data;
    for (const auto& ifd : ifds) {
        put16(out, std::uint32_t(ifd.size()));
        for (const auto& entry : ifd) {
            put16(out, entry.tag);
            put16(out, entry.type);
            put32(out, entry.count);
            if (entry.offsetOfIFD >= 0) {
                // An index beyond the list throws from at() instead of writing a wrong offset.
                put32(out, std::uint32_t(ifdOffsets.at(std::size_t(entry.offsetOfIFD))));
            } else if (entry.offsetOfBlob >= 0) {
                put32(out, std::uint32_t(blobOffsets.at(std::size_t(entry.offsetOfBlob))));
            } else if (entry.data.size() <= 4) {
                // Short values sit in the entry itself, at its start, with zeros filling up the
                // four bytes.
                auto value = entry.data;
                value.resize(4, 0);
                out.insert(out.end(), value.begin(), value.end());
            } else {
                // The value lands behind those already collected. This is right only because the
                // padding below rounds as the first pass did.
                put32(out, std::uint32_t(dataStart + data.size()));
                data.insert(data.end(), entry.data.begin(), entry.data.end());
                if (data.size() % 2) data.push_back(0);
            }
        }
        // No directory links to a next one, so any after the first can be reached only through a
        // pointerToIFD entry.
        put32(out, 0);
    }
    // Data, then blobs, in the order in which the first pass assigned their offsets.
    out.insert(out.end(), data.begin(), data.end());
    for (const auto& blob : blobs)
        out.insert(out.end(), blob.begin(), blob.end());
    return out;
}

// The metadata a test wants in a file. The defaults leave every tag out.
struct ExifFields {
    int orientation{0}; // 0: no tag
    std::string dateTimeOriginal;
    std::string offsetTimeOriginal;
    // Zero is a rating that gets written, so absence needs a negative value.
    int rating{-1}; // -1: no tag
};

// Lets a test name just the leading fields it needs; the strings are taken by value and moved on.
inline ExifFields exifFields(int orientation, std::string date = "", std::string offset = "",
                             int rating = -1) {
    return ExifFields{orientation, std::move(date), std::move(offset), rating};
}

// Orientation and rating go into the first directory, the two times into a second one that is
// added only if it has an entry.
inline std::vector<std::uint8_t> exifTIFF(const ExifFields& fields) {
    std::vector<Entry> ifd0;
    if (fields.orientation) ifd0.push_back(shorts(0x0112, {std::uint32_t(fields.orientation)}));
    if (fields.rating >= 0) ifd0.push_back(shorts(0x4746, {std::uint32_t(fields.rating)}));
    std::vector<Entry> exif;
    if (!fields.dateTimeOriginal.empty()) exif.push_back(ascii(0x9003, fields.dateTimeOriginal));
    if (!fields.offsetTimeOriginal.empty()) exif.push_back(ascii(0x9011, fields.offsetTimeOriginal));
    if (exif.empty()) return buildTIFF({ifd0});
    // Links to index 1, the exif directory in the list below. Its tag is the highest of the three,
    // so adding it last keeps the order ascending.
    ifd0.push_back(pointerToIFD(0x8769, 1));
    return buildTIFF({ifd0, exif});
}

// The JPEG with an APP1 segment inserted right after its start marker.
inline std::vector<std::uint8_t> withSegment(std::vector<std::uint8_t> jpeg, const std::string& signature,
                                             const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> segment = {0xFF, 0xE1};
    // The length counts its own two bytes but not the marker: a 6-byte signature and a 100-byte
    // payload give 108. It is stored high byte first in 16 bits, so the sum must not exceed 65535.
    std::size_t length = 2 + signature.size() + payload.size();
    segment.push_back(std::uint8_t(length >> 8));
    segment.push_back(std::uint8_t(length));
    segment.insert(segment.end(), signature.begin(), signature.end());
    segment.insert(segment.end(), payload.begin(), payload.end());
    // The start marker takes the first two bytes, so the input must hold at least those.
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

inline std::vector<std::uint8_t> withExif(std::vector<std::uint8_t> jpeg, const ExifFields& fields) {
    // The explicit size keeps both zero bytes of the signature; without it the string would end at
    // the first.
    return withSegment(std::move(jpeg), std::string("Exif\0\0", 6), exifTIFF(fields));
}

// Carries the rating as an XMP text attribute rather than as an EXIF tag. Any integer is written,
// negative ones included.
inline std::vector<std::uint8_t> withXMPRating(std::vector<std::uint8_t> jpeg, int rating) {
    std::string packet = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description xmp:Rating=\"" +
                         std::to_string(rating) + "\"/></rdf:RDF></x:xmpmeta>";
    // The signature is 28 characters and a zero byte, which the size of 29 keeps.
    return withSegment(std::move(jpeg), std::string("http://ns.adobe.com/xap/1.0/\0", 29),
                       std::vector<std::uint8_t>(packet.begin(), packet.end()));
}

// PNG's chunk checksum: CRC-32 over the chunk's type and data.
inline std::uint32_t pngCRC(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // Takes one bit a turn. The subtraction gives all ones if the low bit is set and zero
        // otherwise, so the polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

enum class ChunkPlace { afterHeader, beforeEnd };

// The PNG with an eXIf chunk of the fields, right after its header or just before its end chunk (where
// some writers add it, behind the picture's data).
inline std::vector<std::uint8_t> pngWithExif(std::vector<std::uint8_t> png, const ExifFields& fields,
                                             ChunkPlace place = ChunkPlace::afterHeader) {
    auto tiff = exifTIFF(fields);
    // PNG numbers are written high byte first, unlike those of the TIFF block inside. The length
    // covers the data alone, not the type or the checksum.
    std::vector<std::uint8_t> chunk;
    for (int shift : {24, 16, 8, 0})
        chunk.push_back(std::uint8_t(tiff.size() >> shift));
    chunk.insert(chunk.end(), {'e', 'X', 'I', 'f'});
    chunk.insert(chunk.end(), tiff.begin(), tiff.end());
    // Skips the four length bytes, so the sum covers the type and the data. It must be taken
    // before the checksum itself is appended.
    std::uint32_t crc = pngCRC(chunk.data() + 4, chunk.size() - 4);
    for (int shift : {24, 16, 8, 0})
        chunk.push_back(std::uint8_t(crc >> shift));
    // The signature (8 bytes), then IHDR: length, type, 13 bytes of data, checksum. IEND is the last 12.
    std::size_t at = place == ChunkPlace::afterHeader ? 8 + 25 : png.size() - 12;
    // After the header means byte 33, which is 8 + 25. Both places lie between whole chunks, so
    // the existing checksums stay valid.
    png.insert(png.begin() + std::ptrdiff_t(at), chunk.begin(), chunk.end());
    return png;
}

// An uncompressed 8-bit RGB TIFF of the bitmap's pixels, in the order given, tagged with `orientation`.
inline std::vector<std::uint8_t> rgbTIFF(const graphics::Bitmap& bitmap, int orientation) {
    // Rows from the top, three bytes a pixel; the bitmap's fourth channel is left out.
    std::vector<std::uint8_t> strip;
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            for (int c = 0; c < 3; ++c)
                strip.push_back(bitmap.pixel(x, y)[c]);
    // The whole picture is one strip, so the rows in it equal the height and its byte count is the
    // strip's size.
    std::vector<Entry> ifd0 = {
        longs(256, {std::uint32_t(bitmap.width)}),
        longs(257, {std::uint32_t(bitmap.height)}),
        shorts(258, {8, 8, 8}),
        shorts(259, {1}),
        shorts(262, {2}),
        pointerToBlob(273, 0),
        shorts(274, {std::uint32_t(orientation)}),
        shorts(277, {3}),
        longs(278, {std::uint32_t(bitmap.height)}),
        longs(279, {std::uint32_t(strip.size())}),
        shorts(284, {1}),
    };
    // The strip is blob 0, which the entry for tag 273 points to.
    return buildTIFF({ifd0}, {strip});
}

} // namespace tiff_fixtures

namespace tiff_fixtures {

// A minimal uncompressed DNG: 16-bit RGGB samples, the left half bright and the right half dark,
// tagged with `orientation`. libraw refuses pictures under 22 pixels a side, so keep them larger.
inline std::vector<std::uint8_t> minimalDNG(int width, int height, int orientation) {
    // One 16-bit sample a pixel. The split is at width / 2 rounded down, so a width of 25 has 12
    // bright columns and 13 dark ones.
    std::vector<std::uint8_t> strip;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put16(strip, x < width / 2 ? 60000 : 4000);
    // A 3 by 3 identity matrix, row by row, as numerator and denominator pairs.
    std::vector<std::pair<std::int32_t, std::int32_t>> identity = {{1, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1},
                                                                   {0, 1}, {0, 1}, {0, 1}, {1, 1}};
    // The sensor's 2 by 2 pattern is given as 0, 1, 1, 2: red and green, then green and blue.
    std::vector<Entry> ifd0 = {
        longs(254, {0}),
        longs(256, {std::uint32_t(width)}),
        longs(257, {std::uint32_t(height)}),
        shorts(258, {16}),
        shorts(259, {1}),
        shorts(262, {32803}),
        ascii(271, "Velloran"),
        ascii(272, "Test Camera"),
        pointerToBlob(273, 0),
        shorts(274, {std::uint32_t(orientation)}),
        shorts(277, {1}),
        longs(278, {std::uint32_t(height)}),
        longs(279, {std::uint32_t(strip.size())}),
        shorts(284, {1}),
        shorts(33421, {2, 2}),
        bytes(33422, {0, 1, 1, 2}),
        bytes(50706, {1, 4, 0, 0}),
        ascii(50708, "Velloran Test Camera"),
        longs(50717, {65535}),
        srationals(50721, identity),
        rationals(50728, {{1, 1}, {1, 1}, {1, 1}}),
        shorts(50778, {21}),
    };
    return buildTIFF({ifd0}, {strip});
}

// A DNG as cameras write them: a small RGB preview in the first directory and the raw samples (as in
// minimalDNG) in a sub-directory. The preview is a flat `previewColour` (RGBA), stored as is or, with
// `jpegPreview`, as a JPEG; `rawCompression` other than 1 marks the raw samples as packed in a way no
// reader knows.
inline std::vector<std::uint8_t> dngWithPreview(int previewWidth, int previewHeight,
                                                std::uint32_t previewColour, int width, int height,
                                                bool jpegPreview = false, std::uint32_t rawCompression = 1) {
    std::vector<std::uint8_t> preview;
    // The two branches produce the same flat colour; the first as one compressed JPEG, the second
    // as plain RGB bytes.
    if (jpegPreview) {
        graphics::Bitmap flat(previewWidth, previewHeight);
        for (int y = 0; y < previewHeight; ++y)
            for (int x = 0; x < previewWidth; ++x)
                flat.setRGBA(x, y, previewColour);
        preview = graphics::encodeJPEG(flat, 0.95);
    } else {
        // Red is the top byte of the colour: 0x11223344 gives 11, 22, 33, and the alpha, 44, is
        // dropped.
        for (int i = 0; i < previewWidth * previewHeight; ++i)
            for (int shift : {24, 16, 8})
                preview.push_back(std::uint8_t(previewColour >> shift));
    }
    // Always plain 16-bit samples. Another rawCompression changes just the tag, not these bytes.
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put16(raw, x < width / 2 ? 60000 : 4000);
    std::vector<std::pair<std::int32_t, std::int32_t>> identity = {{1, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1},
                                                                   {0, 1}, {0, 1}, {0, 1}, {1, 1}};
    // Two tags follow jpegPreview so that they agree with how the preview was stored. The strip
    // size comes from the finished bytes, as a JPEG's length cannot be computed from its
    // dimensions.
    std::vector<Entry> ifd0 = {
        longs(254, {1}),
        longs(256, {std::uint32_t(previewWidth)}),
        longs(257, {std::uint32_t(previewHeight)}),
        shorts(258, {8, 8, 8}),
        shorts(259, {jpegPreview ? 7u : 1u}),
        shorts(262, {jpegPreview ? 6u : 2u}),
        ascii(271, "Velloran"),
        ascii(272, "Test Camera"),
        pointerToBlob(273, 0),
        shorts(274, {1}),
        shorts(277, {3}),
        longs(278, {std::uint32_t(previewHeight)}),
        longs(279, {std::uint32_t(preview.size())}),
        shorts(284, {1}),
        pointerToIFD(330, 1),
        bytes(50706, {1, 4, 0, 0}),
        ascii(50708, "Velloran Test Camera"),
        srationals(50721, identity),
        rationals(50728, {{1, 1}, {1, 1}, {1, 1}}),
        shorts(50778, {21}),
    };
    // Repeats the size and strip tags for the raw picture; the camera names and colour matrix stay
    // in the first directory.
    std::vector<Entry> sub = {
        longs(254, {0}),
        longs(256, {std::uint32_t(width)}),
        longs(257, {std::uint32_t(height)}),
        shorts(258, {16}),
        shorts(259, {rawCompression}),
        shorts(262, {32803}),
        pointerToBlob(273, 1),
        shorts(277, {1}),
        longs(278, {std::uint32_t(height)}),
        longs(279, {std::uint32_t(raw.size())}),
        shorts(284, {1}),
        shorts(33421, {2, 2}),
        bytes(33422, {0, 1, 1, 2}),
        longs(50717, {65535}),
    };
    // Both orders matter: the links above refer to sub as directory 1, the preview as blob 0 and
    // the raw samples as blob 1.
    return buildTIFF({ifd0, sub}, {preview, raw});
}

} // namespace tiff_fixtures
