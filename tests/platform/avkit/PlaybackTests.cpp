#include <avkit/FrameDecoder_p.h>
#include <avkit/Player.h>
#include <avkit/PlayerItem.h>
#include <avkit/PlayerView.h>

#include <graphics/ImageCodec.h>
#include <graphics/RecordingContext.h>

#include <foundation/Log.h>
#include <foundation/NotificationCenter.h>
#include <foundation/RunLoop.h>

#include <testkit/Gate.h>

#include "platform/foundation/QuietLog.h"
#include "platform/graphics/MovieFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using avkit::Player;
using avkit::PlayerView;
using foundation::make;

class PlaybackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        movies = std::make_unique<movie_fixtures::SuiteFolder>("PlaybackMovies");
        movie_fixtures::makeCounter(at("counter.mp4"));
        auto pattern = movie_fixtures::makePattern(at("pattern.mp4"));
        movie_fixtures::remux(pattern, at("pattern.mkv"));
        movie_fixtures::truncated(pattern, at("cut.mp4"), std::filesystem::file_size(pattern) * 3 / 4);
        movie_fixtures::makeAudioOnly(at("voice.mov"));
        movie_fixtures::makeCoveredMovies(pattern, *movies);
    }
    static void TearDownTestSuite() { movies.reset(); }
    static std::string at(const std::string& name) { return movies->file(name); }
    static inline std::unique_ptr<movie_fixtures::SuiteFolder> movies;

    void SetUp() override {
        foundation::RunLoop::main().bindToCurrentThread();
        foundation::RunLoop::main().resetWithVirtualClock();
        view = make<PlayerView>(graphics::Rect{0, 0, 320, 180});
        // The playback alone: the controls have their own tests.
        view->setControlsStyle(avkit::PlayerViewControlsStyle::none);
    }
    void TearDown() override {
        view->setPlayer(nullptr);
        view.reset();
        foundation::RunLoop::main().settle(10);
    }

    // Moves the clock to `seconds` and lets the decoding catch up, within a limit.
    void playTo(double seconds) {
        auto& loop = foundation::RunLoop::main();
        loop.advance(seconds - loop.now());
        EXPECT_TRUE(loop.settle(10)) << "the decoding did not settle";
    }

    // What the view shows, as a person looks at it.
    struct Shown {
        std::optional<graphics::Bitmap> picture;
        graphics::Rect pictureRect;
        bool playSign{false};
        std::vector<std::string> texts;
    };
    Shown shown() {
        graphics::RecordingContext context;
        view->displayHierarchy(context);
        Shown result;
        for (const auto& item : context.drawingItems("PlayerView")) {
            if (item.kind == graphics::DisplayItem::Kind::image && item.image.bitmap()) {
                result.picture = *item.image.bitmap();
                result.pictureRect = item.rect;
            }
            if (item.kind == graphics::DisplayItem::Kind::fill && item.path.elements().size() == 4)
                result.playSign = true;
        }
        result.texts = context.texts();
        return result;
    }
    // A player of the movie, shown in the view, played for four seconds of the clock: to its end.
    foundation::Ref<Player> playThrough(const std::string& movie) {
        auto player = make<Player>(foundation::URL::fileURL(at(movie)));
        view->setPlayer(player);
        shown();
        player->play();
        for (double time = 0.25; time < 4; time += 0.25)
            playTo(foundation::RunLoop::main().now() + 0.25);
        return player;
    }
    int shownFrame() {
        auto picture = shown().picture;
        return picture ? movie_fixtures::counterFrame(*picture) : -1;
    }

    foundation::Ref<PlayerView> view;
};

TEST_F(PlaybackTest, aPlayingMovieShowsTheFrameOfEachTimeUntilItsEnd) {
    auto player = make<Player>(foundation::URL::fileURL(at("counter.mp4")));
    view->setPlayer(player);
    // Shown paused, the movie's first frame fills the view's height with a play sign over it.
    EXPECT_FALSE(shown().picture) << "nothing decoded before it is shown";
    playTo(0);
    auto paused = shown();
    ASSERT_TRUE(paused.picture);
    EXPECT_EQ(movie_fixtures::counterFrame(*paused.picture), 0);
    EXPECT_EQ(paused.pictureRect, (graphics::Rect{40, 0, 240, 180}));
    EXPECT_TRUE(paused.playSign);
    EXPECT_TRUE(paused.texts.empty());
    EXPECT_EQ(player->currentItem()->presentationSize(), (graphics::Size{64, 48}));

    player->play();
    for (double time : {0.05, 0.1, 0.12, 0.35, 0.9, 1.0, 1.55, 1.95}) {
        SCOPED_TRACE(time);
        playTo(time);
        EXPECT_EQ(shownFrame(), int(std::floor(time * 10 + 1e-9)));
        EXPECT_FALSE(shown().playSign);
    }
    // At its end the player pauses on the last frame.
    playTo(2.5);
    EXPECT_EQ(player->rate(), 0);
    EXPECT_EQ(shownFrame(), 19);
}

