#include "graphics/ExifReader.h"

#include "graphics/ImageCodec.h"
#include "graphics/ImageError.h"
#include "graphics/ImageSource_p.h"
#include "graphics/TiffStructure_p.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace graphics {

namespace {

constexpr unsigned kOrientationTag = 0x0112;
constexpr unsigned kRatingTag = 0x4746;
constexpr unsigned kExifPointerTag = 0x8769;
constexpr unsigned kDateTimeOriginalTag = 0x9003;
constexpr unsigned kOffsetTimeOriginalTag = 0x9011;
// A JPEG with more segments than this before its picture is not a photo, nor a PNG of more chunks than
// this (a photo's data comes in chunks of some kilobytes, each passed over by reading its header).
constexpr int kMaxSegments = 4096;
constexpr int kMaxChunks = 1 << 20;
// What a file read is started with: a JPEG's EXIF segment is at most 64 KiB.
constexpr std::size_t kHeadBytes = 64 * 1024;

bool digitsAt(std::string_view text, std::initializer_list<std::size_t> positions) {
    for (auto position : positions)
        if (position >= text.size() || text[position] < '0' || text[position] > '9') return false;
    return true;
}

bool isDateText(std::string_view text) {
    return text.size() == 19 && digitsAt(text, {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) &&
           text[4] == ':' && text[7] == ':' && text[10] == ' ' && text[13] == ':' && text[16] == ':';
}

bool isOffsetText(std::string_view text) {
    return text.size() == 6 && (text[0] == '+' || text[0] == '-') && digitsAt(text, {1, 2, 4, 5}) &&
           text[3] == ':';
}

// The XMP rating, written either as an attribute (xmp:Rating="5") or as an element.
std::optional<int> xmpRating(std::string_view packet) {
    static constexpr std::string_view name = "xmp:Rating";
    for (std::size_t at = packet.find(name); at != std::string_view::npos; at = packet.find(name, at + 1)) {
        std::size_t value = at + name.size();
        while (value < packet.size() &&
               (packet[value] == '=' || packet[value] == '"' || packet[value] == '\'' ||
                packet[value] == '>' || packet[value] == ' '))
            ++value;
        if (value < packet.size() && packet[value] >= '0' && packet[value] <= '5' &&
            (value + 1 == packet.size() || packet[value + 1] < '0' || packet[value + 1] > '9'))
            return packet[value] - '0';
    }
    return std::nullopt;
}

// The TIFF structure that starts at `base` and runs for `size` bytes.
ExifInfo exifOfTIFF(const ImageSource& source, std::uint64_t base, std::uint64_t size) {
    ExifInfo info;
    TiffStructure tiff(source, base, size);
    auto first = tiff.directory(tiff.firstDirectory());
    if (!first) return info;
    std::optional<std::uint64_t> exifIFD;
    for (const auto& entry : *first) {
        if (entry.tag == kOrientationTag) {
            auto value = tiff.integer(entry);
            if (value && *value >= 1 && *value <= 8) info.orientation = int(*value);
        } else if (entry.tag == kRatingTag) {
            auto value = tiff.integer(entry);
            if (value && *value <= 5) info.rating = int(*value);
        } else if (entry.tag == kExifPointerTag) {
            if (auto value = tiff.integer(entry)) exifIFD = *value;
        }
    }
    if (!exifIFD) return info;
    if (auto exif = tiff.directory(*exifIFD)) {
        for (const auto& entry : *exif) {
            if (entry.tag == kDateTimeOriginalTag) {
                auto text = tiff.text(entry);
                if (text && isDateText(*text)) info.dateTimeOriginal = *text;
            } else if (entry.tag == kOffsetTimeOriginalTag) {
                auto text = tiff.text(entry);
                if (text && isOffsetText(*text)) info.offsetTimeOriginal = *text;
            }
        }
    }
    return info;
}

// The segments before the picture's data: the first EXIF block and the XMP packet, each read whole (a
// segment is at most 64 KiB), the rest skipped.
ExifInfo exifOfJPEG(const ImageSource& source) {
    ExifInfo info;
    static constexpr std::string_view exifSignature{"Exif\0\0", 6};
    static constexpr std::string_view xmpSignature{"http://ns.adobe.com/xap/1.0/\0", 29};
    std::optional<int> ratingOfXMP;
    bool sawExif = false;
    std::uint64_t offset = 2;
    for (int segments = 0; segments < kMaxSegments; ++segments) {
        std::uint8_t header[4];
        if (source.read(offset, header, 4) != 4 || header[0] != 0xFF) break;
        unsigned marker = header[1];
        std::size_t length = (std::size_t(header[2]) << 8) | header[3];
        if (marker == 0xDA || length < 2 || offset + 2 + length > source.size()) break;
        if (marker == 0xE1) {
            std::string segment(length - 2, '\0');
            if (source.read(offset + 4, segment.data(), segment.size()) != segment.size()) break;
            if (!sawExif && segment.size() > exifSignature.size() && segment.starts_with(exifSignature)) {
                ImageSource block(
                    std::span(reinterpret_cast<const std::uint8_t*>(segment.data()), segment.size()));
                info = exifOfTIFF(block, exifSignature.size(), segment.size() - exifSignature.size());
                sawExif = true;
            } else if (segment.starts_with(xmpSignature)) {
                ratingOfXMP = xmpRating(std::string_view(segment).substr(xmpSignature.size()));
            }
        }
        offset += 2 + length;
    }
    if (ratingOfXMP) info.rating = ratingOfXMP;
    return info;
}

// The eXIf chunk, wherever it stands among the chunks: writers put it before or after the picture's data.
// Only the chunks' headers are read on the way.
ExifInfo exifOfPNG(const ImageSource& source) {
    std::uint64_t offset = 8;
    for (int chunks = 0; chunks < kMaxChunks; ++chunks) {
        std::uint8_t header[8];
        if (source.read(offset, header, 8) != 8) break;
        std::uint64_t length = bigEndian32(header);
        std::string_view type(reinterpret_cast<const char*>(header + 4), 4);
        if (length > 0x7FFFFFFF || type == "IEND") break;
        if (type == "eXIf") {
            // Some writers keep the signature of a JPEG's segment in front of the block.
            std::uint8_t signature[6]{};
            std::uint64_t skip = 0;
            if (length >= 6 && source.read(offset + 8, signature, 6) == 6 &&
                std::memcmp(signature, "Exif\0\0", 6) == 0)
                skip = 6;
            const std::uint64_t start = offset + 8 + skip;
            return exifOfTIFF(source, start,
                              std::min(length - skip, source.size() - std::min(start, source.size())));
        }
        offset += 12 + length;
    }
    return {};
}

ExifInfo exifOf(const ImageSource& source) {
    const ImageFormat format = detectImageFormat(source);
    switch (format) {
    case ImageFormat::jpeg:
        return exifOfJPEG(source);
    case ImageFormat::png:
        return exifOfPNG(source);
    case ImageFormat::unknown:
        // A TIFF-structured file that is no picture of the image source (a camera raw file of a maker's
        // own header) may still hold a TIFF structure from its start.
        return exifOfTIFF(source, 0, source.size());
    case ImageFormat::tiff:
    case ImageFormat::heif:
    case ImageFormat::webp:
    case ImageFormat::gif:
    case ImageFormat::jpegXL:
    case ImageFormat::jpeg2000:
    case ImageFormat::photoshop:
    case ImageFormat::bmp:
        break;
    }
    auto block = exifBlockOf(source, format);
    return block ? exifOfTIFF(source, block->offset, block->size) : ExifInfo{};
}

} // namespace

int exifOrientationOf(const ImageSource& source, ImageFormat format) {
    auto block = exifBlockOf(source, format);
    return block ? exifOfTIFF(source, block->offset, block->size).orientation : 1;
}

ExifInfo readExifOfTIFF(std::span<const std::uint8_t> tiff) {
    return exifOfTIFF(ImageSource(tiff), 0, tiff.size());
}

ExifInfo readExifOfJPEG(std::span<const std::uint8_t> bytes) {
    if (detectImageFormat(bytes) != ImageFormat::jpeg) return {};
    return exifOfJPEG(ImageSource(bytes));
}

ExifInfo readExif(std::span<const std::uint8_t> bytes) {
    return exifOf(ImageSource(bytes));
}

ExifInfo readExifOfFile(const std::string& path) {
    try {
        std::uint64_t size = 0;
        ImageFile file = openImageFile(path, size);
        ImageSource source(file.fd, size);
        // A photo's segments and directories mostly sit in its first kilobytes: read them at once.
        std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::uint64_t>(size, kHeadBytes)));
        head.resize(source.read(0, head.data(), head.size()));
        source.setHead(head);
        return exifOf(source);
    } catch (const ImageError&) {
        return {};
    }
}

