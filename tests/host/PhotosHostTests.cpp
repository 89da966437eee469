// The host's start as the command runs it: the engine the extension gets ready before the read, the
// placeholder decoded for the preview, a file that cannot be read, and a stored tag set that cannot be.
#include "host/PhotosHost.h"
#include "host/PicturePlaceholder.h"

#include <VelloranForPhotos/viewer/PhotoEditingViewController.h>
#include <VelloranForPhotos/viewer/PhotosImageView.h>

#include <platform/graphics/ForgedImages.h>
#include <platform/graphics/MovieFixtures.h>
#include <platform/graphics/PictureFixtures.h>
#include <platform/ledgerine/Fixtures.h>

#include <testkit/UITest.h>

#include <ledgerine/engine/ExifToolEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/TagPasteboard.h>
#include <ledgerine/tasks/TaskManager.h>

#include <mapkit/WorldAtlas.h>

#include <photos/ContentEditingInput.h>

#include <foundation/Log.h>

#include <graphics/ImageCodec.h>
#include <graphics/ImageError.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
namespace fixtures = ledgerine::fixtures;

namespace {

class PhotosHostTest : public testkit::UITest {
protected:
    void SetUp() override {
        testkit::UITest::SetUp();
        // A fresh engine, so that whatever process it runs was started by this host's start.
        ledgerine::ExifToolEngine::Options options;
        options.poolSize = 2;
        engine = std::make_shared<ledgerine::ExifToolEngine>(options);
        ledgerine::setSharedEngine(engine);
    }
    void TearDown() override {
        ledgerine::TaskManager::shared().runNow();
        ledgerine::setSharedEngine(nullptr);
        testkit::UITest::TearDown();
    }

    fs::path sample(const std::string& name = "Sample.jpg") const {
        auto path = testFolder() / name;
        fs::copy_file(fs::path(VL_SOURCE_DIR) / "VelloranForPhotos/resources/Sample.jpg", path,
                      fs::copy_options::overwrite_existing);
        return path;
    }

    std::shared_ptr<ledgerine::ExifToolEngine> engine;
};

} // namespace

TEST_F(PhotosHostTest, theEngineIsStartingBeforeTheReadAndServesIt) {
    mapkit::WorldAtlas::setSharedForTesting(nullptr);
    host::PhotosHost photos;
    const auto started = engine->processIDs();
    ASSERT_EQ(started.size(), 1u) << "the extension's start got the engine going";
    ASSERT_TRUE(photos.start(sample().string()));
    EXPECT_EQ(engine->processIDs(), started);
    const std::string table = photos.tableText();
    EXPECT_EQ(table.rfind("== ", 0), 0u);
    EXPECT_NE(table.find("\nMake: Velloran\n"), std::string::npos);
    // Printing the table draws no map, so the world map stays unread.
    EXPECT_EQ(mapkit::WorldAtlas::sharedState(), mapkit::WorldAtlas::SharedState::notLoaded);
}

TEST_F(PhotosHostTest, thePlaceholderIsDecodedAtTheSizeThePreviewShows) {
    // The sample is 1200 x 800 and the preview about 420 points wide: the placeholder is the picture at the
    // preview's size, which the preview then draws pixel for pixel; a smaller picture is left as it is.
    const fs::path rotated = sample("rotated.jpg");
    ASSERT_TRUE(engine
                    ->write(rotated, {ledgerine::TagAssignment::set("IFD0", "Orientation", "6",
                                                                    ledgerine::TagAssignment::Form::raw)})
                    .changed);
    const fs::path png = testFolder() / "pixel.png";
    fixtures::writeFile(png, fixtures::bytes(fixtures::png1x1));
    struct Case {
        fs::path file;
        // As shown, upright.
        int width;
        int height;
    } cases[] = {{sample(), 1200, 800}, {rotated, 800, 1200}, {png, 1, 1}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.file.filename().string());
        host::PhotosHost photos;
        ASSERT_TRUE(photos.start(row.file.string()));
        auto preview = photos.controller()->imageView->bounds().size;
        const double side = std::ceil(std::max(preview.width, preview.height));
        ASSERT_GE(600, side);
        ASSERT_LT(300, side);
        const double shrink = std::min(1.0, side / std::max(row.width, row.height));
        // Decoded after the first frame, it shows in the preview once the program has settled.
        const auto& placeholder = photos.controller()->imageView->image();
        ASSERT_TRUE(placeholder);
        EXPECT_EQ(placeholder->pixelWidth(), std::lround(row.width * shrink));
        EXPECT_EQ(placeholder->pixelHeight(), std::lround(row.height * shrink));
    }
}

