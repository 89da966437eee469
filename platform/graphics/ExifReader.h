#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace graphics {

// The few EXIF facts that a photo library knows before any metadata engine runs: how to turn the
// picture, when it was taken and the user's rating. Read from the bytes of a JPEG (its APP1 segments), of
// a PNG (its eXIf chunk), of a TIFF-structured file (TIFF, BigTIFF, DNG and most camera raw files), of a
// HEIF file (its Exif item), a WebP (its EXIF chunk), a JPEG XL container (its Exif box), a JPEG 2000 file
// (its Exif UUID box) or a Photoshop document (its EXIF resource). The bytes are outside input: every
// offset and count is checked, and whatever does not hold up is left out instead of failing.
struct ExifInfo {
    // 1 to 8; 1 when the file has no valid Orientation tag.
    int orientation{1};
    // DateTimeOriginal as written, "YYYY:MM:DD HH:MM:SS", when it has that shape.
    std::optional<std::string> dateTimeOriginal;
    // OffsetTimeOriginal as written, "+HH:MM" or "-HH:MM", when it has that shape.
    std::optional<std::string> offsetTimeOriginal;
    // 0 to 5, from the XMP packet when there is one, else from the EXIF Rating tag.
    std::optional<int> rating;

    bool operator==(const ExifInfo&) const = default;
};

// Whatever the format the bytes are in.
ExifInfo readExif(std::span<const std::uint8_t> bytes);
// The same from a file, reading only the parts that hold the facts (a JPEG's segments before its picture,
// a TIFF's directories, a PNG's chunk headers and its eXIf chunk), never the picture's data. A file that
// cannot be read gives the defaults.
ExifInfo readExifOfFile(const std::string& path);
ExifInfo readExifOfJPEG(std::span<const std::uint8_t> bytes);
ExifInfo readExifOfTIFF(std::span<const std::uint8_t> tiff);

// DateTimeOriginal with its offset as seconds since 1970 (UTC); without an offset the date is taken
// as UTC. None when the text is no valid date.
std::optional<std::int64_t> exifDateSeconds(const ExifInfo& info);

// The EXIF orientation (1 to 8) of a JPEG; 1 when it has none or when the bytes are not what they
// claim.
int exifOrientationOfJPEG(std::span<const std::uint8_t> bytes);

} // namespace graphics
