#include <VelloranForPhotos/files/FileThumbnailer.h>

#include "../kit/MetadataFileFixtures.h"
#include "platform/foundation/QuietLog.h"
#include "platform/foundation/TempFolder.h"
#include "platform/graphics/HeifFixtures.h"
#include "platform/graphics/MovieFixtures.h"
#include "platform/graphics/PictureFixtures.h"
#include "platform/graphics/TiffFixtures.h"

#include <avkit/Player.h>

#include <foundation/Dispatch.h>
#include <foundation/Log.h>
#include <foundation/Object.h>

#include <graphics/FileIcon.h>
#include <graphics/ImageCodec.h>

#include <ledgerine/model/TagEditor.h>

#include <tagwright/TagItem.h>

#include <testkit/UITest.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

using foundation::Ref;
using velloran::FileThumbnailer;
using Kind = FileThumbnailer::Content::Kind;

namespace {

using velloran::fixtures::orientationTag;

// Four coloured quadrants, so that every turn and mirror shows: red, green above blue, white.
graphics::Bitmap quadrants(int width, int height) {
    graphics::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool left = x < width / 2, top = y < height / 2;
            bitmap.setRGBA(x, y, top ? (left ? 0xFF0000FF : 0x00FF00FF) : (left ? 0x0000FFFF : 0xFFFFFFFF));
        }
    return bitmap;
}

// The colour of a pixel read loosely, as JPEG leaves it: 'r', 'g', 'b', 'w' or '?'.
char colourAt(const graphics::Bitmap& bitmap, int x, int y) {
    auto rgba = bitmap.rgba(x, y);
    bool r = (rgba >> 24 & 0xFF) > 128, g = (rgba >> 16 & 0xFF) > 128, b = (rgba >> 8 & 0xFF) > 128;
    if (r && g && b) return 'w';
    if (r && !g && !b) return 'r';
    if (!r && g && !b) return 'g';
    if (!r && !g && b) return 'b';
    return '?';
}

std::string corners(const graphics::Bitmap& bitmap) {
    int w = bitmap.width, h = bitmap.height;
    return {colourAt(bitmap, 1, 1), colourAt(bitmap, w - 2, 1), colourAt(bitmap, 1, h - 2),
            colourAt(bitmap, w - 2, h - 2)};
}

// What the process has read from files and pipes so far, as the kernel counts it.
std::uint64_t bytesReadByThisProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

// Sources that write down what they were asked, in order, and answer only when the test says so.
struct FakeSources {
    std::set<std::string> answering; // "quickLook", "icon", "thumbnailer", "raw", "player"
    graphics::Bitmap quickLookPicture = quadrants(4, 6);
    graphics::Bitmap rawPicture = quadrants(4, 6);
    std::mutex mutex;
    std::vector<std::string> calls;

    void record(const std::string& call) {
        std::lock_guard lock(mutex);
        calls.push_back(call);
    }
    std::string asked() {
        std::lock_guard lock(mutex);
        std::string out;
        for (const auto& call : calls)
            out += (out.empty() ? "" : " ") + call;
        return out;
    }

    FileThumbnailer::Sources sources() {
        FileThumbnailer::Sources made;
        made.quickLook = [this](const foundation::URL&, graphics::Size box,
                                FileThumbnailer::QuickLookKind kind) -> std::optional<graphics::Image> {
            bool icon = kind == FileThumbnailer::QuickLookKind::icon;
            record((icon ? "icon" : "quickLook") + std::to_string(int(box.width)));
            if (!answering.contains(icon ? "icon" : "quickLook")) return std::nullopt;
            return graphics::Image(quickLookPicture);
        };
        made.imageThumbnailer = [this](const foundation::URL&, int limit) -> std::optional<graphics::Image> {
            record("thumbnailer" + std::to_string(limit));
            if (!answering.contains("thumbnailer")) return std::nullopt;
            return graphics::Image(quadrants(4, 6));
        };
        made.rawPreview = [this](const foundation::URL&, int limit) -> std::optional<graphics::Image> {
            record("raw" + std::to_string(limit));
            if (!answering.contains("raw")) return std::nullopt;
            return graphics::Image(rawPicture);
        };
        made.player = [this](const foundation::URL& url) -> Ref<avkit::Player> {
            record("player");
            if (!answering.contains("player")) return nullptr;
            return foundation::make<avkit::Player>(url);
        };
        return made;
    }
};