// A photo with no picture that can be decoded shows a placeholder that says why: the photo icon, "This
// picture cannot be shown" and the reason, at the preview's size, the reason in the log and the tags read as
// ever. One whose picture would take half a minute to decode (16,000 x 16,000 pixels of PNG in a small
// file) is refused before any pixel is read.
TEST_F(PhotosHostTest, aPictureThatCannotBeDecodedShowsAPlaceholderThatSaysWhy) {
    const fs::path bomb = testFolder() / "bomb.png";
    const auto forged = forged_images::forgedPNG(graphics::Bitmap(8, 8), 16000, 16000);
    fixtures::writeFile(bomb, std::string(forged.begin(), forged.end()));
    const fs::path noise = testFolder() / "noise.heic";
    fixtures::writeFile(noise, std::string(4000, 'x'));
    // The sample's picture cut off in its middle, with no picture of its own to stand in.
    const fs::path cut = sample("cut.jpg");
    const auto size = fs::file_size(cut);
    fs::resize_file(cut, size / 2);
    struct Case {
        fs::path file;
        graphics::ImageError::Code reason;
        std::string logged;
    } const cases[] = {
        {bomb, graphics::ImageError::Code::tooLarge, "16000 x 16000 pixels, more than a preview decodes"},
        {noise, graphics::ImageError::Code::unsupportedFormat, "noise.heic"},
        {cut, graphics::ImageError::Code::truncatedData, "cut.jpg"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.file.filename().string());
        std::vector<std::string> logged;
        foundation::Log::setSink(
            [&](foundation::Log::Level, std::string_view line) { logged.emplace_back(line); });
        host::PhotosHost photos;
        const bool started = photos.start(row.file.string());
        foundation::Log::setSink({});
        ASSERT_TRUE(started);
        // Decoded after the first frame, as any placeholder is: it shows once the program has settled.
        const auto& placeholder = photos.controller()->imageView->image();
        ASSERT_TRUE(placeholder && placeholder->bitmap());
        const auto preview = photos.controller()->imageView->bounds().size;
        EXPECT_EQ(placeholder->pixelWidth(), std::lround(std::ceil(std::max(preview.width, preview.height))));
        const std::string reason = std::string(graphics::ImageError::message(row.reason)) + ".";
        EXPECT_EQ(*placeholder->bitmap(),
                  *host::picturePlaceholder(placeholder->pixelWidth(), reason).bitmap())
            << "the placeholder says: " << reason;
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(row.logged), std::string::npos) << logged[0];
    }
    // Each reason reads differently.
    EXPECT_NE(*host::picturePlaceholder(400, "The image is too large.").bitmap(),
              *host::picturePlaceholder(400, "The image data is corrupt.").bitmap());
    host::PhotosHost photos;
    ASSERT_TRUE(photos.start(bomb.string()));
    EXPECT_NE(photos.tableText().find("16000"), std::string::npos) << photos.tableText();
}

// When the main picture cannot be decoded, the largest picture the file embeds stands in: here a JPEG
// whose picture is cut off, holding a green thumbnail in its EXIF.
TEST_F(PhotosHostTest, aDamagedPictureShowsThePictureItEmbeds) {
    const fs::path photo = sample("embeds.jpg");
    const fs::path thumbnail = testFolder() / "thumbnail.jpg";
    graphics::Bitmap green(160, 120);
    green.fill(0x00FF00FF);
    graphics::writeImageData(thumbnail.string(), graphics::encodeJPEG(green));
    ASSERT_TRUE(movie_fixtures::run(
        {"exiftool", "-q", "-overwrite_original", "-ThumbnailImage<=" + thumbnail.string(), photo.string()}));
    fs::resize_file(photo, fs::file_size(photo) * 6 / 10);
    host::PhotosHost photos;
    ASSERT_TRUE(photos.start(photo.string()));
    const auto& shown = photos.controller()->imageView->image();
    ASSERT_TRUE(shown && shown->bitmap());
    EXPECT_EQ(shown->pixelWidth(), 160);
    EXPECT_EQ(shown->pixelHeight(), 120);
    const auto middle = shown->bitmap()->rgba(80, 60);
    EXPECT_LT(middle >> 24, 0x30u);
    EXPECT_GT((middle >> 16) & 0xFF, 0xD0u);
}

