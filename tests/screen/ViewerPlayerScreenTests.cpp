// The viewer's movie player, used as a person uses it: a click on the play button of its inline
// controls plays the movie, the controls hide while it plays and the pointer rests and come back when it
// moves, Space pauses it and plays it on, and a drag on the scrubber seeks. The movie's grey grows frame by
// frame, so that what the screen shows says which frame is there.
#include "screen/harness/Command.h"
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/ShownText.h"
#include "screen/harness/XDisplay.h"
#include "screen/harness/XServer.h"

#include <graphics/Bitmap.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using screentest::quickLookPanel;
using screentest::ScreenDump;
using screentest::ScreenProgram;

// Ten frames a second for six seconds, frame N of grey 10 + 3N.
constexpr double framesPerSecond = 10;
// The length and the frame rate above must agree with d=6 and r=10 in the ffmpeg command of the
// first test. They make 60 frames, the last of grey 10 + 3 * 59 = 187, so the grey does not reach
// white before the end.
constexpr double movieSeconds = 6;
// Rounds down to the frame on show at that time: 2.57 seconds is frame 25, of grey 10 + 75 = 85.
double greyAt(double seconds) {
    return 10 + 3 * std::floor(seconds * framesPerSecond);
}

// What a player's value text says: the position and the length in seconds, and whether it plays.
// Both the viewer's player and Quick Look's are read into it.
struct Place {
    double time{0};
    double duration{0};
    bool playing{false};
};

const nlohmann::json* player(const ScreenDump& dump) {
    return dump.find(ScreenDump::identifier("player").in("window"));
}

// Gives nullopt until there is a player whose value has the full form. "time 2.5 of 6, playing"
// gives 2.5, 6 and true; any other word in the third place counts as not playing.
std::optional<Place> placeOf(const ScreenDump& dump) {
    const auto* view = player(dump);
    if (!view || !view->contains("value")) return std::nullopt;
    Place place;
    // Fifteen characters at most are read into it, which leaves the last one for the terminating
    // zero. The two have to change together.
    char state[16] = {};
    if (std::sscanf((*view)["value"].get<std::string>().c_str(), "time %lf of %lf, %15s", &place.time,
                    &place.duration, state) != 3)
        return std::nullopt;
    place.playing = std::string(state) == "playing";
    return place;
}

// The play button stands for the inline controls as a whole: they count as hidden when the dump no
// longer has it.
bool showsControls(const ScreenDump& dump) {
    return dump.find(ScreenDump::identifier("playPause").in("window")) != nullptr;
}

// The grey in the middle of the player as the screen shows it.
double shownGrey(screentest::XDisplay& display, const ScreenDump& dump) {
    // The dump must hold the player, as the result is dereferenced unchecked. It gives the place
    // alone; the grey is what the screen shows at the moment of the call, so it can be matched to
    // a dump's time just while the movie stands still.
    const auto frame = ScreenDump::frame(*player(dump));
    const auto pixels = display.capture({frame.midX() - 2, frame.midY() - 2, 4, 4});
    const auto* pixel = pixels.pixel(1, 1);
    return (pixel[0] + pixel[1] + pixel[2]) / 3.0;
}

} // namespace

