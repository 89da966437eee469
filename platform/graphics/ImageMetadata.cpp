// Where each format keeps its EXIF block and the JPEG pictures it embeds beside its main one. Every piece
// is found by reading headers only; every size and offset is checked against the file.
#include "graphics/ImageSource_p.h"

#include "graphics/IsoBoxes_p.h"
#include "graphics/TiffStructure_p.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace graphics {

namespace {

constexpr unsigned kSubIFDsTag = 0x014A;
constexpr unsigned kCompressionTag = 0x0103;
constexpr unsigned kStripOffsetsTag = 0x0111;
constexpr unsigned kStripByteCountsTag = 0x0117;
constexpr unsigned kJPEGOffsetTag = 0x0201;
constexpr unsigned kJPEGLengthTag = 0x0202;
constexpr unsigned kMPEntryTag = 0xB002;
// Photoshop's image resources: its EXIF block, and the JPEG thumbnail of version 5 on.
constexpr unsigned kPhotoshopExifResource = 0x0422;
constexpr unsigned kPhotoshopColourProfileResource = 0x040F;
constexpr unsigned kPhotoshopThumbnailResource = 0x040C;
// More directories than a raw file's few, more segments than a photo's dozen.
constexpr int kMaxDirectories = 32;
constexpr int kMaxMetadataSegments = 4096;
constexpr int kMaxMetadataChunks = 1 << 16;
constexpr int kMaxResources = 1 << 16;

// A block that may start with the signature a JPEG segment gives it.
ByteRange pastExifSignature(const ImageSource& source, ByteRange block) {
    std::uint8_t signature[6];
    if (block.size > 6 && source.read(block.offset, signature, 6) == 6 &&
        std::memcmp(signature, "Exif\0\0", 6) == 0)
        return {block.offset + 6, block.size - 6};
    return block;
}

struct Segment {
    unsigned marker{0};
    ByteRange contents;
};

// A JPEG's segments before its picture's data.
std::vector<Segment> jpegSegments(const ImageSource& source) {
    std::vector<Segment> segments;
    std::uint64_t offset = 2;
    for (int count = 0; count < kMaxMetadataSegments; ++count) {
        std::uint8_t header[4];
        if (source.read(offset, header, 4) != 4 || header[0] != 0xFF) break;
        unsigned marker = header[1];
        std::uint64_t length = (std::uint64_t(header[2]) << 8) | header[3];
        if (marker == 0xDA || length < 2 || offset + 2 + length > source.size()) break;
        segments.push_back({marker, {offset + 4, length - 2}});
        offset += 2 + length;
    }
    return segments;
}

bool segmentStartsWith(const ImageSource& source, const ByteRange& range, std::string_view signature) {
    std::uint8_t head[16];
    return range.size >= signature.size() && signature.size() <= sizeof head &&
           source.read(range.offset, head, signature.size()) == signature.size() &&
           std::memcmp(head, signature.data(), signature.size()) == 0;
}

std::optional<ByteRange> pngExif(const ImageSource& source) {
    std::uint64_t offset = 8;
    for (int chunks = 0; chunks < kMaxMetadataChunks; ++chunks) {
        std::uint8_t header[8];
        if (source.read(offset, header, 8) != 8) break;
        std::uint64_t length = bigEndian32(header);
        if (length > 0x7FFFFFFF || std::memcmp(header + 4, "IEND", 4) == 0) break;
        if (std::memcmp(header + 4, "eXIf", 4) == 0)
            return pastExifSignature(
                source, {offset + 8, std::min(length, source.size() - std::min(source.size(), offset + 8))});
        offset += 12 + length;
    }
    return std::nullopt;
}

std::optional<ByteRange> webpExif(const ImageSource& source) {
    std::uint64_t offset = 12;
    for (int chunks = 0; chunks < kMaxMetadataChunks; ++chunks) {
        std::uint8_t header[8];
        if (source.read(offset, header, 8) != 8) break;
        std::uint64_t length = littleEndian32(header + 4);
        if (offset + 8 + length > source.size()) break;
        if (std::memcmp(header, "EXIF", 4) == 0) return pastExifSignature(source, {offset + 8, length});
        offset += 8 + length + (length & 1);
    }
    return std::nullopt;
}

// A JPEG XL container's Exif box: four bytes telling where its TIFF header lies past them, then the block.
// A box the container compresses (brob) is not read.
std::optional<ByteRange> jpegXLExif(const ImageSource& source) {
    auto box = findIsoBox(source, 0, source.size(), fourCC("Exif"));
    std::uint8_t head[4];
    if (!box || box->size <= 4 || source.read(box->offset, head, 4) != 4) return std::nullopt;
    std::uint64_t skip = 4 + std::uint64_t(bigEndian32(head));
    if (skip >= box->size) return std::nullopt;
    return ByteRange{box->offset + skip, box->size - skip};
}

// The EXIF of a JPEG 2000 file sits in a uuid box of a well-known name.
std::optional<ByteRange> jpeg2000Exif(const ImageSource& source) {
    static constexpr std::uint8_t exifUUID[16] = {'J', 'p', 'g', 'T', 'i', 'f', 'f', 'E',
                                                  'x', 'i', 'f', '-', '>', 'J', 'P', '2'};
    for (const auto& box : isoBoxes(source, 0, source.size())) {
        std::uint8_t uuid[16];
        if (box.type != fourCC("uuid") || box.size <= 16 || source.read(box.offset, uuid, 16) != 16 ||
            std::memcmp(uuid, exifUUID, 16) != 0)
            continue;
        return pastExifSignature(source, {box.offset + 16, box.size - 16});
    }
    return std::nullopt;
}

// Photoshop's image resources, one a block: a signature, an identifier, a padded name, then the data.
std::optional<ByteRange> photoshopResource(const ImageSource& source, unsigned identifier) {
    std::uint8_t word[4];
    if (source.read(26, word, 4) != 4) return std::nullopt;
    std::uint64_t offset = 30 + std::uint64_t(bigEndian32(word));
    if (source.read(offset, word, 4) != 4) return std::nullopt;
    const std::uint64_t end = std::min(source.size(), offset + 4 + bigEndian32(word));
    offset += 4;
    for (int count = 0; count < kMaxResources && offset + 12 <= end; ++count) {
        std::uint8_t header[7];
        if (source.read(offset, header, 7) != 7 || std::memcmp(header, "8BIM", 4) != 0) break;
        unsigned id = (unsigned(header[4]) << 8) | header[5];
        // The name's length byte and the name, padded to an even count.
        std::uint64_t name = (std::uint64_t(header[6]) + 2) & ~std::uint64_t(1);
        if (source.read(offset + 6 + name, word, 4) != 4) break;
        std::uint64_t size = bigEndian32(word);
        std::uint64_t data = offset + 6 + name + 4;
        if (data + size > end) break;
        if (id == identifier) return ByteRange{data, size};
        offset = data + size + (size & 1);
    }
    return std::nullopt;
}

std::optional<ByteRange> jpegExif(const ImageSource& source) {
    for (const auto& segment : jpegSegments(source))
        if (segment.marker == 0xE1 && segment.contents.size > 6 &&
            segmentStartsWith(source, segment.contents, std::string_view("Exif\0\0", 6)))
            return ByteRange{segment.contents.offset + 6, segment.contents.size - 6};
    return std::nullopt;
}

std::optional<ByteRange> rangeOfEntries(const TiffStructure& tiff, const std::vector<TiffEntry>& entries,
                                        unsigned offsetTag, unsigned lengthTag) {
    std::optional<std::uint64_t> offset, length;
    for (const auto& entry : entries) {
        if (entry.tag == offsetTag) offset = tiff.integer(entry);
        if (entry.tag == lengthTag) length = tiff.integer(entry);
    }
    if (!offset || !length || *length == 0) return std::nullopt;
    return tiff.fileRange(*offset, *length);
}

// The JPEG pictures of a TIFF structure's directories past the first (and the first's too `withFirst`,
// for a raw file, whose first directory is no picture of its own): an EXIF thumbnail, the previews and
// full-size JPEGs of a raw file's directories and sub-directories.
void tiffJPEGs(const ImageSource& source, ByteRange block, std::vector<ByteRange>& found,
               bool withFirst = false) {
    TiffStructure tiff(source, block.offset, block.size);
    if (!tiff.isValid()) return;
    std::vector<std::uint64_t> directories;
    std::uint64_t next = tiff.firstDirectory();
    std::vector<std::uint64_t> subDirectories;
    for (int index = 0; next != 0 && index < kMaxDirectories; ++index) {
        std::uint64_t here = next;
        auto entries = tiff.directory(here, &next);
        if (!entries) break;
        if (index > 0 || withFirst) directories.push_back(here);
        for (const auto& entry : *entries)
            if (entry.tag == kSubIFDsTag)
                for (auto offset : tiff.integers(entry, kMaxDirectories))
                    subDirectories.push_back(offset);
    }
    directories.insert(directories.end(), subDirectories.begin(), subDirectories.end());
    for (auto offset : directories) {
        if (found.size() >= kMaxDirectories) break;
        auto entries = tiff.directory(offset);
        if (!entries) continue;
        if (auto range = rangeOfEntries(tiff, *entries, kJPEGOffsetTag, kJPEGLengthTag)) {
            found.push_back(*range);
            continue;
        }
        // A directory whose one strip is a whole JPEG (old and new JPEG compression).
        std::optional<std::uint64_t> compression;
        for (const auto& entry : *entries)
            if (entry.tag == kCompressionTag) compression = tiff.integer(entry);
        if (compression && (*compression == 6 || *compression == 7))
            if (auto range = rangeOfEntries(tiff, *entries, kStripOffsetsTag, kStripByteCountsTag))
                found.push_back(*range);
    }
}

// A JPEG's Multi-Picture Format index: the pictures past the first, as offsets from the index's own TIFF
// header.
void mpfJPEGs(const ImageSource& source, std::vector<ByteRange>& found) {
    for (const auto& segment : jpegSegments(source)) {
        if (segment.marker != 0xE2 ||
            !segmentStartsWith(source, segment.contents, std::string_view("MPF\0", 4)))
            continue;
        const std::uint64_t base = segment.contents.offset + 4;
        TiffStructure tiff(source, base, source.size() - base);
        auto entries = tiff.directory(tiff.firstDirectory());
        if (!entries) return;
        for (const auto& entry : *entries) {
            if (entry.tag != kMPEntryTag || entry.count < 32 || entry.count > 16 * 64) continue;
            std::vector<std::uint8_t> table(static_cast<std::size_t>(entry.count));
            // The table lies where the entry's value says, an offset in the index's byte order.
            TiffEntry pointer{entry.tag, 4, 1, {}};
            std::memcpy(pointer.value, entry.value, 4);
            auto at = tiff.integer(pointer);
            if (!at || !tiff.read(*at, table.data(), table.size())) return;
            // Each entry: attributes, size and offset (as the index's byte order), then two dependants.
            for (std::size_t i = 1; i < table.size() / 16; ++i) {
                TiffEntry size{0, 4, 1, {}}, offset{0, 4, 1, {}};
                std::memcpy(size.value, table.data() + i * 16 + 4, 4);
                std::memcpy(offset.value, table.data() + i * 16 + 8, 4);
                auto length = tiff.integer(size), start = tiff.integer(offset);
                if (length && start && *length > 0)
                    if (auto range = tiff.fileRange(*start, *length)) found.push_back(*range);
            }
        }
        return;
    }
}

} // namespace

