/*
 * Checks what the metadata services say they serve, the lists of result keys, the text form of
 * result values, and the download of artwork. The artwork tests run against a server on the
 * loopback address, so they need no outside network. Their fixture installs a session with tight
 * limits, and downloads run on a background queue because the main thread is refused them. The
 * server keeps the paths it was asked for, which lets a test check which addresses were tried and
 * in what order.
 */
#include <marquetry/MetadataArtwork.h>
#include <marquetry/MetadataMediaKind.h>
#include <marquetry/MetadataResult.h>
#include <marquetry/MetadataResultKey.h>
#include <marquetry/MetadataService.h>

#include <foundation/Dispatch.h>
#include <foundation/RunLoop.h>

#include <graphics/Bitmap.h>
#include <graphics/ImageCodec.h>

#include "platform/graphics/ForgedImages.h"
#include "platform/net/LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace marquetry;

TEST(MetadataService, eachServiceTellsWhatItServes) {
    const MetadataService* services[] = {&AppleTVService::shared(), &TheMovieDBService::shared(),
                                         &iTunesService::shared(), &TheTVDBService::shared()};
    std::set<std::string> identifiers;
    for (const auto* service : services) {
        EXPECT_FALSE(service->name().empty());
        EXPECT_FALSE(service->defaultLanguage().empty());
        identifiers.insert(service->identifier());
        // The capabilities are found by casting to the interfaces: each of the four serves shows,
        // while movies are a separate interface that a service may lack.
        EXPECT_TRUE(dynamic_cast<const ShowMetadataService*>(service)) << service->identifier();
    }
    EXPECT_EQ(identifiers.size(), 4u);
    EXPECT_TRUE(dynamic_cast<const MovieMetadataService*>(services[1]));
    EXPECT_FALSE(dynamic_cast<const MovieMetadataService*>(services[3])) << "TheTVDB serves shows only";
    EXPECT_EQ(description(MetadataMediaKind::movie), "movie");
    EXPECT_EQ(description(MetadataMediaKind::show), "show");
}

TEST(MetadataResultKey, theKeyListsHoldKnownKeysOnce) {
    for (const auto* keys : {&movieKeys(), &showKeys()}) {
        // A set drops repeats, so equal sizes mean that no key is listed twice.
        std::set<MetadataResultKey> seen(keys->begin(), keys->end());
        EXPECT_EQ(seen.size(), keys->size());
        for (auto key : *keys)
            EXPECT_LT(int(key), kMetadataResultKeyCount);
    }
    EXPECT_EQ(movieKeys().front(), MetadataResultKey::name);
    // These numbers are pinned, so a key inserted ahead of them in the enumeration fails here
    // instead of quietly shifting the others.
    EXPECT_EQ(int(MetadataResultKey::seriesName), 21);
    EXPECT_EQ(int(MetadataResultKey::episodeNumber), 25);
    EXPECT_EQ(int(MetadataResultKey::season), 27);
    EXPECT_EQ(int(MetadataResultKey::network), 28);
    auto hasKey = [](const std::vector<MetadataResultKey>& keys, MetadataResultKey key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    EXPECT_TRUE(hasKey(showKeys(), MetadataResultKey::season));
    EXPECT_FALSE(hasKey(movieKeys(), MetadataResultKey::season));
}

TEST(MetadataResult, valuesHaveTheirStandardText) {
    EXPECT_EQ(description(MetadataResult::Value(std::string("Pilot"))), "Pilot");
    EXPECT_EQ(description(MetadataResult::Value(std::int64_t(-3))), "-3");
    // A fraction is written without padding zeros, unlike std::to_string, which would give
    // "7.500000".
    EXPECT_EQ(description(MetadataResult::Value(7.5)), "7.5");
    EXPECT_EQ(description(MetadataResult::Value(true)), "true");
    EXPECT_EQ(description(MetadataResult::Value(std::vector<std::string>{"Ann", "Bo"})), "Ann, Bo");
}

namespace {

std::vector<std::uint8_t> tinyPNG() {
    // Width and height differ, so the later check for a width of 3 cannot pass on a picture with
    // its sides swapped.
    graphics::Bitmap bitmap(3, 2);
    bitmap.fill(0x2040FFFF);
    return graphics::encodePNG(bitmap);
}

class MetadataArtworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::RunLoop::main().bindToCurrentThread();
        // The limits are small, a deadline of 1.5 and 1 MiB, so that a stalled, dripping or
        // oversized answer fails quickly instead of holding up the test.
        MetadataArtwork::setSessionForTesting(
            net::URLSession::withConfiguration(
                {.deadline = 1.5, .maximumBytes = 1u << 20, .maximumRedirects = 3}),
            0.4);
    }
    void TearDown() override { MetadataArtwork::setSessionForTesting(nullptr); }

    net::HTTPURL at(const std::string& path) const { return *net::HTTPURL::fromString(server.url(path)); }

    // Downloads run off the main thread, as their callers do; the wait for them is bounded.
    std::optional<graphics::Image> offMain(std::function<std::optional<graphics::Image>()> work) {
        // The result is shared with the queued block and written before the signal, so it is
        // complete once the wait succeeds.
        auto image = std::make_shared<std::optional<graphics::Image>>();
        auto done = std::make_shared<foundation::DispatchSemaphore>(0);
        foundation::DispatchQueue::global()->async([=] {
            *image = work();
            done->signal();
        });
        EXPECT_TRUE(done->wait(20));
        return *image;
    }

    LoopbackServer server{tinyPNG()};
};

} // namespace