class FileThumbnailerTest : public testkit::UITest {
protected:
    // The call made on a worker, as the grid and the panel make it, with the main queue running meanwhile.
    std::optional<FileThumbnailer::Content> offMain(const FileThumbnailer& thumbnailer, bool preview) {
        struct Outcome {
            std::atomic<bool> done{false};
            std::optional<FileThumbnailer::Content> content;
        };
        auto outcome = std::make_shared<Outcome>();
        foundation::DispatchQueue::global()->async([thumbnailer, preview, outcome] {
            outcome->content = preview ? thumbnailer.generatePreview() : thumbnailer.generateThumbnail();
            outcome->done = true;
        });
        EXPECT_TRUE(driver().pumpUntil([&] { return outcome->done.load(); }, 30));
        return outcome->content;
    }
};

} // namespace

TEST_F(FileThumbnailerTest, eachMediaKindTriesItsSourcesInOrderUntilOneAnswers) {
    struct Case {
        std::string file;
        bool preview;
        std::set<std::string> answering;
        std::string asked;
        std::optional<Kind> kind;
    };
    const std::set<std::string> all = {"quickLook", "icon", "thumbnailer", "raw", "player"};
    const std::vector<Case> cases = {
        // sound
        {"a.mp3", false, all, "icon400", Kind::icon},
        {"a.mp3", true, all, "player", Kind::video},
        {"a.mp3", true, {"icon"}, "player icon1000", Kind::icon},
        // still image
        {"a.jpg", false, all, "quickLook400", Kind::image},
        {"a.jpg", false, {"thumbnailer", "icon"}, "quickLook400 thumbnailer400", Kind::image},
        {"a.jpg", true, {"raw", "icon"}, "quickLook10000 thumbnailer4096 raw4096", Kind::image},
        {"a.jpg", false, {"icon"}, "quickLook400 thumbnailer400 raw400 icon400", Kind::icon},
        // No preview of a picture whose pixels cannot be read: the panel says so rather than show an icon.
        {"a.jpg", true, {"icon"}, "quickLook10000 thumbnailer4096 raw4096", std::nullopt},
        {"a.jpg", true, {}, "quickLook10000 thumbnailer4096 raw4096", std::nullopt},
        // video
        {"a.mov", false, all, "quickLook400", Kind::image},
        {"a.mov", false, {"icon", "player"}, "quickLook400 icon400", Kind::icon},
        {"a.mov", true, all, "player", Kind::video},
        {"a.mov", true, {"icon"}, "player quickLook10000 icon1000", Kind::icon},
        // camera raw
        {"a.dng", false, {"raw", "icon"}, "quickLook400 thumbnailer400 raw400", Kind::image},
        {"a.dng", true, all, "quickLook10000", Kind::image},
        // anything else
        {"a.pdf", false, all, "icon400", Kind::icon},
        {"a.pdf", true, all, "icon1000", Kind::icon},
        // unknown to the media types: nothing is asked
        {"a.unknownkind", false, all, "", std::nullopt},
        {"a.unknownkind", true, all, "", std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.file + (test.preview ? " preview" : " thumbnail"));
        FakeSources fake;
        fake.answering = test.answering;
        FileThumbnailer thumbnailer(velloran::fixtures::file("/p/" + test.file), fake.sources());
        auto content = offMain(thumbnailer, test.preview);
        EXPECT_EQ(fake.asked(), test.asked);
        ASSERT_EQ(content.has_value(), test.kind.has_value());
        if (content) {
            EXPECT_EQ(content->kind(), *test.kind);
        }
    }
}

TEST_F(FileThumbnailerTest, rawPreviewsAreFittedForThumbnailsAndCappedForPreviews) {
    struct Case {
        bool preview;
        int width, height;
        int expectedWidth, expectedHeight;
    };
    for (const auto& test : std::vector<Case>{{false, 1000, 500, 400, 200},
                                              {false, 300, 200, 300, 200},
                                              {true, 3000, 2000, 3000, 2000},
                                              {true, 8192, 16, 4096, 8}}) {
        SCOPED_TRACE(std::to_string(test.width) + (test.preview ? " preview" : " thumbnail"));
        FakeSources fake;
        fake.answering = {"raw"};
        fake.rawPicture = graphics::Bitmap(test.width, test.height);
        FileThumbnailer thumbnailer(velloran::fixtures::file("/p/a.nef"), fake.sources());
        auto content = offMain(thumbnailer, test.preview);
        ASSERT_TRUE(content);
        EXPECT_EQ(content->picture().pixelWidth(), test.expectedWidth);
        EXPECT_EQ(content->picture().pixelHeight(), test.expectedHeight);
    }
}