std::optional<ByteRange> exifBlockOf(const ImageSource& source, ImageFormat format) {
    switch (format) {
    case ImageFormat::jpeg:
        return jpegExif(source);
    case ImageFormat::png:
        return pngExif(source);
    case ImageFormat::tiff:
        return ByteRange{0, source.size()};
    case ImageFormat::heif: {
        auto items = readHeifItems(source);
        return items ? items->exif : std::nullopt;
    }
    case ImageFormat::webp:
        return webpExif(source);
    case ImageFormat::jpegXL:
        return jpegXLExif(source);
    case ImageFormat::jpeg2000:
        return jpeg2000Exif(source);
    case ImageFormat::photoshop:
        return photoshopResource(source, kPhotoshopExifResource);
    case ImageFormat::gif:
    case ImageFormat::bmp:
    case ImageFormat::unknown:
        break;
    }
    return std::nullopt;
}

std::vector<ByteRange> embeddedJPEGs(const ImageSource& source, ImageFormat format) {
    std::vector<ByteRange> found;
    switch (format) {
    case ImageFormat::jpeg:
        mpfJPEGs(source, found);
        break;
    case ImageFormat::photoshop:
        // The thumbnail's header of 28 bytes comes before its JPEG.
        if (auto thumbnail = photoshopResource(source, kPhotoshopThumbnailResource);
            thumbnail && thumbnail->size > 28)
            found.push_back({thumbnail->offset + 28, thumbnail->size - 28});
        break;
    case ImageFormat::heif:
        // Its thumbnails are items of its own, which its decoder reads.
        return found;
    case ImageFormat::tiff:
    case ImageFormat::png:
    case ImageFormat::webp:
    case ImageFormat::gif:
    case ImageFormat::jpegXL:
    case ImageFormat::jpeg2000:
    case ImageFormat::bmp:
    case ImageFormat::unknown:
        break;
    }
    if (auto block = exifBlockOf(source, format)) tiffJPEGs(source, *block, found);
    return found;
}

std::vector<std::uint8_t> photoshopColourProfile(const ImageSource& source) {
    std::vector<std::uint8_t> profile;
    auto range = photoshopResource(source, kPhotoshopColourProfileResource);
    if (!range || range->size == 0 || range->size > kMaxColourProfileBytes) return profile;
    profile.resize(static_cast<std::size_t>(range->size));
    if (source.read(range->offset, profile.data(), profile.size()) != profile.size()) profile.clear();
    return profile;
}

std::vector<ByteRange> rawFileJPEGs(const ImageSource& source) {
    std::vector<ByteRange> found;
    tiffJPEGs(source, {0, source.size()}, found, true);
    return found;
}

} // namespace graphics
