/*
 * Checks the thumbnail generator end to end: files are written to a scratch folder, sent to the
 * shared generator as requests, and judged by the pixels, type or error that come back. A common
 * helper turns the asynchronous callback into a returned answer by waiting on a semaphore, and it
 * counts the calls so that a test can insist on exactly one. Sizes are given as a side in points
 * and a scale, whose product is the limit in pixels. Photos and movies should yield upright
 * pictures, while other files yield an icon or an error, depending on the representation types
 * requested.
 */
#include <quicklook/ThumbnailGenerationRequest.h>
#include <quicklook/ThumbnailGenerator.h>
#include <quicklook/ThumbnailRepresentation.h>

#include <foundation/Dispatch.h>
#include <foundation/RunLoop.h>

#include <graphics/Bitmap.h>
#include <graphics/FileIcon.h>
#include <graphics/ImageCodec.h>

#include "platform/foundation/TempFolder.h"
#include "platform/graphics/MovieFixtures.h"
#include "platform/graphics/PictureFixtures.h"
#include "platform/graphics/TiffFixtures.h"

#include <foundation/Log.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quicklook;
using foundation::make;

namespace {

// 2 x 3 pixels in four solid colours that survive JPEG: the top row red, the rest blue.
graphics::Bitmap marked(int width, int height) {
    // The division is in whole numbers: at height 600 rows 0 to 199 are red, at height 4 only row
    // 0 is. The uneven split makes a turned picture easy to tell from an upright one.
    graphics::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setRGBA(x, y, y < height / 3 ? 0xFF0000FF : 0x0000FFFF);
    return bitmap;
}

// Starts out with neither a picture nor an error and with zero calls, which is also what a test
// sees if no answer arrived in time.
struct Answer {
    Ref<ThumbnailRepresentation> representation;
    std::optional<foundation::Error> error;
    int calls{0};
    bool onMainThread{false};
};

// Waits, with a limit, for the generator's one answer.
Answer generate(const Ref<ThumbnailGenerationRequest>& request, bool cancelFirst = false) {
    // Both objects are shared with the callback, because an answer that comes after the time limit
    // would otherwise write to locals that are gone.
    auto answer = std::make_shared<Answer>();
    auto done = std::make_shared<foundation::DispatchSemaphore>(0);
    // Cancelling before the request is even submitted makes the outcome independent of timing: the
    // generator has no chance to finish first.
    if (cancelFirst) ThumbnailGenerator::sharedGenerator()->cancelRequest(request);
    ThumbnailGenerator::sharedGenerator()->generateRepresentations(
        request, [answer, done](const Ref<ThumbnailRepresentation>& representation, RepresentationType,
                                const std::optional<foundation::Error>& error) {
            answer->representation = representation;
            answer->error = error;
            answer->calls += 1;
            answer->onMainThread = foundation::RunLoop::isMainThread();
            // Signals last, so that the fields are filled before the waiting thread reads them.
            done->signal();
        });
    // A timeout is recorded as a failure but does not stop the helper, since it has to return an
    // answer; the ASSERT macros work only in functions that return void.
    EXPECT_TRUE(done->wait(20)) << "no answer";
    // A second answer would come right after the first; the settle lets it show.
    foundation::RunLoop::main().settle(5);
    return *answer;
}

// The box is square and measured in points: a side of 100 at scale 2 allows 200 pixels for the
// longer edge.
Ref<ThumbnailGenerationRequest> request(const std::string& path, double side, double scale,
                                        RepresentationTypes types) {
    return make<ThumbnailGenerationRequest>(foundation::URL::fileURL(path), graphics::Size{side, side}, scale,
                                            types);
}

class ThumbnailGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::RunLoop::main().bindToCurrentThread();
        foundation::RunLoop::main().resetWithVirtualClock();
    }
    TempFolder folder;
};

} // namespace

