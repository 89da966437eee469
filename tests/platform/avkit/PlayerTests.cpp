/*
 * Drives the player, its item and its view on a virtual clock, without decoding a picture, and
 * checks rate, place, end notification, drawing and controls. Time moves only when a test advances
 * the main run loop, which all tests share, so the ones that depend on time reset its clock before
 * they make a player. Movies with a length are tiny files holding only headers, written to the
 * test folder just before use. The control tests go through a fixture that puts the view in a
 * window and sends it mouse and key events, then read the results back from the player and the
 * controls.
 */
#include <avkit/Player.h>
#include <avkit/PlayerItem.h>
#include <avkit/PlayerView.h>
#include <avkit/Registration.h>

#include <appkit/Event.h>
#include <appkit/InterfaceRegistry.h>
#include <appkit/Slider.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <graphics/RecordingContext.h>

#include <foundation/NotificationCenter.h>
#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using avkit::Player;
using avkit::PlayerItem;
using avkit::PlayerView;
using foundation::make;

namespace {
// No test here writes this file: those that use it rely on the URL and its last path component
// alone.
const foundation::URL movieURL = foundation::URL::fileURL("/videos/Holiday clip.mov", false);
}

// The observed rates are the real check: play, pause, play and the loss of the item give 1, 0, 1,
// 0. The repeated play, the seeks and the volume must add no entry.
TEST(Player, keepsItsItemRateAndPlaceWithoutDecoding) {
    foundation::RunLoop::main().resetWithVirtualClock();
    auto player = make<Player>(movieURL);
    std::vector<double> rates;
    auto& center = foundation::NotificationCenter::defaultCenter();
    auto token =
        center.addObserver(Player::rateDidChangeNotification, player, nullptr,
                           [&](const foundation::Notification&) { rates.push_back(player->rate()); });

    ASSERT_TRUE(player->currentItem());
    EXPECT_EQ(player->currentItemURL(), movieURL);
    EXPECT_EQ(player->timeControlStatus(), avkit::TimeControlStatus::paused);
    player->play();
    // Already at rate 1, so this call must not post a second change.
    player->play();
    EXPECT_EQ(player->timeControlStatus(), avkit::TimeControlStatus::playing);
    player->seek(12.5);
    EXPECT_EQ(player->currentTime(), 12.5);
    // A place before the start is clamped to 0, while 12.5 above is kept as given.
    player->seek(-3);
    EXPECT_EQ(player->currentTime(), 0);
    player->pause();
    // The volume is clamped as well: 4 becomes 1.
    player->setVolume(4);
    EXPECT_EQ(player->volume(), 1);

    // Taking the item away stops the player.
    player->play();
    player->replaceCurrentItem(nullptr);
    EXPECT_FALSE(player->currentItemURL());
    EXPECT_EQ(player->rate(), 0);
    // The block holds references to locals of this test, so it is removed before they go out of
    // scope.
    center.removeObserver(token);
    EXPECT_EQ(rates, (std::vector<double>{1, 0, 1, 0}));
}

TEST(PlayerItem, postsItsEndWithItselfAsObject) {
    foundation::RunLoop::main().resetWithVirtualClock();
    auto item = make<PlayerItem>(movieURL);
    foundation::Ref<foundation::Object> seen;
    auto& center = foundation::NotificationCenter::defaultCenter();
    // Observing with no particular object lets a post from any sender through, so it is the
    // notification's own object that has to identify the item.
    auto token = center.addObserver(PlayerItem::didPlayToEndTimeNotification, nullptr, nullptr,
                                    [&](const foundation::Notification& note) { seen = note.object; });
    item->playToEnd();
    center.removeObserver(token);
    EXPECT_EQ(seen, item);
}