TEST_F(FileThumbnailerTest, quickLookAndRawPicturesComeBackInStoredOrientationTheThumbnailersAsTheyCame) {
    const auto stored = quadrants(4, 6);
    const auto shown = stored.oriented(6);
    for (const std::string source : {"quickLook", "raw", "thumbnailer"}) {
        SCOPED_TRACE(source);
        FakeSources fake;
        fake.answering = {source};
        fake.quickLookPicture = shown;
        fake.rawPicture = shown;
        FileThumbnailer thumbnailer(velloran::fixtures::file("/p/a.jpg", {{orientationTag(), "6"}}),
                                    fake.sources());
        auto content = offMain(thumbnailer, false);
        ASSERT_TRUE(content && content->picture().bitmap());
        // The image thumbnailer's picture is stored pixels already and is never turned.
        EXPECT_EQ(*content->picture().bitmap(), stored);
    }
}

TEST_F(FileThumbnailerTest, orientedTurnsOnlyImages) {
    const auto stored = quadrants(4, 6);
    auto image = FileThumbnailer::Content::image(graphics::Image(stored));
    EXPECT_EQ(image.oriented(1), image);
    EXPECT_EQ(*image.oriented(6).picture().bitmap(), stored.oriented(6));
    EXPECT_EQ(*image.oriented(3).picture().bitmap(), stored.oriented(3));

    auto icon = FileThumbnailer::Content::icon(graphics::Image(stored));
    EXPECT_EQ(icon.oriented(6), icon);
    auto video = FileThumbnailer::Content::video(
        foundation::make<avkit::Player>(foundation::URL::fileURL("/p/a.mov")));
    EXPECT_EQ(video.oriented(6), video);
}

// The real chain on a real photo of each orientation, in each format that carries one: what the generator
// showed turned comes back as stored, so that a later turn starts from the stored pixels.
TEST_F(FileThumbnailerTest, aPhotoOfEveryOrientationComesBackInItsStoredPixels) {
    TempFolder folder;
    const auto stored = quadrants(40, 60);
    for (const std::string format : {"jpg", "png"}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(format + " " + std::to_string(orientation));
            auto path = folder.file("o" + std::to_string(orientation) + "." + format);
            auto fields = tiff_fixtures::exifFields(orientation);
            graphics::writeImageData(
                path, format == "jpg" ? tiff_fixtures::withExif(graphics::encodeJPEG(stored, 0.95), fields)
                                      : tiff_fixtures::pngWithExif(graphics::encodePNG(stored), fields));
            FileThumbnailer thumbnailer(
                velloran::fixtures::file(path, {{orientationTag(), std::to_string(orientation)}}));
            auto content = offMain(thumbnailer, false);
            ASSERT_TRUE(content);
            ASSERT_EQ(content->kind(), Kind::image);
            const auto* bitmap = content->picture().bitmap();
            ASSERT_TRUE(bitmap);
            EXPECT_EQ(bitmap->width, 40);
            EXPECT_EQ(bitmap->height, 60);
            EXPECT_EQ(corners(*bitmap), "rgbw");
            // Shown as the file says, the picture is the turned one.
            EXPECT_EQ(corners(content->oriented(orientation).picture().bitmap()[0]),
                      corners(stored.oriented(orientation)));
        }
    }
}

// The real chain on every type the image source reads, each file made by its own tool: the thumbnail and
// the preview show the quarters in their places once turned by the file's orientation, as the grid and the
// panel turn them.
TEST_F(FileThumbnailerTest, everyPictureTypeShowsUprightInTheGridAndThePanel) {
    for (const auto& fixture : picture_fixtures::shared().all()) {
        SCOPED_TRACE(fixture.name);
        auto file =
            velloran::fixtures::file(fixture.path, {{orientationTag(), std::to_string(fixture.orientation)}});
        for (bool preview : {false, true}) {
            auto content = offMain(FileThumbnailer(file), preview);
            ASSERT_TRUE(content);
            ASSERT_EQ(content->kind(), Kind::image);
            const auto shown = content->oriented(fixture.orientation);
            const auto* bitmap = shown.picture().bitmap();
            ASSERT_TRUE(bitmap);
            EXPECT_TRUE(picture_fixtures::showsQuarters(*bitmap)) << (preview ? "preview" : "thumbnail");
        }
    }
}