TEST_F(ThumbnailGeneratorTest, aPhotoComesDecodedFittedAndTurnedAsShownOnAWorkerThread) {
    // Every format that carries an EXIF orientation is turned by it.
    const auto picture = marked(300, 600);
    // Orientation 6 means that the stored picture must be turned a quarter clockwise to be seen
    // upright.
    const auto quarterTurn = tiff_fixtures::exifFields(6);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // The second PNG carries its EXIF chunk in another place than the first, so a reader that
    // looks in one spot only would leave it unturned.
    const Case cases[] = {
        {"turned.jpg", tiff_fixtures::withExif(graphics::encodeJPEG(picture), quarterTurn)},
        {"turned.png", tiff_fixtures::pngWithExif(graphics::encodePNG(picture), quarterTurn)},
        {"behind.png", tiff_fixtures::pngWithExif(graphics::encodePNG(picture), quarterTurn,
                                                  tiff_fixtures::ChunkPlace::beforeEnd)},
        {"turned.tif", tiff_fixtures::rgbTIFF(picture, 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = folder.file(c.name);
        graphics::writeImageData(path, c.bytes);
        auto answer = generate(request(path, 100, 2, representationTypes::thumbnail));
        // Shows the generator's error text on failure, and stops here because the lines below use
        // the representation.
        ASSERT_TRUE(answer.representation) << (answer.error ? answer.error->description() : "");
        EXPECT_EQ(answer.calls, 1);
        EXPECT_FALSE(answer.onMainThread);
        EXPECT_EQ(answer.representation->type(), RepresentationType::thumbnail);
        const auto* bitmap = answer.representation->cgImage().bitmap();
        ASSERT_TRUE(bitmap);
        // 300 x 600 fitted into 200 px, then turned a quarter clockwise: 200 wide, 100 high, with the
        // stored top row (red) now on the right.
        EXPECT_EQ(bitmap->width, 200);
        EXPECT_EQ(bitmap->height, 100);
        // Colours are packed with red in the top byte, hence the shift by 24. Two pixels from the
        // right edge red must be strong, near the left edge weak; the wide margins allow for JPEG
        // loss and for scaling.
        EXPECT_GT(bitmap->rgba(bitmap->width - 2, 50) >> 24, 0xC0u);
        EXPECT_LT(bitmap->rgba(10, 50) >> 24, 0x40u);
    }
}

// Every type the image source reads, chosen by its content: the quarters in their places, fitted.
TEST_F(ThumbnailGeneratorTest, aThumbnailOfEveryPictureTypeShowsItUpright) {
    for (const auto& fixture : picture_fixtures::shared().all()) {
        SCOPED_TRACE(fixture.name);
        auto answer = generate(request(fixture.path, 16, 2, representationTypes::thumbnail));
        ASSERT_TRUE(answer.representation) << (answer.error ? answer.error->description() : "");
        const auto* bitmap = answer.representation->cgImage().bitmap();
        ASSERT_TRUE(bitmap);
        // 16 points at scale 2 make 32 pixels. The quarters are then checked by position, so a
        // picture that is turned or mirrored fails even at the right width.
        EXPECT_EQ(bitmap->width, 32);
        EXPECT_TRUE(picture_fixtures::showsQuarters(*bitmap));
    }
}

// Each kind of file has its own icon: a photo, a strip of film, a sound wave, a page.
TEST_F(ThumbnailGeneratorTest, theIconTellsTheKindOfFile) {
    struct Case {
        const char* name;
        graphics::FileKind kind;
    } const cases[] = {
        {"photo.heic", graphics::FileKind::picture}, {"camera.CR3", graphics::FileKind::picture},
        {"clip.mkv", graphics::FileKind::movie},     {"voice.m4a", graphics::FileKind::sound},
        {"notes.txt", graphics::FileKind::document},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = folder.file(c.name);
        // All files hold the same 64 zero bytes, so the kind can come only from the name. The
        // upper-case CR3 shows that the case of the extension does not matter.
        graphics::writeImageData(path, std::vector<std::uint8_t>(64, 0));
        auto icon = generate(request(path, 50, 2, representationTypes::icon));
        ASSERT_TRUE(icon.representation);
        // Compares the whole bitmap with the icon drawn directly at 100 pixels, which is 50 points
        // at scale 2.
        EXPECT_EQ(*icon.representation->cgImage().bitmap(), graphics::fileIcon(c.kind, 100));
    }
    // Without this, the loop above would also pass if every kind were drawn with the same icon.
    for (auto kind : {graphics::FileKind::movie, graphics::FileKind::sound, graphics::FileKind::document})
        EXPECT_NE(graphics::fileIcon(kind, 100), graphics::fileIcon(graphics::FileKind::picture, 100));
}

TEST_F(ThumbnailGeneratorTest, previewsAreCappedAt4096Pixels) {
    auto path = folder.file("wide.png");
    graphics::writeImageData(path, graphics::encodePNG(marked(4400, 9)));
    // The request asks for 20000 pixels and the picture is 4400 wide, so the cap of 4096 is what
    // decides the width, not the size of the source.
    auto answer = generate(request(path, 10000, 2, representationTypes::thumbnail));
    ASSERT_TRUE(answer.representation);
    EXPECT_EQ(answer.representation->cgImage().bitmap()->width, 4096);
    EXPECT_EQ(request(path, 10000, 2, representationTypes::thumbnail)->maxPixelSize(), 4096);
    // Below the cap the product stands unchanged: 400 points at scale 2 give 800.
    EXPECT_EQ(request(path, 400, 2, representationTypes::thumbnail)->maxPixelSize(), 800);
}

TEST_F(ThumbnailGeneratorTest, aMovieComesAsItsFrameTurnedAsShownOrAsItsIconWithTheReasonLogged) {
    std::vector<std::string> logged;
    foundation::Log::setSink(
        [&](foundation::Log::Level, std::string_view line) { logged.emplace_back(line); });
    // Takes the sink away on every way out, including a failed ASSERT. It is declared after the
    // list the sink writes to, so the sink is gone before the list is.
    struct SinkGuard {
        ~SinkGuard() { foundation::Log::setSink({}); }
    } guard;
    auto pattern = movie_fixtures::makePattern(folder.file("pattern.mp4"));
    // Remuxing with a rotation tag makes a movie that must come out as 90 x 160 instead of 160 x
    // 90, with the marks in other corners.
    auto turned = movie_fixtures::remux(pattern, folder.file("turned.mov"), {"-metadata:s:v", "rotate=270"});
    auto audio = movie_fixtures::makeAudioOnly(folder.file("voice.mov"));
    auto zeros = folder.file("zeros.mp4");
    graphics::writeImageData(zeros, std::vector<std::uint8_t>(64, 0));

    // The grid's 400 points at scale 2 leave the 160 x 90 frame as it is; 40 points at scale 1 shrink it.
    struct Case {
        std::string path;
        double side;
        int width, height;
        movie_fixtures::PatternMarks marks;
    } pictures[] = {
        {pattern, 400, 160, 90, {"top left", "top right", true}},
        {pattern, 40, 40, 23, {"top left", "top right", true}},
        {turned, 400, 90, 160, {"top right", "bottom right", true}},
    };
    for (const auto& c : pictures) {
        SCOPED_TRACE(c.path);
        // The side in the table is in pixels and is divided by the scale for the request: 400
        // becomes 200 points at scale 2, 40 stays 40 at scale 1. The frame is not enlarged to fill
        // 400; at 40 the height of 22.5 is expected as 23.
        auto scale = c.side == 400 ? 2.0 : 1.0;
        auto answer = generate(request(c.path, c.side / scale, scale, representationTypes::thumbnail));
        ASSERT_TRUE(answer.representation) << (answer.error ? answer.error->description() : "");
        EXPECT_EQ(answer.representation->type(), RepresentationType::thumbnail);
        const auto* bitmap = answer.representation->cgImage().bitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->width, c.width);
        EXPECT_EQ(bitmap->height, c.height);
        EXPECT_EQ(movie_fixtures::patternMarks(*bitmap), c.marks);
    }
    // A movie that gives its frame must leave no trace in the log.
    EXPECT_TRUE(logged.empty());

    for (const auto& [path, reason] : {std::pair{audio, "no video in the movie"}, std::pair{zeros, ""}}) {
        SCOPED_TRACE(path);
        // Emptied for each file, so that the count of one below belongs to this thumbnail request
        // alone.
        logged.clear();
        auto thumbnail = generate(request(path, 400, 2, representationTypes::thumbnail));
        EXPECT_FALSE(thumbnail.representation);
        EXPECT_TRUE(thumbnail.error);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(path), std::string::npos) << logged[0];
        EXPECT_NE(logged[0].find(reason), std::string::npos) << logged[0];
        // The same file asked for with all types: the frame cannot be had, so the one answer is
        // the icon instead of an error.
        auto icon = generate(request(path, 400, 2, representationTypes::all));
        ASSERT_TRUE(icon.representation);
        EXPECT_EQ(icon.representation->type(), RepresentationType::icon);
    }
}

