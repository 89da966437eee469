/*
 * Exercises bitmap geometry and scaling, image encoding and decoding, file writing, and camera raw
 * previews with small pictures built in the code. The helpers at the top feed the tests: one
 * numbers its pixels so that a move or a turn can be read off exactly, another paints solid blocks
 * that survive lossy coding, and two more compare colours within a tolerance or turn a decoding
 * error into its code. Tests share no state: each builds its own pictures, and those that write to
 * disk work in a folder of their own. Damaged input must end in an ImageError or an empty
 * optional, depending on the function called.
 */
#include <graphics/Bitmap.h>
#include <graphics/ImageCodec.h>
#include <graphics/ImageError.h>
#include <graphics/RawCodec.h>

#include "platform/foundation/TempFolder.h"
#include "platform/graphics/TiffFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace image_codec_tests {

using namespace graphics;

namespace {

// 2 x 3 pixels numbered 0...5 row by row; the number is kept in the red channel.
Bitmap numbered() {
    // Pixel (1, 2) gets number 2 * 2 + 1 = 5 and so the value 0x05FF00FF. Alpha is full, so the
    // numbers do not depend on how transparency is handled.
    Bitmap bitmap(2, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x)
            bitmap.setRGBA(x, y, (std::uint32_t(y * 2 + x) << 24) | 0x00FF00FF);
    }
    return bitmap;
}

// Reads the red channel back as a list of rows, so a comparison checks the shape as well as the
// order: 2 x 3 pixels give three rows of two, and the same picture turned a quarter gives two rows
// of three.
std::vector<std::vector<int>> numbers(const Bitmap& bitmap) {
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < bitmap.height; ++y) {
        std::vector<int> row;
        for (int x = 0; x < bitmap.width; ++x)
            row.push_back(static_cast<int>(bitmap.rgba(x, y) >> 24));
        rows.push_back(row);
    }
    return rows;
}

// Blocks of solid colour, which JPEG keeps close to exact.
Bitmap blocks(int width, int height) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The halves come from integer division, so with an odd size the right or bottom block
            // is one pixel larger.
            bool left = x < width / 2;
            bool top = y < height / 2;
            bitmap.setRGBA(x, y, left ? (top ? 0xFF0000FF : 0x00FF00FF) : (top ? 0x0000FFFF : 0xFFFFFFFF));
        }
    }
    return bitmap;
}

// Compares channel by channel, since one step in red would be a huge difference between packed
// values. The bytes are widened to int so that the difference may be negative, and a mismatch does
// not stop the remaining channels from being checked.
void expectNearRGBA(std::uint32_t actual, std::uint32_t expected, int tolerance, const char* what) {
    for (int shift : {24, 16, 8, 0}) {
        int a = static_cast<int>((actual >> shift) & 0xFF);
        int e = static_cast<int>((expected >> shift) & 0xFF);
        EXPECT_NEAR(a, e, tolerance) << what << " channel shift " << shift;
    }
}

// Only an ImageError is turned into a code; another exception type leaves the helper and fails the
// test.
ImageError::Code decodeFailure(const std::vector<std::uint8_t>& data) {
    try {
        decodeImage(data);
    } catch (const ImageError& error) {
        return error.code();
    }
    // The failure is recorded here, so callers that ignore the result still require an error. The
    // code returned afterwards only satisfies the signature; no caller expects it, so their
    // comparisons fail too.
    ADD_FAILURE() << "decoding succeeded";
    return ImageError::Code::encodeFailed;
}

} // namespace