std::optional<std::int64_t> exifDateSeconds(const ExifInfo& info) {
    if (!info.dateTimeOriginal) return std::nullopt;
    const std::string& text = *info.dateTimeOriginal;
    auto number = [&](std::size_t at, std::size_t count) { return std::stoi(text.substr(at, count)); };
    int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    static constexpr int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > monthDays[month - 1] || hour > 23 ||
        minute > 59 || second > 60)
        return std::nullopt;
    // Days from the civil date (proleptic Gregorian), as in Howard Hinnant's algorithm.
    int y = year - (month <= 2 ? 1 : 0);
    int era = (y >= 0 ? y : y - 399) / 400;
    int yearOfEra = y - era * 400;
    int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    std::int64_t days = std::int64_t(era) * 146097 + dayOfEra - 719468;
    std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
    if (info.offsetTimeOriginal) {
        const std::string& offset = *info.offsetTimeOriginal;
        int shift = std::stoi(offset.substr(1, 2)) * 3600 + std::stoi(offset.substr(4, 2)) * 60;
        seconds -= offset[0] == '-' ? -shift : shift;
    }
    return seconds;
}

int exifOrientationOfJPEG(std::span<const std::uint8_t> bytes) {
    return readExifOfJPEG(bytes).orientation;
}

} // namespace graphics
