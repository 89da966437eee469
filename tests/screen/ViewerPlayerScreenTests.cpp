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

namespace {

using screentest::ScreenDump;
using screentest::ScreenProgram;

// Ten frames a second for six seconds, frame N of grey 10 + 3N.
constexpr double framesPerSecond = 10;
constexpr double movieSeconds = 6;
double greyAt(double seconds) {
    return 10 + 3 * std::floor(seconds * framesPerSecond);
}

struct Place {
    double time{0};
    double duration{0};
    bool playing{false};
};

const nlohmann::json* player(const ScreenDump& dump) {
    return dump.find(ScreenDump::identifier("player").in("window"));
}

std::optional<Place> placeOf(const ScreenDump& dump) {
    const auto* view = player(dump);
    if (!view || !view->contains("value")) return std::nullopt;
    Place place;
    char state[16] = {};
    if (std::sscanf((*view)["value"].get<std::string>().c_str(), "time %lf of %lf, %15s", &place.time,
                    &place.duration, state) != 3)
        return std::nullopt;
    place.playing = std::string(state) == "playing";
    return place;
}

bool showsControls(const ScreenDump& dump) {
    return dump.find(ScreenDump::identifier("playPause").in("window")) != nullptr;
}

// The grey in the middle of the player as the screen shows it.
double shownGrey(screentest::XDisplay& display, const ScreenDump& dump) {
    const auto frame = ScreenDump::frame(*player(dump));
    const auto pixels = display.capture({frame.midX() - 2, frame.midY() - 2, 4, 4});
    const auto* pixel = pixels.pixel(1, 1);
    return (pixel[0] + pixel[1] + pixel[2]) / 3.0;
}

} // namespace

TEST(ViewerPlayerOnScreen, theInlineControlsPlayPauseAndSeekAndSpacePlaysAndPauses) {
    const std::string folder = VL_TEST_TMP "/screen/viewer-player";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string movie = folder + "/grey.mp4";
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
    EXPECT_NEAR(shownGrey(display, *shown), greyAt(0), 8);

    // A click on the play button: it plays, and with the pointer resting there its controls hide.
    auto playing = screentest::clickAndWait(program, display, *shown, ScreenDump::identifier("playPause"),
                                            [](const ScreenDump& dump) {
                                                auto place = placeOf(dump);
                                                return place && place->playing && place->time > 0.5;
                                            });
    ASSERT_TRUE(playing) << "the play button did not play the movie\n" << program.log();
    screentest::writeScreenPicture(display, playerFrame, folder + "/playing.png");
    auto hidden = program.waitForNewerDump(*playing, [](const ScreenDump& dump) {
        auto place = placeOf(dump);
        return place && place->playing && !showsControls(dump);
    });
    ASSERT_TRUE(hidden) << "the controls stayed while the movie played\n" << program.log();
    screentest::writeScreenPicture(display, playerFrame, folder + "/controls-hidden.png");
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
    screentest::waitUntilStill(program);
    paused = program.waitForDump([](const ScreenDump& dump) { return placeOf(dump).has_value(); });
    const auto stopped = *placeOf(*paused);
    EXPECT_GT(stopped.time, 2.5) << "it paused before the controls could hide";
    EXPECT_LT(stopped.time, movieSeconds);
    EXPECT_EQ(screentest::shownText(*paused, ScreenDump::identifier("elapsedTime")),
              "0:0" + std::to_string(static_cast<int>(stopped.time)));
    EXPECT_NEAR(shownGrey(display, *paused), greyAt(stopped.time), 8);
    screentest::writeScreenPicture(display, playerFrame, folder + "/paused.png");

    // A drag of the scrubber's knob back to a sixth of its track seeks to the first second.
    const auto* scrubber = paused->find(ScreenDump::identifier("scrubber").in("window"));
    ASSERT_TRUE(scrubber);
    const auto track = ScreenDump::frame(*scrubber);
    const double travel = track.width() - 18;
    const graphics::Point knob{track.minX() + 9 + travel * stopped.time / movieSeconds, track.midY()};
    const graphics::Point target{track.minX() + 9 + travel / movieSeconds, track.midY()};
    display.moveTo(knob);
    display.press(1);
    display.moveInSteps(knob, target, 6);
    display.release(1);
    auto sought = program.waitForNewerDump(*paused, [](const ScreenDump& dump) {
        auto place = placeOf(dump);
        return place && !place->playing && std::abs(place->time - 1) < 0.25;
    });
    ASSERT_TRUE(sought) << "the scrubber did not seek to the first second\n" << program.log();
    screentest::waitUntilStill(program);
    sought = program.waitForDump([](const ScreenDump& dump) { return placeOf(dump).has_value(); });
    const auto at = *placeOf(*sought);
    EXPECT_EQ(screentest::shownText(*sought, ScreenDump::identifier("elapsedTime")), "0:01");
    EXPECT_EQ(screentest::shownText(*sought, ScreenDump::identifier("remainingTime")),
              "-0:0" + std::to_string(static_cast<int>(std::ceil(movieSeconds - at.time - 1e-6))));
    EXPECT_NEAR(shownGrey(display, *sought), greyAt(at.time), 8);
    screentest::writeScreenPicture(display, playerFrame, folder + "/sought.png");

    // Space plays on from there.
    display.key("space");
    auto onAgain = program.waitForNewerDump(*sought, [&](const ScreenDump& dump) {
        auto place = placeOf(dump);
        return place && place->playing && place->time > at.time;
    });
    ASSERT_TRUE(onAgain) << "Space did not play the movie on\n" << program.log();

    display.click(ScreenDump::clickPoint(onAgain->at(ScreenDump::identifier("cancel").in("window"))));
    EXPECT_TRUE(screentest::endsWell(program, "with Cancel", screentest::Ending::clean));
}