TEST(Bitmap, TheEightOrientations) {
    struct Case {
        int orientation;
        std::vector<std::vector<int>> shown;
    };
    // Orientations 5 to 8 swap width and height, which is why their expected lists have two rows
    // of three.
    const Case cases[] = {
        {1, {{0, 1}, {2, 3}, {4, 5}}}, {2, {{1, 0}, {3, 2}, {5, 4}}}, // mirrored left to right
        {3, {{5, 4}, {3, 2}, {1, 0}}},                                // half a turn
        {4, {{4, 5}, {2, 3}, {0, 1}}},                                // mirrored top to bottom
        {5, {{0, 2, 4}, {1, 3, 5}}},                                  // transposed
        {6, {{4, 2, 0}, {5, 3, 1}}},                                  // a quarter turn clockwise
        {7, {{5, 3, 1}, {4, 2, 0}}},                                  // transversed
        {8, {{1, 3, 5}, {0, 2, 4}}},                                  // a quarter turn counter-clockwise
    };
    Bitmap stored = numbered();
    for (const Case& c : cases) {
        Bitmap shown = stored.oriented(c.orientation);
        EXPECT_EQ(numbers(shown), c.shown) << "orientation " << c.orientation;
        // Undoing is not the same as applying again: 6 and 8 are each other's inverse, so turning
        // twice by 6 would give a half turn.
        EXPECT_EQ(shown.unoriented(c.orientation), stored) << "orientation " << c.orientation << " undone";
    }
    // Values outside 1 to 8 leave the picture unchanged.
    EXPECT_EQ(stored.oriented(0), stored);
    EXPECT_EQ(stored.oriented(9), stored);
}

TEST(Bitmap, ScalingAveragesAndKeepsSolidColours) {
    Bitmap source = blocks(8, 8);
    // Each target pixel covers 2 x 2 source pixels, and the blocks meet at 4, between two such
    // squares. No average mixes colours, so the results can be compared exactly.
    Bitmap half = source.scaled(4, 4);
    ASSERT_EQ(half.width, 4);
    EXPECT_EQ(half.rgba(0, 0), 0xFF0000FFu);
    EXPECT_EQ(half.rgba(3, 3), 0xFFFFFFFFu);

    Bitmap stripes(2, 1);
    stripes.setRGBA(0, 0, 0x000000FF);
    stripes.setRGBA(1, 0, 0xFFFFFFFF);
    // The mean of 0 and 255 is 127.5; a tolerance of 1 around 0x80 accepts rounding either way.
    expectNearRGBA(stripes.scaled(1, 1).rgba(0, 0), 0x808080FF, 1, "average of black and white");

    // A transparent neighbour does not darken an opaque pixel.
    Bitmap edge(2, 1);
    edge.setRGBA(0, 0, 0xFF000000);
    edge.setRGBA(1, 0, 0xFFFFFFFF);
    // The transparent pixel is red with alpha 0. Weighted by alpha it adds no colour, so the
    // result stays white at half alpha; a plain average would give about 0xFF808080.
    expectNearRGBA(edge.scaled(1, 1).rgba(0, 0), 0xFFFFFF80, 1, "premultiplied average");

    Bitmap grown = source.scaled(16, 16);
    EXPECT_EQ(grown.rgba(0, 0), 0xFF0000FFu);
    // Fitting limits the longer side and keeps the proportions, so 8 x 4 becomes 4 x 2. It never
    // enlarges: a limit of 100 gives the 8 x 8 picture back.
    EXPECT_EQ(source.fitted(4).width, 4);
    EXPECT_EQ(blocks(8, 4).fitted(4).height, 2);
    EXPECT_EQ(source.fitted(100), source);
    EXPECT_THROW(Bitmap(100000, 100000), ImageError);
}

TEST(ImageCodec, PngRoundTripIsExact) {
    Bitmap bitmap = numbered();
    // A partly transparent pixel shows whether colours stay unmultiplied. Going through 8-bit
    // premultiplied values would lose bits: red 18 at alpha 120 becomes 8, which comes back as 17.
    bitmap.setRGBA(1, 1, 0x12345678);
    std::vector<std::uint8_t> png = encodePNG(bitmap);
    EXPECT_EQ(detectImageFormat(png), ImageFormat::png);
    EXPECT_EQ(decodeImage(png), bitmap);
}