// One run of the program from start to Cancel, in which each wait begins from the dump of the step
// before. The grey is measured in the three places where the movie stands still: at the start,
// after Space and after the seek.
TEST(ViewerPlayerOnScreen, theInlineControlsPlayPauseAndSeekAndSpacePlaysAndPauses) {
    const std::string folder = VL_TEST_TMP "/screen/viewer-player";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string movie = folder + "/grey.mp4";
    // The filter draws frame N in grey 10 + 3N, the rule greyAt repeats. "-g 10" puts a key frame
    // at least every ten frames, which is every second at this rate, and "-nostdin" keeps ffmpeg
    // from reading the test's input.
    const auto made =
        screentest::runCommand({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                "color=c=black:s=160x120:r=10:d=6,format=gray,geq=lum='10+3*N'", "-c:v",
                                "libx264", "-preset", "ultrafast", "-g", "10", "-pix_fmt", "yuv420p", movie},
                               screentest::Errors::inOutput);
    ASSERT_TRUE(made.succeeded) << "ffmpeg could not make the movie: " << made.output;

    screentest::XServer server;
    ScreenProgram program(server, folder + "/run", {{movie}, {{"VL_HIDE_CARET", "1"}}});
    auto shown = program.waitForDump(
        [](const ScreenDump& dump) {
            // A length over 5 means that the movie of six seconds has been opened and its duration
            // is known; a player that is there but has not loaded does not end the wait.
            auto place = placeOf(dump);
            return place && place->duration > 5 && showsControls(dump);
        },
        screentest::startLimitSeconds);
    ASSERT_TRUE(shown) << program.log();
    screentest::waitUntilStill(program);
    shown = program.waitForDump([](const ScreenDump& dump) { return showsControls(dump); });
    screentest::XDisplay display(server.display());
    const auto playerFrame = ScreenDump::frame(*player(*shown));
    screentest::writeScreenPicture(display, playerFrame, folder + "/paused-at-start.png");
    EXPECT_EQ(screentest::shownText(*shown, ScreenDump::identifier("elapsedTime")), "0:00");
    EXPECT_EQ(screentest::shownText(*shown, ScreenDump::identifier("remainingTime")), "-0:06");
    // The tolerance of 8 is less than three frames' steps of 3, which leaves room for the encoding
    // and the conversion of colours and still tells a wrong second, 30 greys away.
    EXPECT_NEAR(shownGrey(display, *shown), greyAt(0), 8);

    // A click on the play button: it plays, and with the pointer resting there its controls hide.
    auto playing = screentest::clickAndWait(program, display, *shown, ScreenDump::identifier("playPause"),
                                            [](const ScreenDump& dump) {
                                                // Time must have passed as well, so a player that
                                                // calls itself playing but stands at its start does
                                                // not do.
                                                auto place = placeOf(dump);
                                                return place && place->playing && place->time > 0.5;
                                            });
    ASSERT_TRUE(playing) << "the play button did not play the movie\n" << program.log();
    screentest::writeScreenPicture(display, playerFrame, folder + "/playing.png");
    // The pointer has not been moved since the click, which is the condition for the controls to
    // hide. A pointer movement put in before this wait could keep them on the screen.
    auto hidden = program.waitForNewerDump(*playing, [](const ScreenDump& dump) {
        auto place = placeOf(dump);
        return place && place->playing && !showsControls(dump);
    });
    ASSERT_TRUE(hidden) << "the controls stayed while the movie played\n" << program.log();
    screentest::writeScreenPicture(display, playerFrame, folder + "/controls-hidden.png");
    // From the button to the middle of the player, so that it is a real movement and still on the
    // movie.
    display.moveTo({playerFrame.midX(), playerFrame.midY()});
    auto back = program.waitForNewerDump(*hidden, [](const ScreenDump& dump) { return showsControls(dump); });
    ASSERT_TRUE(back) << "moving the pointer did not bring the controls back\n" << program.log();

    // Space pauses: the time stays, and the screen shows the frame of that time.
    display.key("space");
    auto paused = program.waitForNewerDump(*back, [](const ScreenDump& dump) {
        auto place = placeOf(dump);
        return place && !place->playing;
    });
    ASSERT_TRUE(paused) << "Space did not pause the movie\n" << program.log();
    // The first paused dump is replaced by one taken at rest, so that its time and the picture on
    // the screen belong together.
    screentest::waitUntilStill(program);
    paused = program.waitForDump([](const ScreenDump& dump) { return placeOf(dump).has_value(); });
    const auto stopped = *placeOf(*paused);
    // The lower bound matches the time the controls took to hide and come back. The upper one
    // shows that the movie had not reached its end, where it would have stopped without Space.
    EXPECT_GT(stopped.time, 2.5) << "it paused before the controls could hide";
    EXPECT_LT(stopped.time, movieSeconds);
    // The label cuts off the fraction: 3.7 seconds reads "0:03". One digit after "0:0" is enough,
    // as the time is below six seconds.
    EXPECT_EQ(screentest::shownText(*paused, ScreenDump::identifier("elapsedTime")),
              "0:0" + std::to_string(static_cast<int>(stopped.time)));
    EXPECT_NEAR(shownGrey(display, *paused), greyAt(stopped.time), 8);
    screentest::writeScreenPicture(display, playerFrame, folder + "/paused.png");

    // A drag of the scrubber's knob back to a sixth of its track seeks to the first second.
    const auto* scrubber = paused->find(ScreenDump::identifier("scrubber").in("window"));
    ASSERT_TRUE(scrubber);
    const auto track = ScreenDump::frame(*scrubber);
    // The knob's centre runs from 9 points inside one end of the track to 9 inside the other, so
    // its way is 18 shorter than the track. With a track of 318 points and a pause at 3 seconds,
    // the knob is at 9 + 150 = 159 and the first second at 9 + 50 = 59.
    const double travel = track.width() - 18;
    const graphics::Point knob{track.minX() + 9 + travel * stopped.time / movieSeconds, track.midY()};
    const graphics::Point target{track.minX() + 9 + travel / movieSeconds, track.midY()};
    // The press has to land on the knob where the pause left it; the knob's place was therefore
    // worked out from the stopped time and not from the start.
    display.moveTo(knob);
    display.press(1);
    display.moveInSteps(knob, target, 6);
    display.release(1);
    auto sought = program.waitForNewerDump(*paused, [](const ScreenDump& dump) {
        auto place = placeOf(dump);
        // The player must still be paused, so that the time is the one sought and not one the
        // movie ran through. A quarter of a second allows for the whole points of a mouse
        // position.
        return place && !place->playing && std::abs(place->time - 1) < 0.25;
    });
    ASSERT_TRUE(sought) << "the scrubber did not seek to the first second\n" << program.log();
    screentest::waitUntilStill(program);
    sought = program.waitForDump([](const ScreenDump& dump) { return placeOf(dump).has_value(); });
    const auto at = *placeOf(*sought);
    EXPECT_EQ(screentest::shownText(*sought, ScreenDump::identifier("elapsedTime")), "0:01");
    // The remaining time is rounded up where the elapsed time is rounded down: at 1.2 seconds, 4.8
    // are left and "-0:05" is shown. Taking off 1e-6 keeps a tiny excess, such as 5.0000001, from
    // being rounded up to 6.
    EXPECT_EQ(screentest::shownText(*sought, ScreenDump::identifier("remainingTime")),
              "-0:0" + std::to_string(static_cast<int>(std::ceil(movieSeconds - at.time - 1e-6))));
    EXPECT_NEAR(shownGrey(display, *sought), greyAt(at.time), 8);
    screentest::writeScreenPicture(display, playerFrame, folder + "/sought.png");

    // Space plays on from there.
    display.key("space");
    // Playing alone would not show that it goes on; the time must also have passed the one sought.
    auto onAgain = program.waitForNewerDump(*sought, [&](const ScreenDump& dump) {
        auto place = placeOf(dump);
        return place && place->playing && place->time > at.time;
    });
    ASSERT_TRUE(onAgain) << "Space did not play the movie on\n" << program.log();

    display.click(ScreenDump::clickPoint(onAgain->at(ScreenDump::identifier("cancel").in("window"))));
    EXPECT_TRUE(screentest::endsWell(program, "with Cancel", screentest::Ending::clean));
}