TEST_F(MetadataArtworkTest, theLoopbackTable) {
    struct Case {
        const char* path;
        bool image;
    };
    const Case cases[] = {{"/ok.png", true}, {"/missing", false}, {"/text", false},   {"/stall", false},
                          {"/drip", false},  {"/huge", false},    {"/redirect", true}};
    for (const auto& c : cases) {
        auto url = at(c.path);
        auto image = offMain([url] { return MetadataArtwork::download(url); });
        EXPECT_EQ(image.has_value(), c.image) << c.path;
        if (image) {
            EXPECT_EQ(image->pixelWidth(), 3) << c.path;
        }
    }
    auto closed =
        *net::HTTPURL::fromString("http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/");
    // A port where nobody listens must give no image, just like a bad answer from a server that
    // does.
    EXPECT_FALSE(offMain([closed] { return MetadataArtwork::download(closed); }));
}

TEST_F(MetadataArtworkTest, artworkThatClaimsAHugePictureDecodesWithinTheBudget) {
    // A few hundred bytes that claim 16384 x 16384 pixels, a gigabyte once decoded whole.
    LoopbackServer forging(forged_images::forgedJPEG(graphics::Bitmap(64, 48), false));
    auto url = *net::HTTPURL::fromString(forging.url("/ok.png"));
    auto image = offMain([url] { return MetadataArtwork::download(url); });
    ASSERT_TRUE(image) << "shown as far as its data goes";
    // At four bytes a pixel the claimed size would take 16384 * 16384 * 4 = 1073741824 bytes. The
    // factors are widened to 64 bits first, so the product cannot overflow an int.
    EXPECT_LE(std::uint64_t(image->pixelWidth()) * std::uint64_t(image->pixelHeight()) * 4,
              graphics::kDecodeMemoryBudget);
}

TEST_F(MetadataArtworkTest, loadImageFallsBackToTheSecondAddressAndLoadThumbUsesOnlyItsOwn) {
    MetadataArtwork withSecond(at("/missing"), at("/missing"), at("/second.png"));
    EXPECT_TRUE(offMain([&] { return withSecond.loadImage(); }));
    EXPECT_FALSE(offMain([&] { return withSecond.loadThumb(); }));
    MetadataArtwork alone(at("/missing"), at("/ok.png"));
    EXPECT_FALSE(offMain([&] { return alone.loadImage(); }));
    EXPECT_TRUE(offMain([&] { return alone.loadThumb(); }));
    // The order shows each step: loadImage tries its address and then the second one, loadThumb
    // tries only its own, and without a second address loadImage gives up after one request.
    auto paths = server.requestedPaths();
    EXPECT_EQ(paths,
              (std::vector<std::string>{"/missing", "/second.png", "/missing", "/missing", "/ok.png"}));
    // The two differ in thumbnail and second address yet compare equal, as they share the main
    // image address.
    EXPECT_EQ(withSecond, MetadataArtwork(at("/missing"), at("/ok.png")));
}

TEST_F(MetadataArtworkTest, theRequestIsAPlainGetAndTheMainThreadGetsNothing) {
    // Removing the test session brings back the default one, whose limits are checked below: a
    // deadline of 60 and 32 MiB.
    MetadataArtwork::setSessionForTesting(nullptr);
    auto request = MetadataArtwork::request(at("/ok.png"));
    EXPECT_EQ(request.httpMethod, "GET");
    EXPECT_EQ(request.timeoutInterval, 30);
    EXPECT_EQ(request.cachePolicy, net::URLRequestCachePolicy::useProtocolCachePolicy);
    EXPECT_FALSE(request.httpBody);
    EXPECT_TRUE(request.allHTTPHeaderFields.empty());
    EXPECT_EQ(MetadataArtwork::session()->configuration().deadline, 60);
    EXPECT_EQ(MetadataArtwork::session()->configuration().maximumBytes, 32u << 20);

    // Blocking the main thread for a download would freeze every window.
    EXPECT_FALSE(MetadataArtwork(at("/ok.png"), at("/ok.png")).loadImage());
    // No path was requested, so the call on the main thread was turned away before anything
    // reached the network.
    EXPECT_TRUE(server.requestedPaths().empty());
}