TEST(ImageCodec, JpegRoundTripAndScaledDecoding) {
    std::vector<std::uint8_t> jpeg = encodeJPEG(blocks(64, 48), 0.95);
    EXPECT_EQ(detectImageFormat(jpeg), ImageFormat::jpeg);
    Bitmap full = decodeImage(jpeg);
    ASSERT_EQ(full.width, 64);
    ASSERT_EQ(full.height, 48);
    // The four samples lie at least 16 rows and 24 columns from where the blocks meet, away from
    // the colour bleeding JPEG causes at edges.
    expectNearRGBA(full.rgba(8, 8), 0xFF0000FF, 8, "red block");
    expectNearRGBA(full.rgba(56, 8), 0x0000FFFF, 8, "blue block");
    expectNearRGBA(full.rgba(8, 40), 0x00FF00FF, 8, "green block");
    expectNearRGBA(full.rgba(56, 40), 0xFFFFFFFF, 8, "white block");

    struct Case {
        int maxPixelSize;
        bool exactFit;
        int width;
        int height;
    };
    // A limit of 0 means full size, and a limit above the picture's size does not enlarge it.
    // Without an exact fit the result is a half, a quarter or an eighth, the smallest that still
    // reaches the limit: 20 gives 32 x 24. Below an eighth there is nothing smaller, so 5 gives 8
    // x 6. With an exact fit, 10 gives a height of 48 * 10 / 64 = 7.5, rounded to 8.
    const Case cases[] = {
        {0, true, 64, 48}, {100, true, 64, 48}, {32, false, 32, 24}, {16, false, 16, 12},
        {8, false, 8, 6},  {5, false, 8, 6},    {10, true, 10, 8},   {20, false, 32, 24},
    };
    for (const Case& c : cases) {
        Bitmap scaled = decodeJPEG(jpeg, {c.maxPixelSize, c.exactFit});
        EXPECT_EQ(scaled.width, c.width) << c.maxPixelSize;
        EXPECT_EQ(scaled.height, c.height) << c.maxPixelSize;
    }
    expectNearRGBA(decodeJPEG(jpeg, {8, false}).rgba(1, 1), 0xFF0000FF, 12, "scaled red block");

    // Transparent pixels go over white.
    Bitmap clear(8, 8);
    expectNearRGBA(decodeImage(encodeJPEG(clear)).rgba(4, 4), 0xFFFFFFFF, 3, "transparent over white");
}

TEST(ImageCodec, BrokenInputGivesErrors) {
    std::vector<std::uint8_t> jpeg = encodeJPEG(blocks(64, 48));
    std::vector<std::uint8_t> png = encodePNG(blocks(64, 48));

    // The last cut removes just the two-byte end marker: the picture data is complete, yet the
    // file still counts as truncated.
    for (std::size_t cut : {jpeg.size() / 2, jpeg.size() - 40, jpeg.size() - 2}) {
        std::vector<std::uint8_t> truncated(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(decodeFailure(truncated), ImageError::Code::truncatedData) << cut << " of " << jpeg.size();
    }
    std::vector<std::uint8_t> headerOnly(jpeg.begin(), jpeg.begin() + 20);
    // Twenty bytes may fail in more than one way, so only the fact that an ImageError is thrown is
    // checked.
    decodeFailure(headerOnly);
    std::vector<std::uint8_t> truncatedPng(png.begin(),
                                           png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    EXPECT_EQ(decodeFailure(truncatedPng), ImageError::Code::truncatedData);

    std::vector<std::uint8_t> garbage(300);
    // A fixed seed repeats the same bytes on each run with a given C library.
    std::srand(7);
    for (auto& byte : garbage)
        byte = static_cast<std::uint8_t>(std::rand());
    // Keeps the first byte different from those of the JPEG, PNG and TIFF signatures tried below.
    garbage[0] = 0x42;
    EXPECT_EQ(decodeFailure(garbage), ImageError::Code::unsupportedFormat);
    for (std::vector<std::uint8_t> prefix :
         {std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF},
          std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A},
          std::vector<std::uint8_t>{'I', 'I', 42, 0}}) {
        // With a valid signature in front, the noise gets past format detection and reaches the
        // decoder itself. Which code results is left open.
        std::vector<std::uint8_t> disguised = garbage;
        std::copy(prefix.begin(), prefix.end(), disguised.begin());
        decodeFailure(disguised);
    }
    EXPECT_EQ(decodeFailure({}), ImageError::Code::unsupportedFormat);

    // A JPEG that claims 60000 x 60000 pixels is refused before anything is allocated.
    std::vector<std::uint8_t> huge = jpeg;
    // Looks for the baseline frame header, marker FF C0. Two length bytes and one precision byte
    // follow the marker, so the height is at offsets 5 and 6 and the width at 7 and 8; 0xEA60 is
    // 60000. If the marker were not found, the picture would decode and decodeFailure would report
    // it.
    for (std::size_t i = 0; i + 8 < huge.size(); ++i) {
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = 0xEA;
            huge[i + 6] = 0x60;
            huge[i + 7] = 0xEA;
            huge[i + 8] = 0x60;
            break;
        }
    }
    EXPECT_EQ(decodeFailure(huge), ImageError::Code::tooLarge);

    EXPECT_THROW(decodeImageFile("/nonexistent/file.jpg"), ImageError);
    EXPECT_THROW(encodePNG(Bitmap()), ImageError);
}