namespace {

// The first view below the node with the identifier, depth first.
const nlohmann::json* viewBelow(const nlohmann::json* node, const std::string& identifier) {
    // Takes null, so that the result of quickLookPanel can be passed in without a check when no
    // panel is open. The node itself is tested before what lies below it.
    if (!node) return nullptr;
    if (node->value("identifier", std::string()) == identifier) return node;
    // A window's node keeps its children under "views" and a view's under "subviews"; trying both
    // lets the same recursion start from either.
    for (const char* key : {"views", "subviews"})
        if (node->contains(key))
            for (const auto& child : (*node)[key])
                if (const auto* found = viewBelow(&child, identifier)) return found;
    return nullptr;
}

// Reads the same text as placeOf, but looks below the Quick Look panel, since the player there is
// not in the "window" that placeOf searches. Without a panel it gives nullopt.
std::optional<Place> quickLookPlace(const ScreenDump& dump) {
    const auto* view = viewBelow(quickLookPanel(dump), "player");
    if (!view || !view->contains("value")) return std::nullopt;
    Place place;
    char state[16] = {};
    if (std::sscanf((*view)["value"].get<std::string>().c_str(), "time %lf of %lf, %15s", &place.time,
                    &place.duration, state) != 3)
        return std::nullopt;
    place.playing = std::string(state) == "playing";
    return place;
}

// The classes of the controls the bar holds, its time labels and scrubber aside.
std::vector<std::string> barButtons(const nlohmann::json& bar) {
    // Lists whatever is not one of the three known other parts, so a control nobody expected turns
    // up in the list and fails the comparison. An entry is the class, a space and the identifier,
    // as in "PlayerPlayButton playPause".
    std::vector<std::string> buttons;
    for (const auto& child : bar.value("subviews", nlohmann::json::array())) {
        const auto identifier = child.value("identifier", std::string());
        if (identifier != "elapsedTime" && identifier != "remainingTime" && identifier != "scrubber")
            buttons.push_back(child.value("class", std::string()) + " " + identifier);
    }
    return buttons;
}

} // namespace

