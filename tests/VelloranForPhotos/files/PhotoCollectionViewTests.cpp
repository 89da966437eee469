/*
 * Drives a photo item against a fake image manager and checks which pictures it asks for, when,
 * and what it shows. Setting an asset sends a quick request of side 50; its answer makes the item
 * show that picture and send a sharp request of the view's side plus 100. The fake stores the
 * handlers instead of calling them, so a test picks the moment and the order of the answers, late
 * ones included. The manager is installed on the item class, not on one item, so the fixture sets
 * it before building the item and takes it away afterwards.
 */
#include <VelloranForPhotos/files/FilesRegistration.h>
#include <VelloranForPhotos/files/PhotoCollectionViewItem.h>

#include <photos/Asset.h>

#include <testkit/UITest.h>

#include <appkit/View.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using foundation::make;
using foundation::Ref;
using velloran::PhotoCollectionViewItem;

namespace {

// Answers only when the test says so, and writes down every request, cancel and caching call.
class FakeImageManager : public photos::CachingImageManager {
    VL_OBJECT(FakeImageManager, photos::CachingImageManager)
public:
    struct Request {
        std::string asset;
        double side;
        photos::ImageRequestOptions options;
        ResultHandler handler;
    };
    // Ids rise by one, so the map's order is the order of asking. Cancelled and answered requests
    // stay in here, which lets a test answer a request after its cancel.
    std::map<photos::ImageRequestID, Request> requests;
    std::vector<photos::ImageRequestID> cancelled;
    std::vector<std::string> cached;
    photos::ImageRequestID next{1};

    photos::ImageRequestID requestImage(const Ref<photos::Asset>& asset, graphics::Size size,
                                        photos::ImageContentMode mode,
                                        const photos::ImageRequestOptions& options,
                                        ResultHandler handler) override {
        // Checked on each request, whatever the test is about. The square shape is what lets
        // Request keep a single side.
        EXPECT_EQ(mode, photos::ImageContentMode::aspectFill);
        EXPECT_EQ(size.width, size.height);
        requests[next] = {asset->localIdentifier(), size.width, options, std::move(handler)};
        return next++;
    }
    void cancelImageRequest(photos::ImageRequestID id) override { cancelled.push_back(id); }
    void startCachingImages(const std::vector<Ref<photos::Asset>>& assets, graphics::Size size,
                            photos::ImageContentMode, const photos::ImageRequestOptions& options) override {
        // The quick request has this same side and these same options; caching has to agree with
        // it on both.
        EXPECT_EQ(size, graphics::Size::square(50));
        EXPECT_EQ(options, PhotoCollectionViewItem::lowQualityOptions());
        for (const auto& asset : assets)
            cached.push_back("+" + asset->localIdentifier());
    }
    void stopCachingImages(const std::vector<Ref<photos::Asset>>& assets, graphics::Size,
                           photos::ImageContentMode, const photos::ImageRequestOptions&) override {
        for (const auto& asset : assets)
            cached.push_back("-" + asset->localIdentifier());
    }

    // The sides asked for, in order: "a:50 a:260".
    std::string asked() const {
        std::string out;
        for (const auto& [id, request] : requests)
            out += (out.empty() ? "" : " ") + request.asset + ":" + std::to_string(int(request.side));
        return out;
    }
    void answer(photos::ImageRequestID id, std::optional<graphics::Image> image) {
        // The handler runs from a copy because it may come back into requestImage: answering the
        // quick request adds the sharp one to requests during the call.
        auto handler = requests.at(id).handler;
        handler(image);
    }

protected:
    FakeImageManager() = default;
};

Ref<photos::Asset> asset(const std::string& identifier, bool favorite = false) {
    photos::Asset::Record record;
    record.localIdentifier = identifier;
    record.mediaType = photos::AssetMediaType::image;
    record.isFavorite = favorite;
    return make<photos::Asset>(record);
}

graphics::Image picture(int side) {
    return graphics::Image(graphics::Bitmap(side, side));
}

class PhotoCollectionViewTest : public testkit::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        velloran::registerFilesClasses();
        manager = make<FakeImageManager>();
        PhotoCollectionViewItem::setImageManagerForTesting(manager);
        item = make<PhotoCollectionViewItem>(PhotoCollectionViewItem::defaultIdentifier());
        // 160 is the side the first sharp request is worked out from: 160 + 100 = 260.
        item->view()->setFrame({0, 0, 160, 160});
    }
    void TearDown() override {
        item = nullptr;
        PhotoCollectionViewItem::setImageManagerForTesting(nullptr);
        UITest::TearDown();
    }

    Ref<FakeImageManager> manager;
    Ref<PhotoCollectionViewItem> item;
};

} // namespace