TEST(ImageCodec, FilesRoundTrip) {
    std::filesystem::path folder = std::filesystem::path(VL_TEST_TMP) / "graphics-codec-files";
    // Leftovers of an earlier run would upset the count of files at the end.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string path = (folder / "numbered.png").string();
    writeImageData(path, encodePNG(numbered()));
    EXPECT_EQ(decodeImageFile(path), numbered());
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
        << "no temporary file is left";
}

// A snapshot's target may have been prepared by someone else: a link, a FIFO or a folder there is refused
// and left as it was, and a link planted where a temporary file used to be named is never followed.
TEST(ImageCodec, WritingRefusesATargetThatIsNotAFile) {
    namespace fs = std::filesystem;
    fs::path folder = fs::path(VL_TEST_TMP) / "graphics-codec-targets";
    fs::remove_all(folder);
    fs::create_directories(folder / "folder.png");
    const fs::path victim = folder / "victim";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // links are used.
    std::ofstream(victim) << "mine";
    fs::create_symlink(victim, folder / "link.png");
    // Opening a FIFO for writing normally waits for a reader, and there is none here: a writer
    // that opened it that way would hang the test instead of failing.
    ASSERT_EQ(::mkfifo((folder / "fifo.png").c_str(), 0644), 0);
    const std::vector<std::uint8_t> png = encodePNG(numbered());
    for (const char* name : {"link.png", "fifo.png", "folder.png"}) {
        try {
            writeImageData((folder / name).string(), png);
            ADD_FAILURE() << name << " was written";
        } catch (const ImageError& error) {
            EXPECT_EQ(error.code(), ImageError::Code::fileWriteFailed) << name;
        }
    }
    // Looks at the link itself, so replacing it with a regular file would be noticed as well.
    EXPECT_TRUE(fs::is_symlink(folder / "link.png"));
    EXPECT_TRUE(fs::is_fifo(folder / "fifo.png"));
    EXPECT_TRUE(fs::is_directory(folder / "folder.png"));

    // The names the temporary file once had, planted as links to the victim.
    const std::string target = (folder / "out.png").string();
    fs::create_symlink(victim, target + ".tmp-" + std::to_string(::getpid()));
    writeImageData(target, png);
    EXPECT_EQ(decodeImageFile(target), numbered());
    // Read after both kinds of link have been tried, so this one check covers writing through
    // link.png and through the planted name.
    std::ifstream in(victim);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "mine");
    // The six entries are folder.png, victim, link.png, fifo.png, out.png and the planted link.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 6)
        << "no temporary file is left";
}

