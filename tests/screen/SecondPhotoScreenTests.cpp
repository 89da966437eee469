// A second photo opened while the program runs on a first one, as a file manager opens each photo of a
// selection with its own command: on a desktop with a session bus, the later command hands its photo to
// the running program, which opens it in a window of its own, and ends; the program ends with the last
// of its windows.
#include "screen/harness/Desktop.h"
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenJourney.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/XDisplay.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using screentest::loadedExtensionWindows;
using screentest::ScreenDump;
using screentest::ScreenProgram;

std::string secondPhotoFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/second-photo/" + name;
}

std::size_t sheetCount(const ScreenDump& dump) {
    std::size_t count = 0;
    for (const auto& window : dump.windows())
        if (window.value("kind", std::string()) == "sheet") ++count;
    return count;
}

} // namespace

TEST(SecondPhotoOnScreen, opensInTheRunningProgramWhichEndsWithItsLastWindow) {
    // The person opens one photo, then another from the file manager: the second shows in a second
    // window of the program already running, and its own command ends at once. Closing both windows
    // ends the program and its engine.
    const std::string folder = secondPhotoFolder("two-photos");
    const auto photos = screentest::samplePhotos(folder + "/photos", {"first.jpg", "second.jpg"});
    screentest::Desktop desktop({.sessionBus = screentest::SessionBusUse::ofItsOwn});
    screentest::XDisplay display(desktop.display());

    ScreenProgram first(desktop, folder + "/first", {{photos[0]}, {}});
    auto dump = first.waitForDump(screentest::showsTheExtensionTable, screentest::startLimitSeconds);
    ASSERT_TRUE(dump) << "the first photo did not show: " << first.log();
    const auto engines = first.children();
    EXPECT_FALSE(engines.empty()) << "the metadata engine was not running";

    ScreenProgram second(desktop, folder + "/second", {{photos[1]}, {}});
    const auto handedOver = second.waitForExit(screentest::startLimitSeconds);
    ASSERT_TRUE(handedOver) << "the second command did not end: " << second.log();
    EXPECT_EQ(*handedOver, 0) << second.log();
    EXPECT_FALSE(second.waitForDump([](const ScreenDump&) { return true; }, 0))
        << "the second command showed a window of its own";

    dump = first.waitForNewerDump(
        *dump, [](const ScreenDump& later) { return loadedExtensionWindows(later) == 2; },
        screentest::startLimitSeconds);
    ASSERT_TRUE(dump) << "the first program showed no second window: " << first.log();

    // A sheet blocks its own window alone: with the help alert on the window in front, moved aside, the
    // other photo's window still opens its filter sheet.
    std::vector<const nlohmann::json*> windows;
    for (const auto& window : dump->windows())
        if (window.value("kind", std::string()) == "window") windows.push_back(&window);
    ASSERT_EQ(windows.size(), 2u);
    std::size_t front = 0;
    for (std::size_t index = 0; index < windows.size(); ++index) {
        const auto facts = display.windowFactsAt(ScreenDump::frame(*windows[index]).center());
        if (facts && facts->netName == (*windows[index])["title"]) front = index;
    }
    const auto helps = dump->findAll(ScreenDump::identifier("help"));
    ASSERT_EQ(helps.size(), 2u);
    display.click(ScreenDump::clickPoint(*helps[front]));
    auto helped =
        first.waitForNewerDump(*dump, [](const ScreenDump& later) { return later.window("sheet"); });
    ASSERT_TRUE(helped) << "the help alert did not open: " << first.log();
    const auto frontFrame = ScreenDump::frame(*windows[front]);
    ASSERT_TRUE(display.moveWindowAt(frontFrame.center(), 0, static_cast<int>(frontFrame.height()) + 40));
    auto moved = first.waitForNewerDump(*helped, [&](const ScreenDump& later) {
        return screentest::placesWindowsAsDumped(display, later) &&
               later.findAll(ScreenDump::identifier("help")).size() == 2 &&
               ScreenDump::frame(*later.findAll(ScreenDump::identifier("help"))[front]) !=
                   ScreenDump::frame(*helps[front]);
    });
    ASSERT_TRUE(moved) << "the window in front did not move: " << first.log();
    const auto filters = moved->findAll(ScreenDump::identifier("filter"));
    ASSERT_EQ(filters.size(), 2u);
    display.click(ScreenDump::clickPoint(*filters[1 - front]));
    auto filtering =
        first.waitForNewerDump(*moved, [](const ScreenDump& later) { return sheetCount(later) == 2; });
    ASSERT_TRUE(filtering) << "the other window took no click while one had a sheet: " << first.log();
    display.key("Escape");
    auto alertOnly = first.waitForNewerDump(*filtering, [](const ScreenDump& later) {
        return sheetCount(later) == 1 && later.find(ScreenDump::ofClass("Button").in("sheet").titled("OK"));
    });
    ASSERT_TRUE(alertOnly) << "Escape did not cancel the filter sheet: " << first.log();
    display.click(
        ScreenDump::clickPoint(*alertOnly->find(ScreenDump::ofClass("Button").in("sheet").titled("OK"))));
    dump = first.waitForNewerDump(*alertOnly, [](const ScreenDump& later) {
        return !later.window("sheet") && loadedExtensionWindows(later) == 2;
    });
    ASSERT_TRUE(dump) << "the help alert did not close: " << first.log();

    // The first window to close leaves the program running with the other.
    ASSERT_TRUE(display.closeWindowAt(ScreenDump::frame(dump->windowAt("window")).center()));
    dump = first.waitForNewerDump(*dump,
                                  [](const ScreenDump& later) { return loadedExtensionWindows(later) == 1; });
    ASSERT_TRUE(dump) << "closing one window did not leave the other: " << first.log();
    EXPECT_FALSE(first.waitForExit(0)) << "the program ended with a window still open";

    ASSERT_TRUE(display.closeWindowAt(ScreenDump::frame(dump->windowAt("window")).center()));
    EXPECT_TRUE(
        screentest::endsWell(first, "when its last window closed", screentest::Ending::statusZero, engines));
    EXPECT_TRUE(screentest::fileBytes(photos[0]) == screentest::sampleBytes());
    EXPECT_TRUE(screentest::fileBytes(photos[1]) == screentest::sampleBytes());
}