// The viewer's preview of every type the image source reads: the quarters in their places, whatever the
// file's own tool wrote.
TEST_F(PhotosHostTest, thePreviewOfEveryPictureTypeShowsItUpright) {
    for (const auto& fixture : picture_fixtures::shared().all()) {
        SCOPED_TRACE(fixture.name);
        host::PhotosHost photos;
        ASSERT_TRUE(photos.start(fixture.path));
        const auto& shown = photos.controller()->imageView->image();
        ASSERT_TRUE(shown && shown->bitmap());
        EXPECT_TRUE(picture_fixtures::showsQuarters(*shown->bitmap()));
    }
}

TEST_F(PhotosHostTest, aFileThatCannotBeReadFailsWithTheExtensionsAlert) {
    host::PhotosHost photos;
    EXPECT_FALSE(photos.start((testFolder() / "gone.jpg").string()));
    ASSERT_EQ(photos.alerts().size(), 1u);
    EXPECT_EQ(photos.alerts()[0].messageText, "The tags of this file could not be read.");
}

TEST_F(PhotosHostTest, anUnreadableTagSetIsSetAsideAndTheBuiltInOneUsed) {
    // Regression: the question the view load asks came before the host could answer it, and every run
    // aborted. With nobody to ask, the run resets to the built-in set.
    const fs::path store = testFolder() / "data/velloran/TagSets/images.json";
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    auto file = [&](std::string bytes) { return [&store, bytes] { fixtures::writeFile(store, bytes); }; };
    const Case cases[] = {
        {"empty", file("")},
        {"garbage", file("\x7f"
                         "ELF garbage")},
        {"folder", [&] { fs::create_directory(store); }},
        {"wrongTypes", file(R"({"format":"velloran.tagset","version":"one","entries":{}})")},
        {"tooLarge", file(std::string(5 * 1024 * 1024, '['))},
    };
    fs::create_directories(store.parent_path());
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(c.name);
        fs::remove(store);
        c.make();
        host::PhotosHost photos;
        ASSERT_EQ(photos.alerts().size(), 1u);
        EXPECT_EQ(photos.alerts()[0].messageText, "The tag set could not be loaded.");
        ASSERT_TRUE(photos.start(sample().string()));
        EXPECT_EQ(photos.tableText().rfind("== EXIF\n", 0), 0u);
        EXPECT_TRUE(fs::is_regular_file(store)) << "the built-in set is stored in its place";
        const std::string backup = store.string() + (index ? ".bad." + std::to_string(index) : ".bad");
        EXPECT_TRUE(fs::exists(backup)) << backup;
    }
}

// Dates as the file holds them: one before 1582 shows on its own day, one the display cannot read shows
// empty, and copying either gives the text the file holds.
TEST_F(PhotosHostTest, datesShowWithoutAShiftAndCopyAsTheFileHoldsThem) {
    const fs::path photo = sample("dates.jpg");
    using ledgerine::TagAssignment;
    ASSERT_TRUE(engine
                    ->write(photo, {TagAssignment::set("ExifIFD", "DateTimeOriginal", "1500:06:15 12:00:00",
                                                       TagAssignment::Form::raw),
                                    TagAssignment::set("ExifIFD", "CreateDate", "0000:00:00 00:00:00",
                                                       TagAssignment::Form::raw)})
                    .changed);
    host::PhotosHost photos;
    ASSERT_TRUE(photos.start(photo.string()));
    const std::string table = photos.tableText();
    EXPECT_NE(table.find("\nDate/Time Original: Jun 15, 1500,"), std::string::npos) << table;
    EXPECT_NE(table.find("\nCreate Date: \n"), std::string::npos) << table;
    struct Case {
        const char* tag;
        const char* copied;
    } cases[] = {{"EXIF:DateTimeOriginal", "1500:06:15 12:00:00"},
                 {"EXIF:CreateDate", "0000:00:00 00:00:00"}};
    for (const Case& c : cases) {
        photos.selectRows(c.tag);
        ASSERT_TRUE(photos.perform("copySelectedTableValue:"));
        EXPECT_EQ(ledgerine::TagPasteboard::shared().string(), c.copied) << c.tag;
    }
}
