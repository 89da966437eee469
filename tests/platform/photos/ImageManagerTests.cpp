#include <photos/Asset.h>
#include <photos/FetchResult.h>
#include <photos/ImageManager.h>
#include <photos/PhotoLibrary.h>

#include <foundation/Log.h>
#include <foundation/RunLoop.h>

#include <graphics/Bitmap.h>
#include <graphics/FileIcon.h>
#include <graphics/ImageCodec.h>

#include "platform/foundation/TempFolder.h"
#include "platform/graphics/ForgedImages.h"
#include "platform/graphics/MovieFixtures.h"
#include "platform/graphics/TiffFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace image_manager_tests {

using namespace photos;
using foundation::make;

namespace {

class ImageManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::RunLoop::main().bindToCurrentThread();
        foundation::RunLoop::main().resetWithVirtualClock();
        // 1200 x 800, stored turned: EXIF 6 shows it 800 wide and 1200 high.
        graphics::Bitmap bitmap(1200, 800);
        bitmap.fill(0x4080C0FF);
        graphics::writeImageData(
            folder.file("turned.jpg"),
            tiff_fixtures::withExif(graphics::encodeJPEG(bitmap), tiff_fixtures::exifFields(6)));
        graphics::writeImageData(folder.file("flat.png"), graphics::encodePNG(graphics::Bitmap(300, 100)));
        graphics::writeImageData(folder.file("clip.mov"), std::vector<std::uint8_t>(32, 0));
        // A couple of hundred bytes that declare 16,000 x 16,000 pixels, which would take half a minute
        // to read whole.
        graphics::writeImageData(folder.file("bomb.png"),
                                 forged_images::forgedPNG(graphics::Bitmap(8, 8), 16000, 16000));
        library = PhotoLibrary::useFolder(folder.path(), PhotoLibrary::Watching::off);
        FetchOptions options;
        options.sortDescriptors = {{"creationDate", true}};
        auto all = library->fetchAssets(options);
        for (const auto& asset : all->objects())
            assets[asset->localIdentifier()] = asset;
    }
    void TearDown() override {
        foundation::RunLoop::main().settle(5);
        PhotoLibrary::useFolder(folder.file("none"), PhotoLibrary::Watching::off);
    }

    struct Delivery {
        int calls{0};
        std::optional<graphics::Image> image;
        bool onMain{false};
    };
    std::shared_ptr<Delivery> request(const std::string& id, double side, ImageRequestDeliveryMode delivery,
                                      ImageRequestResizeMode resize, ImageRequestID* idOut = nullptr) {
        auto delivered = std::make_shared<Delivery>();
        ImageRequestOptions options;
        options.deliveryMode = delivery;
        options.resizeMode = resize;
        options.isNetworkAccessAllowed = true;
        auto requestID =
            manager->requestImage(assets.at(id), {side, side}, ImageContentMode::aspectFill, options,
                                  [delivered](const std::optional<graphics::Image>& image) {
                                      delivered->calls += 1;
                                      delivered->image = image;
                                      delivered->onMain = foundation::RunLoop::isMainThread();
                                  });
        if (idOut) *idOut = requestID;
        return delivered;
    }

    TempFolder folder;
    Ref<PhotoLibrary> library;
    std::map<std::string, Ref<Asset>> assets;
    Ref<CachingImageManager> manager = make<CachingImageManager>();
};

} // namespace

TEST_F(ImageManagerTest, answersOnceOnTheMainQueueUprightAndSizedByTheMode) {
    auto fast = request("turned.jpg", 50, ImageRequestDeliveryMode::fastFormat, ImageRequestResizeMode::fast);
    auto exact = request("turned.jpg", 300, ImageRequestDeliveryMode::highQualityFormat,
                         ImageRequestResizeMode::exact);
    auto huge = request("turned.jpg", 20000, ImageRequestDeliveryMode::highQualityFormat,
                        ImageRequestResizeMode::exact);
    auto video = request("clip.mov", 50, ImageRequestDeliveryMode::fastFormat, ImageRequestResizeMode::fast);
    EXPECT_EQ(fast->calls, 0) << "never before the main queue runs";
    ASSERT_TRUE(foundation::RunLoop::main().settle(20));
    for (const auto& delivery : {fast, exact, huge, video}) {
        EXPECT_EQ(delivery->calls, 1);
        EXPECT_TRUE(delivery->onMain);
    }
    // Fast: the reduced JPEG scale at or above the target (1/8 of 1200 x 800 is 150 x 100), upright.
    ASSERT_TRUE(fast->image);
    EXPECT_EQ(fast->image->pixelWidth(), 100);
    EXPECT_EQ(fast->image->pixelHeight(), 150);
    // Exact: covers 300 x 300, upright: 300 wide, 450 high.
    ASSERT_TRUE(exact->image);
    EXPECT_EQ(exact->image->pixelWidth(), 300);
    EXPECT_EQ(exact->image->pixelHeight(), 450);
    // Never past the picture's own size, and never past 4096.
    ASSERT_TRUE(huge->image);
    EXPECT_EQ(huge->image->pixelHeight(), 1200);
    // A movie that is no movie shows the strip of film.
    ASSERT_TRUE(video->image && video->image->bitmap());
    EXPECT_EQ(*video->image->bitmap(), graphics::fileIcon(graphics::FileKind::movie, 50));
}

