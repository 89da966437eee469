#include "graphics/ExifReader.h"

#include <cstring>
#include <string_view>

namespace graphics {

namespace {

constexpr unsigned kOrientationTag = 0x0112;
constexpr unsigned kRatingTag = 0x4746;
constexpr unsigned kExifPointerTag = 0x8769;
constexpr unsigned kDateTimeOriginalTag = 0x9003;
constexpr unsigned kOffsetTimeOriginalTag = 0x9011;
constexpr unsigned kShortType = 3;
constexpr unsigned kLongType = 4;
constexpr unsigned kAsciiType = 2;
// A file with more entries than this in one directory is not a photo's EXIF.
constexpr unsigned kMaxEntries = 1024;

// Every read is bounds-checked: the file is outside input.
struct Reader {
    std::span<const std::uint8_t> bytes;
    bool bigEndian{false};

    bool has(std::size_t offset, std::size_t count) const {
        return offset <= bytes.size() && count <= bytes.size() - offset;
    }
    unsigned u16(std::size_t offset) const {
        return bigEndian ? (bytes[offset] << 8) | bytes[offset + 1]
                         : bytes[offset] | (bytes[offset + 1] << 8);
    }
    std::uint32_t u32(std::size_t offset) const {
        return bigEndian ? (std::uint32_t(u16(offset)) << 16) | u16(offset + 2)
                         : u16(offset) | (std::uint32_t(u16(offset + 2)) << 16);
    }
};

struct Entry {
    unsigned tag{0};
    unsigned type{0};
    std::uint32_t count{0};
    std::size_t at{0}; // where the entry starts
};

// A short or long integer held in the entry itself.
std::optional<std::uint32_t> integerOf(const Reader& reader, const Entry& entry) {
    if (entry.count != 1) return std::nullopt;
    if (entry.type == kShortType) return reader.u16(entry.at + 8);
    if (entry.type == kLongType) return reader.u32(entry.at + 8);
    return std::nullopt;
}

std::optional<std::string> asciiOf(const Reader& reader, const Entry& entry) {
    if (entry.type != kAsciiType || entry.count == 0 || entry.count > 64) return std::nullopt;
    std::size_t offset = entry.count <= 4 ? entry.at + 8 : reader.u32(entry.at + 8);
    if (!reader.has(offset, entry.count)) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(reader.bytes.data() + offset), entry.count);
    if (auto end = text.find('\0'); end != std::string::npos) text.resize(end);
    return text;
}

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

// Calls `visit` for each entry of the directory at `offset`; false when the directory is broken.
template <typename Visit> bool forEachEntry(const Reader& reader, std::size_t offset, Visit visit) {
    if (!reader.has(offset, 2)) return false;
    unsigned count = reader.u16(offset);
    if (count > kMaxEntries) return false;
    for (unsigned i = 0; i < count; ++i) {
        std::size_t at = offset + 2 + std::size_t(i) * 12;
        if (!reader.has(at, 12)) return false;
        visit(Entry{reader.u16(at), reader.u16(at + 2), reader.u32(at + 4), at});
    }
    return true;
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

} // namespace

ExifInfo readExifOfTIFF(std::span<const std::uint8_t> tiff) {
    ExifInfo info;
    Reader reader{tiff};
    if (!reader.has(0, 8)) return info;
    if (tiff[0] == 'M' && tiff[1] == 'M')
        reader.bigEndian = true;
    else if (!(tiff[0] == 'I' && tiff[1] == 'I'))
        return info;
    std::optional<std::size_t> exifIFD;
    forEachEntry(reader, reader.u32(4), [&](const Entry& entry) {
        if (entry.tag == kOrientationTag) {
            auto value = integerOf(reader, entry);
            if (value && *value >= 1 && *value <= 8) info.orientation = int(*value);
        } else if (entry.tag == kRatingTag) {
            auto value = integerOf(reader, entry);
            if (value && *value <= 5) info.rating = int(*value);
        } else if (entry.tag == kExifPointerTag) {
            if (auto value = integerOf(reader, entry)) exifIFD = *value;
        }
    });
    if (exifIFD) {
        forEachEntry(reader, *exifIFD, [&](const Entry& entry) {
            if (entry.tag == kDateTimeOriginalTag) {
                auto text = asciiOf(reader, entry);
                if (text && isDateText(*text)) info.dateTimeOriginal = *text;
            } else if (entry.tag == kOffsetTimeOriginalTag) {
                auto text = asciiOf(reader, entry);
                if (text && isOffsetText(*text)) info.offsetTimeOriginal = *text;
            }
        });
    }
    return info;
}

ExifInfo readExifOfJPEG(std::span<const std::uint8_t> bytes) {
    ExifInfo info;
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return info;
    static constexpr std::string_view xmpSignature{"http://ns.adobe.com/xap/1.0/\0", 29};
    std::optional<int> ratingOfXMP;
    bool sawExif = false;
    std::size_t offset = 2;
    while (offset + 4 <= bytes.size() && bytes[offset] == 0xFF) {
        unsigned marker = bytes[offset + 1];
        std::size_t length = (std::size_t(bytes[offset + 2]) << 8) | bytes[offset + 3];
        if (marker == 0xDA || length < 2 || offset + 2 + length > bytes.size()) break;
        auto segment = bytes.subspan(offset + 4, length - 2);
        std::string_view text(reinterpret_cast<const char*>(segment.data()), segment.size());
        if (marker == 0xE1 && !sawExif && segment.size() > 6 &&
            std::memcmp(segment.data(), "Exif\0\0", 6) == 0) {
            info = readExifOfTIFF(segment.subspan(6));
            sawExif = true;
        } else if (marker == 0xE1 && text.substr(0, xmpSignature.size()) == xmpSignature) {
            ratingOfXMP = xmpRating(text.substr(xmpSignature.size()));
        }
        offset += 2 + length;
    }
    if (ratingOfXMP) info.rating = ratingOfXMP;
    return info;
}

ExifInfo readExif(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return readExifOfJPEG(bytes);
    return readExifOfTIFF(bytes);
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