TEST_F(ThumbnailGeneratorTest, rawFilesAndSoundsGetNoThumbnailButAnIcon) {
    // A DNG is a TIFF inside; the codecs would find its first directory, not its picture.
    auto dng = folder.file("camera.DNG");
    // The content is a valid TIFF that would decode, so the missing thumbnail must come from the
    // DNG extension.
    graphics::writeImageData(dng, tiff_fixtures::rgbTIFF(marked(30, 30), 1));
    auto sound = folder.file("song.mp3");
    graphics::writeImageData(sound, std::vector<std::uint8_t>(64, 0));
    for (const auto& path : {dng, sound}) {
        // Only a thumbnail is allowed here, so there is nothing to fall back on and the answer is
        // an error; the icon has to be requested.
        auto thumbnail = generate(request(path, 400, 2, representationTypes::thumbnail));
        EXPECT_FALSE(thumbnail.representation) << path;
        EXPECT_TRUE(thumbnail.error) << path;
        EXPECT_EQ(thumbnail.calls, 1);
        auto icon = generate(request(path, 400, 2, representationTypes::icon));
        ASSERT_TRUE(icon.representation) << path;
        EXPECT_EQ(icon.representation->type(), RepresentationType::icon);
        EXPECT_EQ(icon.representation->cgImage().bitmap()->width, 800);
    }
}

