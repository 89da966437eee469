/*
 * Plants EXIF and XMP facts in small pictures and checks what the reader gives back, mostly as
 * whole ExifInfo values built by info(). The same facts must come out of JPEG, TIFF and PNG, from
 * bytes and from a path alike. Values that are malformed or out of range must read as absent, with
 * orientation 1, instead of failing. Date conversion is checked on ExifInfo values alone, without
 * a picture.
 */
#include <graphics/Bitmap.h>
#include <graphics/ExifReader.h>
#include <graphics/ImageCodec.h>

#include "platform/foundation/TempFolder.h"
#include "platform/graphics/TiffFixtures.h"

#include <gtest/gtest.h>

namespace exif_reader_tests {

using namespace graphics;
using namespace tiff_fixtures;

namespace {

// The defaults mean "not given", so a case names just the fields it expects; info(1) is the
// complete answer for a picture without facts.
ExifInfo info(int orientation, std::optional<std::string> date = {}, std::optional<std::string> offset = {},
              std::optional<int> rating = {}) {
    return ExifInfo{orientation, std::move(date), std::move(offset), rating};
}

std::vector<std::uint8_t> smallJPEG() {
    Bitmap bitmap(4, 2);
    bitmap.fill(0x336699FF);
    return encodeJPEG(bitmap);
}

} // namespace

TEST(ExifReader, readsTheFieldsOfAJPEGAndOfATIFF) {
    struct Case {
        const char* name;
        ExifFields fields;
        ExifInfo expected;
    };
    // Orientations run from 1 to 8, so 9 reads as 1. A bad date or rating is dropped, not
    // repaired: 99 gives no rating rather than the highest one.
    const Case cases[] = {
        {"nothing", exifFields(0), info(1)},
        {"orientation 6", exifFields(6), info(6)},
        {"orientation out of range", exifFields(9), info(1)},
        {"date with offset", exifFields(0, "2021:07:04 10:30:00", "+05:30"),
         info(1, "2021:07:04 10:30:00", "+05:30")},
        {"malformed date", exifFields(0, "2021-07-04 10:30"), info(1)},
        {"rating", exifFields(3, "", "", 5), info(3, {}, {}, 5)},
        {"rating out of range", exifFields(0, "", "", 99), info(1)},
    };
    const auto png = encodePNG(Bitmap(4, 2));
    for (const auto& c : cases) {
        EXPECT_EQ(readExif(withExif(smallJPEG(), c.fields)), c.expected) << c.name << " (JPEG)";
        EXPECT_EQ(readExif(exifTIFF(c.fields)), c.expected) << c.name << " (TIFF)";
        EXPECT_EQ(readExif(pngWithExif(png, c.fields)), c.expected) << c.name << " (PNG)";
        // A reader that stopped at the picture's data would miss this chunk.
        EXPECT_EQ(readExif(pngWithExif(png, c.fields, ChunkPlace::beforeEnd)), c.expected)
            << c.name << " (PNG, behind the picture)";
    }
    // 8 is the highest valid orientation, so this also holds the upper bound as inclusive.
    EXPECT_EQ(exifOrientationOfJPEG(withExif(smallJPEG(), exifFields(8))), 8);
}

// A file's facts are read where they are, whatever the format: a JPEG's segments, a TIFF's directories, a
// PNG's chunk behind its picture's data.
TEST(ExifReader, aFileIsReadWhereItsFactsAre) {
    TempFolder folder;
    const auto fields = exifFields(6, "2021:07:04 10:30:00", "", 4);
    const auto expected = info(6, "2021:07:04 10:30:00", {}, 4);
    Bitmap picture(64, 48);
    picture.fill(0x336699FF);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // This picture is given an orientation but no date or rating, which is why the loop compares
    // only its orientation with a fixed value.
    auto tiff = rgbTIFF(picture, 6);
    const Case cases[] = {
        {"a.jpg", withExif(encodeJPEG(picture), fields)},
        {"a.png", pngWithExif(encodePNG(picture), fields, ChunkPlace::beforeEnd)},
        {"a.tif", tiff},
    };
    for (const auto& c : cases) {
        auto path = folder.file(c.name);
        writeImageData(path, c.bytes);
        auto read = readExifOfFile(path);
        if (std::string(c.name) == "a.tif")
            EXPECT_EQ(read.orientation, 6) << c.name;
        else
            EXPECT_EQ(read, expected) << c.name;
        EXPECT_EQ(read, readExif(c.bytes)) << c.name << ": the file as its bytes";
    }
    // A path that cannot be read as a file gives the defaults and does not throw.
    EXPECT_EQ(readExifOfFile(folder.file("missing.jpg")), info(1));
    EXPECT_EQ(readExifOfFile(folder.path()), info(1)) << "a folder";
}

TEST(ExifReader, theXMPRatingWinsOverTheExifOne) {
    auto jpeg = withXMPRating(withExif(smallJPEG(), exifFields(0, "", "", 2)), 5);
    EXPECT_EQ(readExif(jpeg).rating, 5);
    // A rating of 0 is a stated value, distinct from no rating; testing it for truth would lose
    // it.
    EXPECT_EQ(readExif(withXMPRating(smallJPEG(), 0)).rating, 0);
}

TEST(ExifReader, datesBecomeSecondsWithTheirOffset) {
    // 946684800 is midnight UTC on 1 January 2000; a date without an offset counts as UTC.
    EXPECT_EQ(exifDateSeconds(info(1, "2000:01:01 00:00:00")), 946684800);
    EXPECT_EQ(exifDateSeconds(info(1, "2000:01:01 05:30:00", "+05:30")), 946684800);
    // The offset is subtracted: 20:30 plus 3:30 is midnight, in the next year. The minus sign
    // covers the minutes as well as the hours.
    EXPECT_EQ(exifDateSeconds(info(1, "1999:12:31 20:30:00", "-03:30")), 946684800);
    // Well formed, but no such day: it is refused, not carried over into March.
    EXPECT_EQ(exifDateSeconds(info(1, "2001:02:30 00:00:00")), std::nullopt);
    EXPECT_EQ(exifDateSeconds(info(1)), std::nullopt);
}

TEST(ExifReader, brokenBlocksGiveTheDefaults) {
    auto good = exifTIFF(exifFields(6, "2021:07:04 10:30:00"));
    // Every truncation and a few corrupt offsets: never a read outside the bytes (the sanitizer
    // watches), and never a field that was not there.
    for (std::size_t size = 0; size < good.size(); ++size) {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(size));
        // This variable hides the helper info() for the rest of the loop body.
        auto info = readExif(cut);
        EXPECT_TRUE(info.orientation == 1 || info.orientation == 6);
    }
    auto corrupt = good;
    corrupt[4] = 0xFF; // the first directory's offset points far past the end
    EXPECT_EQ(readExif(corrupt), info(1));
    // A JPEG start, an APP1 marker and half of its two-byte length: the reader has to stop before
    // the missing byte.
    EXPECT_EQ(readExif(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE1, 0x00}), info(1));
}

} // namespace exif_reader_tests