TEST(PlayerView, drawsADarkFrameWithAPlaySignAndTheFileNameWhenItHasNoControls) {
    // Registration has to come before the lookup, because the view is made from its class name and
    // not by its constructor.
    avkit::registerClasses();
    auto view = std::dynamic_pointer_cast<PlayerView>(foundation::ClassRegistry::create("PlayerView"));
    ASSERT_TRUE(view);
    view->setControlsStyle(avkit::PlayerViewControlsStyle::none);
    view->setFrame({0, 0, 320, 180});
    {
        graphics::RecordingContext context;
        view->displayHierarchy(context);
        auto items = context.drawingItems("PlayerView");
        // An assertion, not an expectation, since the next line indexes the list.
        ASSERT_EQ(items.size(), 1u) << "without a player only the frame";
        EXPECT_EQ(items[0].rect, view->bounds());
    }

    view->setPlayer(make<Player>(movieURL));
    EXPECT_TRUE(view->subviews().empty()) << "controls without a style for them";
    graphics::RecordingContext paused;
    view->displayHierarchy(paused);
    auto items = paused.drawingItems("PlayerView");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].kind, graphics::DisplayItem::Kind::fill);
    EXPECT_EQ(items[1].path.elements().size(), 4u) << "a triangle";
    EXPECT_EQ(paused.texts(), (std::vector<std::string>{"Holiday clip.mov"}));

    view->player()->play();
    graphics::RecordingContext playing;
    view->displayHierarchy(playing);
    // These are the fills of the whole context, not only those listed under the view's name. The
    // play sign is a fill too, so the count and the rectangle shape are what tell the pause bars
    // from it.
    auto fills = playing.items(graphics::DisplayItem::Kind::fill);
    ASSERT_EQ(fills.size(), 3u) << "frame and two pause bars";
    EXPECT_EQ(fills[1].shapeKind(), graphics::Path::ShapeKind::rect);
    view->player()->pause();
    EXPECT_TRUE(appkit::InterfaceRegistry::findProperty("PlayerView", "controlsStyle"));
}

namespace {

// Appends the value with its highest byte first, as MPEG-4 boxes store numbers: 0x200 becomes 00
// 00 02 00.
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift : {24, 16, 8, 0})
        out.push_back(std::uint8_t(value >> shift));
}

// An MPEG-4 file of a file-type box and a movie box holding only its header: `duration` in
// thousandths of a second. Enough for the player to know how long the movie runs.
std::string writeMovie(const std::string& name, std::uint32_t duration) {
    std::vector<std::uint8_t> bytes;
    // A box's size counts its own size field: 4 bytes here, 8 for the type and brand, and 4 for
    // the word after them make 16.
    put32(bytes, 16);
    for (char c : std::string("ftypisom"))
        bytes.push_back(std::uint8_t(c));
    put32(bytes, 0x200);
    // Version 0 and no flags. The version decides the layout: in version 0 the times and the
    // duration that follow are 32 bits wide.
    std::vector<std::uint8_t> header = {0, 0, 0, 0};
    put32(header, 0); // created
    put32(header, 0); // modified
    // Units per second, which makes the duration thousandths: 2500 reads as 2.5 seconds.
    put32(header, 1000);
    put32(header, duration);
    // The 20 bytes so far are padded with zeros to the full length of a version 0 header's
    // content.
    header.resize(100, 0);
    // The outer size covers both 8-byte box heads and the content, 8 + 8 + 100 = 116; the inner
    // box below counts 108. Change the header's length and both follow.
    put32(bytes, std::uint32_t(8 + 8 + header.size()));
    for (char c : std::string("moov"))
        bytes.push_back(std::uint8_t(c));
    put32(bytes, std::uint32_t(8 + header.size()));
    for (char c : std::string("mvhd"))
        bytes.push_back(std::uint8_t(c));
    bytes.insert(bytes.end(), header.begin(), header.end());
    auto path = std::string(VL_TEST_TMP) + "/" + name;
    // An output stream does not create missing folders; without this the write would fail
    // silently.
    std::filesystem::create_directories(VL_TEST_TMP);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned. An existing file of that name is replaced.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

} // namespace