TEST_F(ThumbnailGeneratorTest, failuresAndCancelsAnswerOnceWithAnError) {
    auto broken = folder.file("broken.jpg");
    // The bytes begin as a JPEG does and then stop, so name and opening both promise a picture
    // that cannot be decoded.
    graphics::writeImageData(broken, std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 1});
    auto answer = generate(request(broken, 400, 2, representationTypes::thumbnail));
    EXPECT_FALSE(answer.representation);
    EXPECT_EQ(answer.calls, 1);
    ASSERT_TRUE(answer.error);

    // An icon could be drawn from the name alone, yet a file that is not there gives fileNotFound
    // rather than an icon.
    auto missing = generate(request(folder.file("missing.png"), 400, 2, representationTypes::icon));
    EXPECT_FALSE(missing.representation);
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->code(), foundation::Error::Code::fileNotFound);

    auto path = folder.file("fine.png");
    graphics::writeImageData(path, graphics::encodePNG(marked(4, 4)));
    // The picture is sound and would succeed, so the error can come only from the cancel. A
    // cancelled request still gets its one answer, which means a caller waiting for it is not left
    // hanging.
    auto cancelled = generate(request(path, 400, 2, representationTypes::thumbnail), true);
    EXPECT_FALSE(cancelled.representation);
    EXPECT_EQ(cancelled.calls, 1);
    ASSERT_TRUE(cancelled.error);
    EXPECT_EQ(cancelled.error->code(), foundation::Error::Code::cancelled);
}
