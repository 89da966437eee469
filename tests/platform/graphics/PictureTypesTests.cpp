// Every type the image source reads, from files its own tools made: found by content whatever the name,
// its size and orientation read from the header, decoded for a preview and a thumbnail with the quarters
// in their places once turned by the EXIF orientation, within the budgets, and damaged copies refused
// with words in bounded time.
#include "graphics/ExifReader.h"
#include "graphics/ImageCodec.h"
#include "graphics/ImageError.h"

#include "platform/graphics/HeifFixtures.h"
#include "platform/graphics/PictureFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace picture_types_tests {

using namespace graphics;
using picture_fixtures::Fixture;
using picture_fixtures::showsQuarters;

namespace {

const std::vector<Fixture>& fixtures() {
    return picture_fixtures::shared().all();
}

DecodeOptions optionsFor(DecodePurpose purpose, int maxPixelSize) {
    DecodeOptions options;
    options.maxPixelSize = maxPixelSize;
    options.maxMemoryBytes = kDecodeMemoryBudget;
    options.maxDecodedPixels = kPreviewDecodePixelBudget;
    options.purpose = purpose;
    return options;
}

std::vector<std::uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

TEST(PictureTypes, eachIsFoundByItsContentAndItsHeaderTellsItsStoredSizeAndOrientation) {
    for (const auto& fixture : fixtures()) {
        SCOPED_TRACE(fixture.name);
        EXPECT_EQ(imageFileFormat(fixture.path), fixture.format);
        EXPECT_TRUE(hasReadableImageFileType(fixture.path));
        // A name that tells nothing changes nothing.
        const std::string renamed = fixture.path + ".data";
        std::filesystem::copy_file(fixture.path, renamed, std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(imageFileFormat(renamed), fixture.format);
        EXPECT_TRUE(showsQuarters(decodeImageFile(renamed).oriented(fixture.orientation)));
        std::filesystem::remove(renamed);

        EXPECT_EQ(readExifOfFile(fixture.path).orientation, fixture.orientation);
        const auto size = imageFilePixelSize(fixture.path);
        ASSERT_TRUE(size);
        const bool turned = fixture.orientation >= 5;
        EXPECT_EQ(size->first, turned ? picture_fixtures::kHeight : picture_fixtures::kWidth);
        EXPECT_EQ(size->second, turned ? picture_fixtures::kWidth : picture_fixtures::kHeight);
    }
}

TEST(PictureTypes, aPreviewAndAThumbnailShowTheQuartersInTheirPlaces) {
    struct Case {
        DecodePurpose purpose;
        int maxPixelSize;
        int expectedSide;
    } const cases[] = {
        {DecodePurpose::image, 0, 64},
        {DecodePurpose::preview, 800, 64},
        {DecodePurpose::thumbnail, 32, 32},
    };
    for (const auto& fixture : fixtures())
        for (const auto& c : cases) {
            SCOPED_TRACE(fixture.name + " at " + std::to_string(c.maxPixelSize));
            Bitmap decoded = decodeImageFile(fixture.path, optionsFor(c.purpose, c.maxPixelSize));
            decoded = std::move(decoded).oriented(fixture.orientation);
            EXPECT_EQ(std::max(decoded.width, decoded.height), c.expectedSide);
            EXPECT_TRUE(showsQuarters(decoded));
        }
}

// A HEIC carries its turn in boxes of its own (irot, imir) and, from a camera, the same turn as its EXIF
// orientation. The image source applies the boxes and then undoes the EXIF turn, so that the caller's turn
// by the EXIF orientation leaves the picture as the boxes show it: turned once, never twice, never not at
// all; with no boxes the EXIF turn is the only one. irot counts anticlockwise: a phone's portrait photo
// has irot 270 (a quarter clockwise) and EXIF 6.
TEST(PictureTypes, aHEICTurnedByItsOwnBoxesIsTurnedOnceWhateverItsEXIFSays) {
    struct Case {
        const char* name;
        int shownBy;
        int boxes;
        int exif;
    } const cases[] = {
        {"irot 270 and EXIF 6", 6, 6, 6},
        {"irot 270 and no EXIF", 6, 6, 0},
        {"irot 90 and EXIF 6, which the boxes overrule", 8, 8, 6},
        {"irot 180 and EXIF 1", 3, 3, 1},
        {"imir and EXIF 2", 2, 2, 2},
        {"irot 270 with imir and EXIF 7", 7, 7, 7},
        {"no boxes and EXIF 6", 6, 1, 6},
    };
    const std::string folder = picture_fixtures::shared().folder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/turned.heic";
        ASSERT_TRUE(heif_fixtures::writeTurnedHEIC(path, c.shownBy, c.boxes, c.exif));
        const int orientation = readExifOfFile(path).orientation;
        EXPECT_EQ(orientation, c.exif ? c.exif : 1);
        for (auto purpose : {DecodePurpose::preview, DecodePurpose::thumbnail}) {
            Bitmap decoded = decodeImageFile(path, optionsFor(purpose, 800));
            const auto size = imageFilePixelSize(path);
            ASSERT_TRUE(size);
            EXPECT_EQ(*size, std::make_pair(decoded.width, decoded.height))
                << "the header tells the decoded size";
            EXPECT_TRUE(showsQuarters(std::move(decoded).oriented(orientation)));
        }
    }
}

// Within a budget a picture is refused, or read at a reduction that fits (a JPEG at a smaller scale, a
// PNG or a TIFF by averaging rows as they come, a JPEG 2000 at a lower resolution).
TEST(PictureTypes, theBudgetsHoldForEveryType) {
    constexpr std::int64_t kPixels = 1000;
    constexpr std::size_t kBytes = 4096;
    for (const auto& fixture : fixtures()) {
        SCOPED_TRACE(fixture.name);
        DecodeOptions pixels = optionsFor(DecodePurpose::preview, 0);
        pixels.maxDecodedPixels = kPixels;
        try {
            Bitmap bitmap = decodeImageFile(fixture.path, pixels);
            EXPECT_LE(std::int64_t(bitmap.width) * bitmap.height, kPixels);
            EXPECT_TRUE(showsQuarters(std::move(bitmap).oriented(fixture.orientation)));
        } catch (const ImageError& error) {
            EXPECT_EQ(error.code(), ImageError::Code::tooLarge) << error.what();
        }
        DecodeOptions memory = optionsFor(DecodePurpose::preview, 0);
        memory.maxMemoryBytes = kBytes;
        try {
            Bitmap bitmap = decodeImageFile(fixture.path, memory);
            EXPECT_LE(std::size_t(bitmap.width) * bitmap.height * 4, kBytes);
        } catch (const ImageError& error) {
            EXPECT_EQ(error.code(), ImageError::Code::tooLarge) << error.what();
        }
    }
}

// Cut short at a tenth, a half and nine tenths, and with a run of bytes flipped at a third, two thirds and
// near the end: each decode ends in bounded time with a picture of the right size or an error that says
// what is wrong, never a crash; reading the header and the EXIF does too.
TEST(PictureTypes, damagedCopiesEndInBoundedTimeWithWordsOrAPicture) {
    const std::string folder = picture_fixtures::shared().folder();
    for (const auto& fixture : fixtures()) {
        const auto original = bytesOf(fixture.path);
        struct Damage {
            std::string name;
            std::vector<std::uint8_t> bytes;
        };
        std::vector<Damage> damages;
        for (int percent : {10, 50, 90})
            damages.push_back(
                {"cut at " + std::to_string(percent) + "%",
                 std::vector<std::uint8_t>(
                     original.begin(), original.begin() + std::ptrdiff_t(original.size() * percent / 100))});
        for (int third : {1, 2, 3}) {
            auto flipped = original;
            const std::size_t at =
                std::min(flipped.size() - 1, flipped.size() * third / 3 - (third == 3 ? 24 : 0));
            for (std::size_t i = at; i < std::min(flipped.size(), at + 16); ++i)
                flipped[i] ^= 0xA5;
            damages.push_back({"flipped at " + std::to_string(third) + "/3", std::move(flipped)});
        }
        for (const auto& damage : damages) {
            SCOPED_TRACE(fixture.name + ", " + damage.name);
            const std::string path =
                folder + "/damaged" + std::filesystem::path(fixture.path).extension().string();
            write(path, damage.bytes);
            const auto start = std::chrono::steady_clock::now();
            for (auto purpose : {DecodePurpose::preview, DecodePurpose::thumbnail}) {
                try {
                    Bitmap bitmap = decodeImageFile(path, optionsFor(purpose, 32));
                    EXPECT_GT(bitmap.width, 0);
                    EXPECT_LE(std::max(bitmap.width, bitmap.height), 64);
                } catch (const ImageError& error) {
                    EXPECT_GT(std::string(error.what()).size(), 8u);
                }
            }
            (void)imageFilePixelSize(path);
            try {
                (void)readExifOfFile(path);
            } catch (const ImageError& error) {
                EXPECT_GT(std::string(error.what()).size(), 8u);
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // A guard against a reader that loops or waits on bytes that never come, far above what these
            // small pictures take even under the sanitizers on a busy machine; not a speed goal.
            EXPECT_LT(seconds, 20.0);
        }
    }
}

} // namespace picture_types_tests