// A phone's HEIC is turned by its own boxes (irot) and says the same turn in its EXIF: it shows upright,
// turned once, and the panel's rotate and flip, which change the EXIF orientation, still turn it on the
// screen.
TEST_F(FileThumbnailerTest, aHEICTurnedByItsBoxesShowsUprightAndThePanelStillTurnsAndFlipsIt) {
    TempFolder folder;
    const auto path = folder.file("phone.heic");
    ASSERT_TRUE(heif_fixtures::writeTurnedHEIC(path, 6, 6, 6));
    struct Case {
        const char* edit;
        void (ledgerine::TagEditor::*change)();
        // How the quarters then show: the upright picture turned by this.
        int shownAs;
    } const cases[] = {
        {"none", nullptr, 1},
        {"rotate right", &ledgerine::TagEditor::rotateRightExifOrientation, 6},
        {"rotate left", &ledgerine::TagEditor::rotateLeftExifOrientation, 8},
        {"flip horizontally", &ledgerine::TagEditor::horizontalFlipExifOrientation, 2},
        {"flip vertically", &ledgerine::TagEditor::verticalFlipExifOrientation, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        auto file = velloran::fixtures::file(path, {{orientationTag(), "6"}});
        auto content = offMain(FileThumbnailer(file), true);
        ASSERT_TRUE(content);
        if (c.change) (file->editor().get()->*c.change)();
        const auto shown = content->oriented(file->editor()->exifOrientation());
        const auto* bitmap = shown.picture().bitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_TRUE(
            picture_fixtures::showsQuarters(bitmap->oriented(graphics::inverseOrientation(c.shownAs))));
    }
}

// A picture whose pixels cannot be read has its kind's icon in the grid and no preview in the panel, which
// then shows its no-preview text.
TEST_F(FileThumbnailerTest, aDamagedPictureHasItsIconInTheGridAndNoPreview) {
    TempFolder folder;
    const auto path = folder.file("damaged.webp");
    graphics::writeImageData(path, std::vector<std::uint8_t>{'R', 'I', 'F', 'F', 64, 0, 0, 0, 'W', 'E', 'B',
                                                             'P', 'V', 'P', '8', ' '});
    auto file = velloran::fixtures::file(path);
    auto thumbnail = offMain(FileThumbnailer(file), false);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->kind(), Kind::icon);
    EXPECT_EQ(*thumbnail->picture().bitmap(), graphics::fileIcon(graphics::FileKind::picture, 800));
    EXPECT_FALSE(offMain(FileThumbnailer(file), true));
}

// A camera's DNG keeps a small preview in its first directory; the grid shows the raw picture instead of
// that thumbnail of a thumbnail.
TEST_F(FileThumbnailerTest, aRawFilesThumbnailIsNotTheTinyPreviewOfItsFirstDirectory) {
    TempFolder folder;
    auto path = folder.file("camera.dng");
    graphics::writeImageData(path, tiff_fixtures::dngWithPreview(16, 12, 0x00FF00FF, 96, 64));
    auto content = offMain(FileThumbnailer(velloran::fixtures::file(path)), false);
    ASSERT_TRUE(content);
    ASSERT_EQ(content->kind(), Kind::image);
    EXPECT_GT(content->picture().pixelWidth(), 16) << "the first directory's preview";
    EXPECT_NE(colourAt(*content->picture().bitmap(), 1, 1), 'g');
}