TEST(Player, playsOnTheRunLoopClockAndPausesAtTheEndOfItsItem) {
    foundation::RunLoop::main().resetWithVirtualClock();
    auto path = writeMovie("short clip.mp4", 2500);
    EXPECT_DOUBLE_EQ(PlayerItem::movieDuration(path), 2.5);
    auto player = make<Player>(foundation::URL::fileURL(path, false));
    auto item = player->currentItem();
    int ends = 0;
    auto& center = foundation::NotificationCenter::defaultCenter();
    // A looping listener, as the Quick Look panel is: back to the start and on again.
    bool loop = true;
    // Only this item's end is observed. The block reads `loop` by reference, so clearing it later
    // turns the same listener into one that merely counts.
    auto token = center.addObserver(PlayerItem::didPlayToEndTimeNotification, item, nullptr,
                                    [&](const foundation::Notification&) {
                                        ++ends;
                                        if (!loop) return;
                                        player->seek(0);
                                        player->play();
                                    });
    player->play();
    foundation::RunLoop::main().advance(1);
    EXPECT_DOUBLE_EQ(player->currentTime(), 1);
    player->pause();
    foundation::RunLoop::main().advance(5);
    EXPECT_DOUBLE_EQ(player->currentTime(), 1) << "paused, the place stays";
    EXPECT_EQ(ends, 0);
    player->play();
    // From 1 to 2.6 seconds the place crosses the end at 2.5. The listener restarts the movie at
    // that moment of the clock, so the remaining 0.1 seconds already belong to the second round.
    foundation::RunLoop::main().advance(1.6);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->rate(), 1) << "the listener played it again";
    EXPECT_NEAR(player->currentTime(), 0.1, 1e-9);
    loop = false;
    // 0.1 + 3 would be 3.1, past the end again; with no restart the place must stop at exactly
    // 2.5.
    foundation::RunLoop::main().advance(3);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(player->rate(), 0) << "the player pauses at the end";
    EXPECT_DOUBLE_EQ(player->currentTime(), 2.5);
    center.removeObserver(token);
}

// An unknown length is NaN, both for a file without boxes and for one that does not exist. With no
// end to reach, the place simply follows the clock to 100.
TEST(Player, aFileWithoutAMovieHeaderPlaysUntilStopped) {
    foundation::RunLoop::main().resetWithVirtualClock();
    auto path = std::string(VL_TEST_TMP) + "/not a movie.mov";
    std::filesystem::create_directories(VL_TEST_TMP);
    std::ofstream(path) << "no boxes here";
    EXPECT_TRUE(std::isnan(PlayerItem::movieDuration(path)));
    EXPECT_TRUE(std::isnan(PlayerItem::movieDuration("/no/such/file.mp4")));
    auto player = make<Player>(foundation::URL::fileURL(path, false));
    player->play();
    foundation::RunLoop::main().advance(100);
    EXPECT_DOUBLE_EQ(player->currentTime(), 100);
    player->replaceCurrentItem(nullptr);
    // Runs the clock once more with the item gone, to exercise anything still due from the
    // playback.
    foundation::RunLoop::main().advance(1);
}

namespace {

// A player view of a movie (2.5 seconds long unless told) in a window of its own, and the clicks a
// person gives it.
struct ShownPlayer {
    // The clock is reset before the view and player exist. The length is part of the file name, so
    // fixtures of different lengths, such as "clip of 2500.mp4" and "clip of 60000.mp4", do not
    // overwrite each other's movie.
    explicit ShownPlayer(avkit::PlayerViewControlsStyle style, std::uint32_t milliseconds = 2500) {
        const graphics::Rect frame{0, 0, 400, 240};
        foundation::RunLoop::main().resetWithVirtualClock();
        window = make<appkit::Window>(graphics::Rect(0, 0, frame.width(), frame.height()),
                                      appkit::windowStyle::standard);
        view = make<PlayerView>(frame);
        view->setControlsStyle(style);
        window->contentView()->addSubview(view);
        view->setPlayer(make<Player>(foundation::URL::fileURL(
            writeMovie("clip of " + std::to_string(milliseconds) + ".mp4", milliseconds), false)));
    }
    // Gives null both when no view has the identifier and when that view is of another type.
    template <class T> foundation::Ref<T> control(const std::string& identifier) const {
        auto found = view->viewWithIdentifier(identifier);
        return std::dynamic_pointer_cast<T>(found);
    }
    // Converts to the window's coordinates, which the mouse events use. The identifier must exist,
    // as the result of the lookup is not checked.
    graphics::Point middleOf(const std::string& identifier) const {
        auto shown = view->viewWithIdentifier(identifier);
        return shown->convertPointTo(shown->bounds().center(), nullptr);
    }
    void click(graphics::Point at) const {
        window->sendEvent(appkit::Event::mouse(appkit::EventType::leftMouseDown, at));
        window->sendEvent(appkit::Event::mouse(appkit::EventType::leftMouseUp, at));
    }
    std::string shown(const std::string& identifier) const {
        return control<appkit::TextField>(identifier)->stringValue();
    }
    foundation::Ref<appkit::Window> window;
    foundation::Ref<PlayerView> view;
};

} // namespace