TEST_F(ImageManagerTest, aPictureTooLargeToDecodeInTimeGivesThePhotoIconAndSaysWhy) {
    std::vector<std::string> logged;
    foundation::Log::setSink(
        [&](foundation::Log::Level, std::string_view line) { logged.emplace_back(line); });
    auto bomb =
        request("bomb.png", 200, ImageRequestDeliveryMode::highQualityFormat, ImageRequestResizeMode::exact);
    ASSERT_TRUE(foundation::RunLoop::main().settle(20));
    foundation::Log::setSink({});
    EXPECT_EQ(bomb->calls, 1);
    ASSERT_TRUE(bomb->image && bomb->image->bitmap());
    EXPECT_EQ(*bomb->image->bitmap(), graphics::fileIcon(graphics::FileKind::picture, 200));
    EXPECT_NE(graphics::fileIcon(graphics::FileKind::picture, 200),
              graphics::fileIcon(graphics::FileKind::movie, 200));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("bomb.png"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("16000 x 16000 pixels, more than a preview decodes"), std::string::npos)
        << logged[0];
}

TEST_F(ImageManagerTest, aCancelledRequestNeverCallsBack) {
    ImageRequestID first = 0, second = 0;
    auto cancelled =
        request("flat.png", 50, ImageRequestDeliveryMode::fastFormat, ImageRequestResizeMode::fast, &first);
    auto kept =
        request("flat.png", 60, ImageRequestDeliveryMode::fastFormat, ImageRequestResizeMode::fast, &second);
    EXPECT_NE(first, second);
    manager->cancelImageRequest(first);
    ASSERT_TRUE(foundation::RunLoop::main().settle(20));
    EXPECT_EQ(cancelled->calls, 0);
    EXPECT_EQ(kept->calls, 1);
    // Cancelling after the answer, or twice, changes nothing.
    manager->cancelImageRequest(second);
    manager->cancelImageRequest(first);
    EXPECT_EQ(manager->counters().cancelled, 1);
}

TEST_F(ImageManagerTest, cachingDecodesAheadAndStoppingEmptiesTheCache) {
    ImageRequestOptions options;
    options.deliveryMode = ImageRequestDeliveryMode::fastFormat;
    options.resizeMode = ImageRequestResizeMode::fast;
    std::vector<Ref<Asset>> list = {assets.at("turned.jpg"), assets.at("flat.png"), assets.at("clip.mov")};
    manager->startCachingImages(list, {50, 50}, ImageContentMode::aspectFill, options);
    ASSERT_TRUE(foundation::RunLoop::main().settle(20));
    EXPECT_EQ(manager->cachedImageCount(), 2u) << "a movie with no picture caches no icon";
    int decodes = manager->counters().decodes;

    auto served =
        request("turned.jpg", 50, ImageRequestDeliveryMode::fastFormat, ImageRequestResizeMode::fast);
    ASSERT_TRUE(foundation::RunLoop::main().settle(20));
    EXPECT_EQ(served->calls, 1);
    EXPECT_EQ(manager->counters().decodes, decodes) << "served from the cache";
    EXPECT_EQ(manager->counters().cacheHits, 1);

    manager->stopCachingImages(list, {50, 50}, ImageContentMode::aspectFill, options);
    EXPECT_EQ(manager->cachedImageCount(), 0u);
}

TEST_F(ImageManagerTest, aVideoShowsItsThumbnailFrameUprightSizedAndCachedLikeAPhoto) {
    auto pattern = movie_fixtures::makePattern(folder.file("pattern.mp4"));
    movie_fixtures::remux(pattern, folder.file("turned.mov"), {"-metadata:s:v", "rotate=270"});
    std::filesystem::remove(pattern);
    library = PhotoLibrary::useFolder(folder.path(), PhotoLibrary::Watching::off);
    auto all = library->fetchAssets({});
    for (const auto& asset : all->objects())
        assets[asset->localIdentifier()] = asset;
    ASSERT_EQ(assets.at("turned.mov")->mediaType(), AssetMediaType::video);

    ImageRequestOptions options;
    options.deliveryMode = ImageRequestDeliveryMode::fastFormat;
    manager->startCachingImages({assets.at("turned.mov")}, {40, 40}, ImageContentMode::aspectFit, options);
    ASSERT_TRUE(foundation::RunLoop::main().settle(20));
    EXPECT_EQ(manager->cachedImageCount(), 1u);
    auto before = manager->counters().decodes;
    std::optional<graphics::Image> shown;
    manager->requestImage(assets.at("turned.mov"), {40, 40}, ImageContentMode::aspectFit, options,
                          [&](const std::optional<graphics::Image>& image) { shown = image; });
    ASSERT_TRUE(foundation::RunLoop::main().settle(20));
    EXPECT_EQ(manager->counters().decodes, before) << "served from the cache";
    // The 160 x 90 frame turned a quarter clockwise, fitted into 40 x 40.
    ASSERT_TRUE(shown && shown->bitmap());
    EXPECT_EQ(shown->pixelWidth(), 23);
    EXPECT_EQ(shown->pixelHeight(), 40);
    EXPECT_EQ(movie_fixtures::patternMarks(*shown->bitmap()).red, "top right");
}

} // namespace image_manager_tests
