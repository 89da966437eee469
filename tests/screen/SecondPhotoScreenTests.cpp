// A second photo opened while the program runs on a first one, as a file manager opens each photo of a
// selection with its own command: on a desktop with a session bus, the later command hands its photo to
// the running program, which opens it in a window of its own, and ends; the program ends with the last
// of its windows.
#include "screen/harness/Desktop.h"
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/XDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using screentest::ScreenDump;
using screentest::ScreenProgram;

std::string secondPhotoFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/second-photo/" + name;
}

// The extension's windows the dump shows with their tables loaded.
std::size_t loadedExtensionWindows(const ScreenDump& dump) {
    std::size_t count = 0;
    for (const auto* table : dump.findAll(ScreenDump::outlet("valueTableView")))
        if (ScreenDump::rowCount(*table) > 3) ++count;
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
