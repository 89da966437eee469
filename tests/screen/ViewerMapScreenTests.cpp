// The viewer's map, moved with the mouse as a person moves it: a drag pans it, the wheel zooms it about
// the pointer, and a second drag goes on from where the map was left. The viewer's map stores no region.
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/XDisplay.h"
#include "screen/harness/XServer.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

using screentest::ScreenDump;
using screentest::ScreenProgram;

struct Region {
    double latitude{0}, longitude{0}, latitudeDelta{0}, longitudeDelta{0};
};

const nlohmann::json* map(const ScreenDump& dump) {
    return dump.find(ScreenDump::ofClass("SyncRegionMapView").in("window"));
}

// The region the dump gives the map.
std::optional<Region> regionOf(const ScreenDump& dump) {
    const auto* view = map(dump);
    if (!view || !view->contains("value")) return std::nullopt;
    Region region;
    if (std::sscanf((*view)["value"].get<std::string>().c_str(), "centre %lf, %lf, span %lf by %lf",
                    &region.latitude, &region.longitude, &region.latitudeDelta, &region.longitudeDelta) != 4)
        return std::nullopt;
    return region;
}

bool differs(const std::optional<Region>& a, const std::optional<Region>& b) {
    return a && b &&
           (a->latitude != b->latitude || a->longitude != b->longitude ||
            a->longitudeDelta != b->longitudeDelta);
}

void dragOn(screentest::XDisplay& display, graphics::Point from, graphics::Point to) {
    display.moveTo(from);
    display.press(1);
    display.moveInSteps(from, to, 8);
    display.release(1);
}

std::string settingsText(const std::string& folder) {
    std::string text;
    if (!std::filesystem::exists(folder)) return text;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path());
            std::stringstream bytes;
            bytes << in.rdbuf();
            text += bytes.str();
        }
    return text;
}

} // namespace

TEST(ViewerMapOnScreen, aDragPansTheWheelZoomsAboutThePointerAndASecondDragGoesOnFromThere) {
    const std::string folder = VL_TEST_TMP "/screen/viewer-map";
    const std::string photo = screentest::samplePhoto(folder);
    screentest::XServer server;
    ScreenProgram program(server, folder + "/run", {{photo}, {{"VL_HIDE_CARET", "1"}}});
    auto shown = program.waitForDump(
        [](const ScreenDump& dump) { return screentest::showsTheExtensionTable(dump) && regionOf(dump); },
        screentest::startLimitSeconds);
    ASSERT_TRUE(shown) << program.log();
    screentest::waitUntilStill(program);
    shown = program.waitForDump([](const ScreenDump& dump) { return regionOf(dump).has_value(); });
    ASSERT_TRUE(shown);
    screentest::XDisplay display(server.display());
    const auto frame = ScreenDump::frame(*map(*shown));
    const auto window = ScreenDump::frame(shown->windowAt("window"));
    screentest::writeScreenPicture(display, frame, folder + "/map-before.png");
    const auto start = *regionOf(*shown);

    // Dragged 80 points right and 40 down: the map's centre goes west and north by as much of its span.
    const graphics::Point middle{frame.midX(), frame.midY()};
    dragOn(display, middle, {middle.x + 80, middle.y + 40});
    auto dragged = program.waitForNewerDump(
        *shown, [&](const ScreenDump& dump) { return differs(regionOf(dump), start); });
    ASSERT_TRUE(dragged) << "the drag did not move the map\n" << program.log();
    auto moved = *regionOf(*dragged);
    const double degreesPerPoint = start.longitudeDelta / frame.width();
    EXPECT_NEAR(moved.longitude, start.longitude - 80 * degreesPerPoint, 2 * degreesPerPoint);
    EXPECT_GT(moved.latitude, start.latitude);
    EXPECT_NEAR(moved.longitudeDelta, start.longitudeDelta, start.longitudeDelta * 1e-3) << "the drag zoomed";

    // A notch of the wheel up zooms in.
    display.scroll({middle.x + 40, middle.y - 30}, 1);
    auto zoomed = program.waitForNewerDump(
        *dragged, [&](const ScreenDump& dump) { return differs(regionOf(dump), moved); });
    ASSERT_TRUE(zoomed) << "the wheel did not zoom the map\n" << program.log();
    const auto closer = *regionOf(*zoomed);
    EXPECT_LT(closer.longitudeDelta, moved.longitudeDelta * 0.8);
    program.waitForDump([](const ScreenDump&) { return true; });
    screentest::waitUntilStill(program);
    screentest::writeScreenPicture(display, frame, folder + "/map-zoomed.png");

    // The second drag moves the zoomed map by its own scale, from where it was.
    dragOn(display, middle, {middle.x - 60, middle.y});
    auto again = program.waitForNewerDump(
        *zoomed, [&](const ScreenDump& dump) { return differs(regionOf(dump), closer); });
    ASSERT_TRUE(again) << "the second drag did not move the map\n" << program.log();
    const auto last = *regionOf(*again);
    const double closerPerPoint = closer.longitudeDelta / frame.width();
    EXPECT_NEAR(last.longitude, closer.longitude + 60 * closerPerPoint, 2 * closerPerPoint);
    EXPECT_NEAR(last.latitude, closer.latitude, closer.latitudeDelta * 0.02);
    EXPECT_NEAR(last.longitudeDelta, closer.longitudeDelta, closer.longitudeDelta * 1e-3);
    screentest::writeScreenPicture(display, window, folder + "/viewer-after.png");

    display.click(ScreenDump::clickPoint(again->at(ScreenDump::identifier("cancel").in("window"))));
    EXPECT_TRUE(screentest::endsWell(program, "with Cancel", screentest::Ending::clean));
    EXPECT_EQ(settingsText(folder + "/run/config").find("MapCenter"), std::string::npos)
        << "the viewer's map stored its region";
}