TEST_F(PlaybackTest, aSeekShowsTheFrameOfTheSeekAndTheRateSetsThePace) {
    auto player = make<Player>(foundation::URL::fileURL(at("counter.mp4")));
    view->setPlayer(player);
    shown();
    struct Step {
        const char* what;
        std::optional<double> seek;
        std::optional<double> rate;
        double playFor;
        int frame;
    } steps[] = {
        {"paused, sought", 1.23, std::nullopt, 0, 12},
        {"paused, sought back", 0.5, std::nullopt, 0, 5},
        {"paused, time goes on", std::nullopt, std::nullopt, 0.4, 5},
        {"playing, sought", 1.5, 1, 0, 15},
        {"playing on", std::nullopt, std::nullopt, 0.2, 17},
        {"twice as fast", 0.2, 2, 0.3, 8},
        {"half as fast", std::nullopt, 0.5, 0.4, 10},
        {"backwards", 1.5, -1, 0.3, 12},
        {"backwards on", std::nullopt, std::nullopt, 0.45, 7},
        {"paused again", std::nullopt, 0, 1, 7},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.seek) player->seek(*step.seek);
        if (step.rate) player->setRate(*step.rate);
        // Sought while playing, the place waits for its frame.
        playTo(foundation::RunLoop::main().now());
        EXPECT_EQ(player->timeControlStatus(),
                  player->rate() == 0 ? avkit::TimeControlStatus::paused : avkit::TimeControlStatus::playing);
        playTo(foundation::RunLoop::main().now() + step.playFor);
        EXPECT_EQ(shownFrame(), step.frame);
    }
}

// A clock that runs on far past what is decoded skips to the frame of its time; each frame it passed
// without showing counts as dropped (and so does each frame shown after its time was over).
TEST_F(PlaybackTest, framesSkippedToCatchUpWithTheClockCountAsDropped) {
    auto player = make<Player>(foundation::URL::fileURL(at("counter.mp4")));
    view->setPlayer(player);
    shown();
    playTo(0);
    int newFrames = 0;
    auto observer = foundation::NotificationCenter::defaultCenter().addObserver(
        avkit::PlayerItem::videoFrameDidChangeNotification, player->currentItem(), nullptr,
        [&newFrames](const foundation::Notification&) { ++newFrames; });
    player->play();
    playTo(0.3);
    // At most a few frames are decoded ahead of 0.3 s: the clock leaves them more than a second behind,
    // the decoding held meanwhile so that it cannot keep up with the clock on any machine.
    auto decoding = std::make_shared<testkit::Gate>();
    avkit::FrameDecoder::setWillStep([decoding] { decoding->enterAndWait(); });
    auto& loop = foundation::RunLoop::main();
    loop.advance(1.95 - loop.now());
    EXPECT_TRUE(decoding->waitUntilEntered())
        << "the clock passed the frames decoded ahead without asking for more";
    decoding->open();
    avkit::FrameDecoder::setWillStep({});
    playTo(1.95);
    foundation::NotificationCenter::defaultCenter().removeObserver(observer);
    EXPECT_EQ(shownFrame(), 19);
    const int neverShown = 19 - newFrames;
    EXPECT_GT(neverShown, 0);
    EXPECT_GE(player->currentItem()->droppedVideoFrameCount(), neverShown) << newFrames << " frames shown";
}

TEST_F(PlaybackTest, damagedMoviesPlayWhatTheyCanAndMoviesWithoutPictureShowTheirName) {
    // Each movie without a picture logs why; expected here.
    QuietLog quiet;
    struct Case {
        const char* movie;
        bool picture;
    } cases[] = {{"pattern.mkv", true}, {"cut.mp4", true}, {"voice.mov", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movie);
        auto player = playThrough(c.movie);
        auto last = shown();
        EXPECT_EQ(bool(last.picture), c.picture);
        EXPECT_EQ(last.texts.empty(), c.picture);
        if (c.picture) {
            EXPECT_EQ(movie_fixtures::patternMarks(*last.picture).red, "top left");
        }
        // Each ended, as long as its header says (the Matroska file's own length once it is open).
        EXPECT_EQ(player->rate(), 0) << "still playing";
    }
}

// A movie none of whose frames decodes shows its cover, dimmed, or the movie icon when it has none, and
// says that it cannot be played and why; it plays to its end like any other, and nothing aborts.
TEST_F(PlaybackTest, aMovieWhoseFramesCannotBeDecodedShowsItsCoverOrTheMovieIconAndSaysSo) {
    QuietLog quiet;
    struct Case {
        const char* movie;
        bool cover;
    } const cases[] = {{"covered-damaged.mp4", true}, {"damaged.mp4", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movie);
        auto player = playThrough(c.movie);
        auto item = player->currentItem();
        ASSERT_TRUE(item->videoFailure());
        EXPECT_EQ(*item->videoFailure(), "The movie's data is damaged.");
        EXPECT_EQ(bool(item->coverImage()), c.cover);
        auto last = shown();
        EXPECT_EQ(last.texts, (std::vector<std::string>{std::string(PlayerView::kCannotPlayText) + "\n" +
                                                        *item->videoFailure()}));
        EXPECT_EQ(bool(last.picture), c.cover) << "the cover as a picture, the icon as a sign";
        if (c.cover) {
            EXPECT_EQ(last.picture->rgba(10, 10), 0x00FF00FFu);
        }
        EXPECT_EQ(view->accessibilityValueDescription(),
                  std::string(PlayerView::kCannotPlayText) + ": The movie's data is damaged.");
        EXPECT_EQ(player->rate(), 0) << "still playing";
    }
}

TEST_F(PlaybackTest, anItemThatGoesAwayStopsDecodingAndClosesItsMovie) {
    auto movie = at("counter.mp4");
    auto player = make<Player>(foundation::URL::fileURL(movie));
    view->setPlayer(player);
    shown();
    playTo(0);
    player->play();
    playTo(0.5);
    EXPECT_EQ(shownFrame(), 5);
    EXPECT_TRUE(movie_fixtures::isOpenHere(movie));

    foundation::Weak<avkit::PlayerItem> item = player->currentItem();
    player->pause();
    view->setPlayer(nullptr);
    player.reset();
    EXPECT_TRUE(foundation::RunLoop::main().settle(10));
    EXPECT_TRUE(item.expired());
    EXPECT_FALSE(movie_fixtures::isOpenHere(movie));
}

} // namespace