TEST_F(PhotoCollectionViewTest, aQuickPictureThenASharpOneOfTheLargerSidePlusAHundred) {
    auto a = asset("a.jpg");
    item->setRepresentedObject(a);
    EXPECT_EQ(manager->asked(), "a.jpg:50");
    EXPECT_EQ(manager->requests.at(1).options, PhotoCollectionViewItem::lowQualityOptions());
    EXPECT_TRUE(manager->requests.at(1).options.isNetworkAccessAllowed);
    manager->answer(1, picture(50));
    EXPECT_EQ(item->displayedImage(), item->lowQualityImage());
    EXPECT_EQ(manager->asked(), "a.jpg:50 a.jpg:260");
    EXPECT_EQ(manager->requests.at(2).options.deliveryMode,
              photos::ImageRequestDeliveryMode::highQualityFormat);
    EXPECT_EQ(manager->requests.at(2).options.resizeMode, photos::ImageRequestResizeMode::exact);
    EXPECT_FALSE(item->imageLayer()->lastChangeAnimated());

    manager->answer(2, picture(260));
    EXPECT_EQ(item->displayedImage(), item->highQualityImage());
    EXPECT_EQ(item->highQualityWidth(), 260.0);
    EXPECT_EQ(item->imageLayer()->contents(), item->highQualityImage());
    EXPECT_TRUE(item->imageLayer()->lastChangeAnimated()) << "the sharp picture comes in animated";

    // The same asset again (another object of it) asks nothing and keeps the pictures.
    item->setRepresentedObject(asset("a.jpg"));
    EXPECT_EQ(manager->requests.size(), 2u);
    EXPECT_TRUE(item->highQualityImage());
}

TEST_F(PhotoCollectionViewTest, noneCancelsBothRequestsAndAStaleResultChangesNothing) {
    item->setRepresentedObject(asset("a.jpg"));
    manager->answer(1, picture(50));
    item->setRepresentedObject(nullptr);
    // The sharp request is cancelled first, then the quick one, although the quick one has already
    // been answered.
    EXPECT_EQ(manager->cancelled, (std::vector<photos::ImageRequestID>{2, 1}));
    EXPECT_FALSE(item->lowQualityImage());
    EXPECT_FALSE(item->highQualityImage());
    EXPECT_FALSE(item->imageLayer()->contents());

    // b's quick request has id 3 and is left unanswered, so a picture found below could only be
    // a's.
    item->setRepresentedObject(asset("b.jpg"));
    // a's sharp answer comes late: dropped.
    manager->answer(2, picture(260));
    EXPECT_FALSE(item->highQualityImage());
    EXPECT_FALSE(item->highQualityWidth());
    EXPECT_EQ(item->asset()->localIdentifier(), "b.jpg");
}