TEST(QuickLookPlayerOnScreen, aMovieStartsAtOnceLoopsUnderFloatingControlsAndSpaceOrEscapeClosesThePanel) {
    // In the host's file list the person selects a movie of two seconds and presses Space: Quick Look
    // plays it at once, from its start again at its end, under a floating bar of controls with a play
    // button and no other; Space closes the panel, and once it is open again, so does Escape.
    const std::string folder = VL_TEST_TMP "/screen/quick-look-player";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string movie = folder + "/grey.mp4";
    // The same picture as the first test's but two seconds long, so that the wait for the end and
    // the new start is short. The grey is not measured here; the player's own time tells where the
    // movie is.
    const auto made =
        screentest::runCommand({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                "color=c=black:s=160x120:r=10:d=2,format=gray,geq=lum='10+3*N'", "-c:v",
                                "libx264", "-preset", "ultrafast", "-g", "10", "-pix_fmt", "yuv420p", movie},
                               screentest::Errors::inOutput);
    ASSERT_TRUE(made.succeeded) << "ffmpeg could not make the movie: " << made.output;

    screentest::XServer server;
    ScreenProgram program(server, folder + "/run",
                          {{"--window", "FileCollectionViewItem", movie}, {{"VL_HIDE_CARET", "1"}}});
    const auto grid = ScreenDump::identifier("files").in("window");
    auto listed = program.waitForDump(
        [&](const ScreenDump& dump) {
            // An item in the grid is not enough: the wait goes on until no progress indicator is
            // left in the window, so that the item's frame is read when the list has finished
            // loading.
            const auto* files = dump.find(grid);
            return files && !files->value("items", nlohmann::json::array()).empty() &&
                   dump.findAll(ScreenDump::ofClass("ProgressIndicator").in("window")).empty();
        },
        screentest::startLimitSeconds);
    ASSERT_TRUE(listed) << program.log();
    screentest::XDisplay display(server.display());
    const auto item = ScreenDump::frame((*listed->find(grid))["items"][0]);
    display.click({item.midX(), item.midY()});
    // The key goes to whichever view is first responder, so Space must not be sent before the grid
    // has become it.
    auto selected = program.waitForNewerDump(*listed, [](const ScreenDump& dump) {
        const auto* window = dump.window("window");
        return window && window->value("firstResponder", std::string()) == "files";
    });
    ASSERT_TRUE(selected) << "the grid did not take the click\n" << program.log();

    // Presses Space and waits for a playing movie whose length is known, over 1.5 of its two
    // seconds. The dump passed in is the one before the key, and the wait takes just newer ones;
    // it serves both openings of the panel.
    const auto opensPlaying = [&](const ScreenDump& after) {
        display.key("space");
        return program.waitForNewerDump(after, [](const ScreenDump& dump) {
            auto place = quickLookPlace(dump);
            return place && place->playing && place->duration > 1.5;
        });
    };
    auto playing = opensPlaying(*selected);
    ASSERT_TRUE(playing) << "Quick Look did not play the movie at once\n" << program.log();
    const auto* panel = quickLookPanel(*playing);
    const auto playerFrame = ScreenDump::frame(*viewBelow(panel, "player"));

    // The pointer on the movie shows the controls: a bar that floats inside the movie, a play button
    // its only button.
    display.moveTo({playerFrame.midX(), playerFrame.midY()});
    // A second, short movement inside the player, after the first has brought the pointer onto it,
    // so that the player sees the pointer move and not just arrive.
    display.moveTo({playerFrame.midX() + 10, playerFrame.midY() + 10});
    auto controls = program.waitForNewerDump(*playing, [](const ScreenDump& dump) {
        return viewBelow(quickLookPanel(dump), "playerControls") != nullptr;
    });
    ASSERT_TRUE(controls) << "Quick Look's player shows no controls\n" << program.log();
    const auto* bar = viewBelow(quickLookPanel(*controls), "playerControls");
    const auto barFrame = ScreenDump::frame(*bar);
    // The bar must keep at least 10 points from the movie's left, right and lower edges and begin
    // below its middle. Since y grows downwards, the lower edge is maxY.
    EXPECT_GE(barFrame.minX(), playerFrame.minX() + 10) << bar->dump();
    EXPECT_LE(barFrame.maxX(), playerFrame.maxX() - 10) << bar->dump();
    EXPECT_LE(barFrame.maxY(), playerFrame.maxY() - 10) << "the bar does not float above the movie's edge";
    EXPECT_GT(barFrame.minY(), playerFrame.midY()) << "the bar is not at the movie's foot";
    // The braces make a list of exactly one entry, so a second button fails the test just as a
    // missing play button does.
    EXPECT_EQ(barButtons(*bar), std::vector<std::string>{"PlayerPlayButton playPause"}) << bar->dump();

    // Past its end it plays from its start again.
    auto late = program.waitForNewerDump(*controls, [](const ScreenDump& dump) {
        auto place = quickLookPlace(dump);
        return place && place->playing && place->time > 1.3 &&
               viewBelow(quickLookPanel(dump), "playerControls") != nullptr;
    });
    // Taken before the result of the wait is checked, so there is a picture even if the movie did
    // not play on. For the same reason the frame comes from the earlier dump, which is known to
    // exist.
    screentest::writeScreenPicture(display, ScreenDump::frame(*quickLookPanel(*controls)),
                                   folder + "/quick-look-playing.png");
    ASSERT_TRUE(late) << "the movie did not play on\n" << program.log();
    // A newer dump with a time under 0.9, after one over 1.3, means that the movie went back to
    // its start, and it must be playing there without a key or a click.
    auto looped = program.waitForNewerDump(*late, [](const ScreenDump& dump) {
        auto place = quickLookPlace(dump);
        return place && place->playing && place->time < 0.9;
    });
    ASSERT_TRUE(looped) << "the movie did not start again at its end\n" << program.log();

    // The movie is playing at this point, where Space in the viewer would pause it; here the panel
    // has to go.
    display.key("space");
    auto closed =
        program.waitForNewerDump(*looped, [](const ScreenDump& dump) { return !quickLookPanel(dump); });
    ASSERT_TRUE(closed) << "Space did not close Quick Look over a movie\n" << program.log();

    // Nothing is clicked in between: the file must still be selected and the grid still take the
    // keys once the panel has closed.
    auto again = opensPlaying(*closed);
    ASSERT_TRUE(again) << "Space did not open Quick Look again\n" << program.log();
    display.key("Escape");
    closed = program.waitForNewerDump(*again, [](const ScreenDump& dump) { return !quickLookPanel(dump); });
    ASSERT_TRUE(closed) << "Escape did not close Quick Look over a movie\n" << program.log();

    // The window is closed by a point in its middle. The frame comes from the dump without the
    // panel, which could otherwise lie over that point.
    const auto list = ScreenDump::frame(*closed->window("window"));
    ASSERT_TRUE(display.closeWindowAt({list.midX(), list.midY()}));
    // The list is the last window left, so closing it has to end the program.
    EXPECT_TRUE(screentest::endsWell(program, "with its last window", screentest::Ending::clean));
}