TEST(ImageCodec, DamagedFilesNeverCrash) {
    // Deterministic damage at spread positions: every outcome is an image or an ImageError.
    for (const std::vector<std::uint8_t>& original :
         {encodeJPEG(blocks(32, 24)), encodePNG(blocks(32, 24))}) {
        for (std::size_t step = 0; step < 150; ++step) {
            std::vector<std::uint8_t> damaged = original;
            std::size_t position = (step * 7919) % damaged.size();
            // The mask runs from 90 to 239, so it fits a byte and is never zero: this step always
            // changes the byte it hits.
            damaged[position] = static_cast<std::uint8_t>(damaged[position] ^ (0x5A + step));
            damaged[(position * 31 + 3) % damaged.size()] = 0xFF;
            try {
                // The options cycle through limits of 0, 8 and 16 with and without an exact fit,
                // so six steps in a row cover each combination.
                Bitmap bitmap = decodeImage(damaged, {static_cast<int>(step % 3) * 8, step % 2 == 0});
                EXPECT_FALSE(bitmap.isEmpty());
            } catch (const ImageError&) {
            }
        }
    }
}

TEST(Bitmap, ACentredCanvasCutsEvenlyAroundTheCentreOrLeavesMargins) {
    // 4 x 3 pixels numbered row by row, in a 2 x 3 canvas: the middle two columns remain.
    Bitmap bitmap(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            bitmap.setRGBA(x, y, (std::uint32_t(y * 4 + x) << 24) | 0x000000FF);
    // The fraction is dropped, so 2.9 gives two columns, and (4 - 2) / 2 = 1 column goes from each
    // side.
    auto cut = bitmap.centredInCanvas({2.9, 3});
    EXPECT_EQ(numbers(cut), (std::vector<std::vector<int>>{{1, 2}, {5, 6}, {9, 10}}));
    // A larger canvas keeps every pixel, with transparent margins.
    auto wide = bitmap.centredInCanvas({6, 3});
    // The margin is (6 - 4) / 2 = 1 column on each side, so source pixel (3, 2), number 2 * 4 + 3
    // = 11, appears at (4, 2).
    EXPECT_EQ(wide.width, 6);
    EXPECT_EQ(wide.rgba(0, 0) & 0xFF, 0u);
    EXPECT_EQ(wide.rgba(1, 0) >> 24, 0u);
    EXPECT_EQ(wide.rgba(4, 2) >> 24, 11u);
}

TEST(Bitmap, ACanvasSizeThatCutsToNothingLeavesTheBitmapAsItWas) {
    Bitmap bitmap = numbered();
    struct Row {
        const char* name;
        Size canvas;
    };
    // 0.9 drops to zero columns. Converting NaN to an integer is undefined in C++, so it has to be
    // caught beforehand. 1e9 fits an int on its own, but the product of the two sides does not.
    const Row rows[] = {{"less than a pixel wide", {0.9, 3}},
                        {"no height", {2, 0}},
                        {"not finite", {std::nan(""), 3}},
                        {"beyond any bitmap", {1e9, 1e9}}};
    for (const auto& row : rows) {
        EXPECT_EQ(bitmap.centredInCanvas(row.canvas), bitmap) << row.name;
        EXPECT_EQ(bitmap.scaledToCanvas(row.canvas), bitmap) << row.name;
    }
    EXPECT_EQ(bitmap.scaledToCanvas({4.7, 6.2}).size(), (Size{4, 6}));
}

// These functions answer with an empty optional where the decoding functions throw, for unknown
// data, truncated data and a missing file alike.
TEST(ImageCodec, ReadingWhatIsNoImageAnswersNone) {
    auto png = encodePNG(numbered());
    ASSERT_TRUE(imageFromData(png).has_value());
    EXPECT_EQ(*imageFromData(png), numbered());
    std::vector<std::uint8_t> text{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    EXPECT_FALSE(imageFromData(text).has_value());
    png.resize(png.size() / 2);
    EXPECT_FALSE(imageFromData(png).has_value()) << "a truncated image";
    EXPECT_FALSE(imageFromFile("/nonexistent/photo.png").has_value());
    // The order of the list is compared too, so adding or moving a file type means changing it
    // here.
    EXPECT_EQ(readableImageFileTypes(),
              (std::vector<std::string>{"jpg", "jpeg", "jpe",  "png", "tif", "tiff", "heic", "heif",
                                        "hif", "avif", "webp", "gif", "jxl", "jp2",  "j2k",  "j2c",
                                        "jpc", "jpf",  "jpx",  "psd", "psb", "bmp",  "dib"}));
}

TEST(ImageCodec, TiffComesBackInStoredOrientation) {
    // A TIFF tagged with Orientation 3 (turned by 180°) decodes to the pixels as stored; whoever shows
    // it turns it. libtiff would otherwise turn it once, and the viewer a second time.
    for (int orientation : {1, 3, 6, 8}) {
        auto data = tiff_fixtures::rgbTIFF(numbered(), orientation);
        // For 6 and 8 a turned result would also have a different shape, three columns by two
        // rows.
        EXPECT_EQ(numbers(decodeImage(data)), numbers(numbered())) << "orientation " << orientation;
    }
}

TEST(ImageCodec, HeadersTellThePixelSize) {
    auto bitmap = blocks(40, 24);
    using Size = std::optional<std::pair<int, int>>;
    EXPECT_EQ(imagePixelSize(encodeJPEG(bitmap)), (Size{{40, 24}}));
    EXPECT_EQ(imagePixelSize(encodePNG(bitmap)), (Size{{40, 24}}));
    // Orientation 6 would show the picture as 24 x 40; the size reported is the stored one.
    EXPECT_EQ(imagePixelSize(tiff_fixtures::rgbTIFF(bitmap, 6)), (Size{{40, 24}}));
    auto jpeg = encodeJPEG(bitmap);
    // Tries each length from 0 up to 199 bytes. A short header may or may not yield a size, so the
    // answer is ignored; what matters is that no call throws.
    for (std::size_t size = 0; size < 200 && size < jpeg.size(); ++size)
        (void)imagePixelSize(std::span<const std::uint8_t>(jpeg.data(), size));
    EXPECT_EQ(imagePixelSize(std::vector<std::uint8_t>{1, 2, 3}), std::nullopt);
}

// A camera raw file whose raw samples no reader can develop shows the preview it embeds, however small,
// stored as is or as a JPEG; one whose samples develop is developed when its preview is too small.
TEST(RawCodec, anEmbeddedPreviewStandsInWhenTheRawDataCannotBeDeveloped) {
    TempFolder folder;
    struct Case {
        const char* name;
        bool jpegPreview;
        std::uint32_t rawCompression;
        bool showsPreview;
    };
    // The cases pair both kinds of preview with both kinds of samples, so the choice is seen to
    // depend on the samples and not on how the preview is stored.
    for (const auto& c : {Case{"developed", false, 1, false}, Case{"stored preview", false, 65000, true},
                          Case{"JPEG preview", true, 65000, true}, Case{"JPEG, developed", true, 1, false}}) {
        SCOPED_TRACE(c.name);
        // The path is the same for each case, so every write after the first replaces an existing
        // file.
        const std::string path = folder.file("camera.dng");
        writeImageData(
            path, tiff_fixtures::dngWithPreview(16, 12, 0x00C000FF, 96, 64, c.jpegPreview, c.rawCompression));
        RawImage raw;
        try {
            // The size asked for is 96, more than the preview's 16 pixels, so the preview is too
            // small whenever the samples can be developed.
            raw = decodeRawFile(path, 96);
        } catch (const ImageError& error) {
            ADD_FAILURE() << error.what();
            // Moves on to the next case, as there is no picture to examine.
            continue;
        }
        if (c.showsPreview) {
            EXPECT_EQ(raw.bitmap.width, 16);
            EXPECT_EQ(raw.bitmap.height, 12);
            const std::uint32_t middle = raw.bitmap.rgba(8, 6);
            // The preview is plain green, 0x00C000FF. The bounds are loose because the JPEG one
            // does not come back exactly.
            EXPECT_LT(middle >> 24, 0x20u);
            EXPECT_GT((middle >> 16) & 0xFF, 0xA0u);
        } else {
            // The raw picture is 96 pixels wide and the preview 16, so the width alone tells which
            // was used.
            EXPECT_EQ(raw.bitmap.width, 96);
        }
    }
}

} // namespace image_codec_tests