TEST_F(PhotoCollectionViewTest, growingPastTheSharpSideAsksAgainShrinkingDoesNot) {
    item->setRepresentedObject(asset("a.jpg"));
    manager->answer(1, picture(50));
    // A layout before the first sharp answer replaces the pending request.
    item->view()->setFrame({0, 0, 170, 170});
    item->viewDidLayout();
    // Request 1 had been answered and is left alone here; just the pending sharp one, side 260,
    // gives way to 170 + 100 = 270.
    EXPECT_EQ(manager->cancelled, (std::vector<photos::ImageRequestID>{2}));
    EXPECT_EQ(manager->asked(), "a.jpg:50 a.jpg:260 a.jpg:270");
    manager->answer(3, picture(270));
    EXPECT_EQ(item->highQualityWidth(), 270.0);

    struct Case {
        double side;
        std::string asked; // what is asked after the layout
    };
    // After the sharp answer of 270, sides 150, 260 and 270 ask nothing. 260 shows that the bare
    // side is compared, since 260 + 100 would exceed 270, and 270 shows that equal is still
    // enough. 300 is larger, so 300 + 100 = 400 is asked.
    for (const auto& test : std::vector<Case>{{150, ""}, {260, ""}, {270, ""}, {300, "a.jpg:400"}}) {
        SCOPED_TRACE(test.side);
        auto before = manager->requests.size();
        item->view()->setFrame({0, 0, test.side, test.side});
        item->viewDidLayout();
        std::string asked;
        for (auto it = manager->requests.begin(); it != manager->requests.end(); ++it)
            if (std::distance(manager->requests.begin(), it) >= long(before))
                asked += it->second.asset + ":" + std::to_string(int(it->second.side));
        EXPECT_EQ(asked, test.asked);
    }

    // Reused for another asset, the item keeps the former side until the new sharp answer.
    item->prepareForReuse();
    item->setRepresentedObject(asset("b.jpg"));
    // The request for 400 was not answered, so 270 is still the last sharp width taken.
    EXPECT_EQ(item->highQualityWidth(), 270.0);
}

TEST_F(PhotoCollectionViewTest, theHeartShowsOnlyOnFavourites) {
    ASSERT_TRUE(PhotoCollectionViewItem::favoriteImage());
    EXPECT_EQ(item->favoriteLayer()->superlayer(), item->imageLayer());
    ASSERT_TRUE(item->favoriteLayer()->mask());
    EXPECT_EQ(item->favoriteLayer()->backgroundColor(), graphics::Color::whiteColor());
    // The heart is already in place before this call, so a second setup has to leave one layer,
    // not two.
    item->setupCollectionViewItem();
    EXPECT_EQ(std::count(item->imageLayer()->sublayers().begin(), item->imageLayer()->sublayers().end(),
                         item->favoriteLayer()),
              1);

    struct Case {
        bool favorite;
        float opacity;
    };
    // One item goes through both cases, favourite first, so the second also checks that a reused
    // item hides the heart again.
    for (const auto& test : std::vector<Case>{{true, 1.0f}, {false, 0.0f}}) {
        // The identifiers differ because setting the same asset again would send no new request,
        // and the line below would answer an old one.
        item->setRepresentedObject(asset(test.favorite ? "fav.jpg" : "plain.jpg", test.favorite));
        // The latest id is the quick request just sent: 1 in the first round; its answer sends the
        // sharp 2, so the second round answers 3.
        manager->answer(manager->next - 1, picture(50));
        EXPECT_EQ(item->favoriteLayer()->opacity(), test.opacity);
        EXPECT_EQ(item->favoriteLayer()->mask()->frame(), item->favoriteLayer()->bounds());
    }
    EXPECT_TRUE(item->imageShouldFillContent());
}

TEST_F(PhotoCollectionViewTest, cachingUsesTheQuickRequestsOptions) {
    // Both are calls on the class that reach the installed manager, and the fake checks side and
    // options as the start call arrives.
    PhotoCollectionViewItem::startCaching({asset("a.jpg"), asset("b.jpg")});
    PhotoCollectionViewItem::stopCaching({asset("a.jpg")});
    EXPECT_EQ(manager->cached, (std::vector<std::string>{"+a.jpg", "+b.jpg", "-a.jpg"}));
}