// A grid cell costs what its picture needs, not the file: a photo followed by a quarter of a gigabyte it
// never uses is read only as far as decoding goes, for the picture and for its orientation.
TEST_F(FileThumbnailerTest, aThumbnailReadsOnlyWhatDecodingNeeds) {
    TempFolder folder;
    for (const std::string name : {"large.jpg", "large.png"}) {
        SCOPED_TRACE(name);
        auto path = folder.file(name);
        const auto fields = tiff_fixtures::exifFields(6);
        graphics::writeImageData(
            path, name.ends_with("jpg")
                      ? tiff_fixtures::withExif(graphics::encodeJPEG(quadrants(40, 60)), fields)
                      : tiff_fixtures::pngWithExif(graphics::encodePNG(quadrants(40, 60)), fields));
        // Sparse: the tail takes no room on the disk.
        ASSERT_EQ(::truncate(path.c_str(), 256 << 20), 0);
        const auto before = bytesReadByThisProcess();
        auto content =
            offMain(FileThumbnailer(velloran::fixtures::file(path, {{orientationTag(), "6"}})), false);
        const auto read = bytesReadByThisProcess() - before;
        ASSERT_TRUE(content);
        EXPECT_EQ(corners(*content->picture().bitmap()), "rgbw");
        EXPECT_LT(read, 1u << 20) << "bytes read for one thumbnail";
    }
}

TEST_F(FileThumbnailerTest, realSourcesGiveIconsToSoundAndPlayersToPreviewsOfVideo) {
    TempFolder folder;
    auto sound = folder.file("a.mp3");
    auto video = folder.file("a.mov");
    for (const auto& path : {sound, video})
        graphics::writeImageData(path, std::vector<std::uint8_t>(64, 0));

    auto soundThumbnail = offMain(FileThumbnailer(velloran::fixtures::file(sound)), false);
    ASSERT_TRUE(soundThumbnail);
    EXPECT_EQ(soundThumbnail->kind(), Kind::icon);
    EXPECT_FALSE(soundThumbnail->picture().isEmpty());

    auto videoPreview = offMain(FileThumbnailer(velloran::fixtures::file(video)), true);
    ASSERT_TRUE(videoPreview);
    ASSERT_EQ(videoPreview->kind(), Kind::video);
    EXPECT_EQ(videoPreview->player()->currentItemURL(), foundation::URL::fileURL(video));
}

TEST_F(FileThumbnailerTest, aMovieThumbnailIsItsFrameAsShownOrItsIconWhenItHasNone) {
    TempFolder folder;
    auto pattern = movie_fixtures::makePattern(folder.file("pattern.mp4"));
    auto turned = movie_fixtures::remux(pattern, folder.file("turned.mov"), {"-metadata:s:v", "rotate=270"});
    auto voice = movie_fixtures::makeAudioOnly(folder.file("voice.mov"));
    auto zeros = folder.file("zeros.mov");
    graphics::writeImageData(zeros, std::vector<std::uint8_t>(64, 0));
    // Each movie without a picture logs why; expected here.
    QuietLog quiet;

    struct Case {
        std::string path;
        Kind kind;
        int width, height;
        std::string red;
    } cases[] = {
        {pattern, Kind::image, 160, 90, "top left"},
        {turned, Kind::image, 90, 160, "top right"},
        {voice, Kind::icon, 800, 800, ""},
        {zeros, Kind::icon, 800, 800, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto content = offMain(FileThumbnailer(velloran::fixtures::file(c.path)), false);
        ASSERT_TRUE(content);
        EXPECT_EQ(content->kind(), c.kind);
        ASSERT_TRUE(content->picture().bitmap());
        EXPECT_EQ(content->picture().pixelWidth(), c.width);
        EXPECT_EQ(content->picture().pixelHeight(), c.height);
        EXPECT_EQ(movie_fixtures::patternMarks(*content->picture().bitmap()).red, c.red);
    }
}

TEST_F(FileThumbnailerTest, aPreviewOfAHugeRequestIsCappedAtTheLimit) {
    TempFolder folder;
    auto path = folder.file("large.png");
    // Wide and flat, so that the test stays quick.
    graphics::writeImageData(path, graphics::encodePNG(graphics::Bitmap(8192, 16)));
    auto content = offMain(FileThumbnailer(velloran::fixtures::file(path)), true);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->picture().pixelWidth(), FileThumbnailer::kMaxPixelSize);
    EXPECT_EQ(content->picture().pixelHeight(), 8);
}

TEST_F(FileThumbnailerTest, aCallOnTheMainThreadStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FakeSources fake;
    FileThumbnailer thumbnailer(velloran::fixtures::file("/p/a.jpg"), fake.sources());
    EXPECT_DEATH(thumbnailer.generateThumbnail(), "FileThumbnailer called on the main thread");
}