// The inline bar spans the full 400 points; the floating one is inset by 14 on each side, 400 - 2
// * 14 = 372.
TEST(PlayerView, itsControlsLieAlongTheBottomInlineOrFloatAboveIt) {
    struct Case {
        avkit::PlayerViewControlsStyle style;
        graphics::Rect bar;
    };
    const Case cases[] = {
        {avkit::PlayerViewControlsStyle::inlineStyle, {0, 0, 400, 30}},
        {avkit::PlayerViewControlsStyle::floating, {14, 14, 372, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        ShownPlayer shown(c.style);
        auto bar = shown.view->viewWithIdentifier("playerControls");
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->frame(), c.bar);
        for (const char* part : {"playPause", "elapsedTime", "scrubber", "remainingTime"}) {
            // Comparing a part's frame with the bar's bounds is only meaningful while the parts
            // are direct subviews of the bar.
            auto control = shown.view->viewWithIdentifier(part);
            ASSERT_TRUE(control) << part;
            EXPECT_TRUE(bar->bounds().contains(control->frame())) << part << " runs off the bar";
        }
        EXPECT_FALSE(shown.view->viewWithIdentifier("fullScreen"));
        shown.view->setShowsFullScreenToggleButton(true);
        ASSERT_TRUE(shown.view->viewWithIdentifier("fullScreen"));
        // Looked up afresh instead of using `bar`, so the check holds even if the new button makes
        // the view rebuild its controls.
        ASSERT_TRUE(shown.view->viewWithIdentifier("playerControls"));
        EXPECT_TRUE(shown.view->viewWithIdentifier("playerControls")
                        ->bounds()
                        .contains(shown.view->viewWithIdentifier("fullScreen")->frame()));
        EXPECT_EQ(shown.shown("elapsedTime"), "0:00");
        // Remaining time is rounded up, 2.5 to 3, whereas elapsed time is cut down: at the end of
        // this movie it reads 0:02.
        EXPECT_EQ(shown.shown("remainingTime"), "-0:03");
    }
}

TEST(PlayerView, thePlayButtonPlaysAndPausesAndTheTimesFollowThePlace) {
    ShownPlayer shown(avkit::PlayerViewControlsStyle::inlineStyle);
    auto& loop = foundation::RunLoop::main();
    // A negative answer means that no timer is waiting.
    EXPECT_LT(loop.secondsUntilNextTimer(), 0) << "a paused movie keeps a timer";
    shown.click(shown.middleOf("playPause"));
    EXPECT_EQ(shown.view->player()->rate(), 1);
    EXPECT_EQ(shown.window->firstResponder(), shown.view) << "the player takes the keys";
    loop.advance(1.3);
    EXPECT_EQ(shown.shown("elapsedTime"), "0:01");
    EXPECT_EQ(shown.shown("remainingTime"), "-0:02");
    // The tolerance accepts 0.99 to 1.51, so the knob may trail the exact place of 1.3 that the
    // description below gives.
    EXPECT_NEAR(shown.control<appkit::Slider>("scrubber")->doubleValue(), 1.25, 0.26);
    EXPECT_EQ(shown.view->accessibilityValueDescription(), "time 1.30 of 2.50, playing");

    // Space pauses, and plays on.
    shown.window->sendEvent(appkit::Event::key(appkit::keycode::space, " "));
    EXPECT_EQ(shown.view->player()->rate(), 0);
    loop.advance(5);
    EXPECT_LT(loop.secondsUntilNextTimer(), 0) << "paused, a timer runs on";
    EXPECT_DOUBLE_EQ(shown.view->player()->currentTime(), 1.3);
    shown.window->sendEvent(appkit::Event::key(appkit::keycode::space, " "));
    EXPECT_EQ(shown.view->player()->rate(), 1);

    // At its end the movie pauses with its controls showing; play starts it again from the beginning.
    loop.advance(2);
    EXPECT_EQ(shown.view->player()->rate(), 0);
    EXPECT_TRUE(shown.view->showsControls());
    EXPECT_EQ(shown.shown("elapsedTime"), "0:02");
    EXPECT_EQ(shown.shown("remainingTime"), "-0:00");
    shown.click(shown.middleOf("playPause"));
    EXPECT_EQ(shown.view->player()->rate(), 1);
    EXPECT_LT(shown.view->player()->currentTime(), 0.01);
    shown.view->player()->pause();
}

TEST(PlayerView, aDragOnTheScrubberSeeksAndTheControlsHideWhileThePointerRests) {
    ShownPlayer shown(avkit::PlayerViewControlsStyle::inlineStyle, 60000);
    auto& loop = foundation::RunLoop::main();
    auto scrubber = shown.control<appkit::Slider>("scrubber");
    // The knob's centre travels from half a knob inside one end to half a knob inside the other.
    // On a slider 200 wide with a knob of 20, 0.2 lies at 10 + 0.2 * 180 = 46.
    auto along = [&](double fraction) {
        const auto knob = scrubber->knobRect();
        const double x = knob.width() / 2 + fraction * (scrubber->bounds().width() - knob.width());
        return scrubber->convertPointTo({x, scrubber->bounds().midY()}, nullptr);
    };
    shown.window->sendEvent(appkit::Event::mouse(appkit::EventType::leftMouseDown, along(0.2)));
    // Pressing alone already seeks: 0.2 of 60 seconds is 12. The drag to 0.8 then gives 48.
    EXPECT_NEAR(shown.view->player()->currentTime(), 12, 1e-6);
    shown.window->sendEvent(appkit::Event::mouse(appkit::EventType::leftMouseDragged, along(0.8)));
    shown.window->sendEvent(appkit::Event::mouse(appkit::EventType::leftMouseUp, along(0.8)));
    EXPECT_NEAR(shown.view->player()->currentTime(), 48, 1e-6);
    EXPECT_EQ(shown.shown("elapsedTime"), "0:48");
    EXPECT_EQ(shown.shown("remainingTime"), "-0:12");
    EXPECT_EQ(shown.view->player()->rate(), 0) << "seeking does not play";

    // Back to the start, so that the waits below have the whole minute to run in.
    shown.view->player()->seek(0);
    shown.view->player()->play();
    loop.advance(PlayerView::controlsHideDelay - 0.5);
    EXPECT_TRUE(shown.view->showsControls());
    const graphics::Point overPicture{200, 150};
    shown.window->sendEvent(appkit::Event::mouse(appkit::EventType::mouseMoved, overPicture, 0, 0));
    // Together the two waits exceed the delay, so the controls still show only if the move started
    // the count again. The 0.6 that follows ends 0.1 past the delay counted from the move.
    loop.advance(PlayerView::controlsHideDelay - 0.5);
    EXPECT_TRUE(shown.view->showsControls()) << "the move did not keep them";
    loop.advance(0.6);
    EXPECT_FALSE(shown.view->showsControls());
    // The controls must return with the event itself, as the clock is not advanced before the
    // check.
    shown.window->sendEvent(appkit::Event::mouse(appkit::EventType::mouseMoved, overPicture, 0, 0));
    EXPECT_TRUE(shown.view->showsControls());
    shown.view->player()->pause();
    loop.advance(PlayerView::controlsHideDelay + 1);
    EXPECT_TRUE(shown.view->showsControls()) << "paused, the controls stay";
}
