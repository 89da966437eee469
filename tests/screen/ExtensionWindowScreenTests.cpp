// The extension's window on a real X server, opened as a person opens a photo: in the photo's editing
// frame, what it shows, what it costs while nobody touches it, how it follows a resize, and how Done,
// Cancel and closing it end the program and its engine, the photo untouched.
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenJourney.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/XDisplay.h"
#include "screen/harness/XServer.h"

#include <graphics/ImageCodec.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using screentest::fileBytes;
using screentest::sampleBytes;
using screentest::samplePhoto;
using screentest::ScreenDump;
using screentest::ScreenProgram;
using screentest::showsTheExtensionTable;
using screentest::startLimitSeconds;

std::string extensionWindowFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/extension/" + name;
}

// The same photo written to a PNG by --snapshot, with no display, as the command's own output.
std::string snapshotOf(const std::string& photo, const std::string& folder) {
    const std::string png = folder + "/snapshot.png";
    EXPECT_TRUE(screentest::writeSnapshot(photo, png, folder));
    return png;
}

struct Difference {
    std::size_t pixels{0};
    std::size_t differing{0};
};

// Pixels whose red, green or blue is off by more than the tolerance.
Difference compare(const graphics::Bitmap& a, const graphics::Bitmap& b, int tolerance) {
    Difference difference;
    if (a.width != b.width || a.height != b.height) return {1, 1};
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const auto* p = a.pixel(x, y);
            const auto* q = b.pixel(x, y);
            ++difference.pixels;
            for (int channel = 0; channel < 3; ++channel) {
                if (std::abs(int(p[channel]) - int(q[channel])) > tolerance) {
                    ++difference.differing;
                    break;
                }
            }
        }
    }
    return difference;
}

void writePicture(const graphics::Bitmap& bitmap, const std::string& path) {
    graphics::writeImageData(path, graphics::encodePNG(bitmap));
}

} // namespace

TEST(ExtensionWindowOnScreen, showsWhatItsSnapshotShowsAndCostsNothingWhileIdle) {
    // A person opening a photo sees the window --snapshot pictures, the editing frame with its Cancel and
    // Done included, and an untouched window leaves the processor alone.
    const std::string folder = extensionWindowFolder("snapshot");
    const std::string photo = samplePhoto(folder);
    const std::string snapshot = snapshotOf(photo, folder);

    screentest::XServer server;
    ScreenProgram program(server, folder + "/run", ScreenProgram::Options{{photo}, {{"VL_HIDE_CARET", "1"}}});
    auto dump = program.waitForDump(showsTheExtensionTable, startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    ASSERT_TRUE(dump->window("window"));
    for (const auto& [identifier, title] : {std::pair{"cancel", "Cancel"}, std::pair{"done", "Done"}}) {
        const auto* button = dump->find(ScreenDump::identifier(identifier).in("window"));
        ASSERT_TRUE(button) << identifier;
        EXPECT_EQ((*button)["title"], title);
        // In the bar above the extension's own view.
        EXPECT_LT(ScreenDump::frame(*button).maxY(),
                  ScreenDump::frame(dump->at(ScreenDump::outlet("scrollTableView"))).minY());
    }

    // What loads in the background (the map's world) shows a moment later, as --snapshot waits for it:
    // each newer dump is a changed screen, compared again until it matches or the time is up.
    screentest::XDisplay display(server.display());
    const auto expected = graphics::decodeImageFile(snapshot);
    Difference difference;
    auto current = dump;
    for (int round = 0; current && round < 20;
         ++round, current = program.waitForNewerDump(
                      *current, [](const ScreenDump&) { return true; }, 30)) {
        const auto onScreen = display.capture(ScreenDump::frame(current->windowAt("window")));
        writePicture(onScreen, folder + "/screen.png");
        ASSERT_EQ(onScreen.width, expected.width);
        ASSERT_EQ(onScreen.height, expected.height);
        difference = compare(onScreen, expected, 8);
        if (difference.differing * 1000 <= difference.pixels * 5) break;
    }
    EXPECT_LE(difference.differing * 1000, difference.pixels * 5)
        << difference.differing << " of " << difference.pixels << " pixels differ; see " << folder;

    // Idle: once the window has stopped changing, nothing is drawn or dumped, and the CPU time barely moves.
    screentest::waitUntilStill(program);
    const double before = program.cpuSeconds();
    EXPECT_FALSE(program.dumpWrittenWithin(5)) << "the idle window kept changing";
    const double used = program.cpuSeconds() - before;
    EXPECT_LT(used, 0.05) << "an idle window used " << used << " s of CPU over 5 s";
}

// The same window on a bare X server and under a window manager, which frames and places it itself.
class ExtensionWindowOnEveryDesktop : public screentest::ScreenJourney {
protected:
    std::string folder(const std::string& name) const {
        return extensionWindowFolder(name + "-" + screentest::nameOf(GetParam()));
    }
};

TEST_P(ExtensionWindowOnEveryDesktop, laysOutAsItIsResizedAndEndsTheProgramWhenClosed) {
    // The person drags the window larger: the table grows with it. Then closes it: the program ends,
    // and its metadata engine with it. Under a window manager the desktop is a session's, with its bus.
    const std::string folder = this->folder("resize");
    const std::string photo = samplePhoto(folder);
    const auto bus = GetParam() == screentest::WindowManagement::openbox ? screentest::SessionBusUse::ofItsOwn
                                                                         : screentest::SessionBusUse::none;
    ASSERT_NO_FATAL_FAILURE(open(folder + "/run", {{photo}, {}}, showsTheExtensionTable, bus));
    const auto windowFrame = ScreenDump::frame(dump().windowAt("window"));
    const auto tableFrame = ScreenDump::frame(dump().at(ScreenDump::outlet("scrollTableView")));
    const auto rowsBefore = ScreenDump::rowCount(dump().at(ScreenDump::outlet("valueTableView")));

    ASSERT_TRUE(display().resizeWindowAt(windowFrame.center(), int(windowFrame.width()) + 120,
                                         int(windowFrame.height()) + 80));
    ASSERT_TRUE(waitFor(
        [&](const ScreenDump& later) {
            const auto* window = later.window("window");
            return window && ScreenDump::frame(*window).width() == windowFrame.width() + 120;
        },
        "the window did not take the new size"));
    const auto grown = ScreenDump::frame(dump().at(ScreenDump::outlet("scrollTableView")));
    EXPECT_EQ(grown.width(), tableFrame.width() + 120);
    EXPECT_EQ(grown.height(), tableFrame.height() + 80);
    EXPECT_GT(ScreenDump::rowCount(dump().at(ScreenDump::outlet("valueTableView"))), rowsBefore);

    const auto engines = program().children();
    EXPECT_FALSE(engines.empty()) << "the metadata engine was not running";
    ASSERT_TRUE(display().closeWindowAt(ScreenDump::frame(dump().windowAt("window")).center()));
    EXPECT_TRUE(
        screentest::endsWell(program(), "when its window closed", screentest::Ending::statusZero, engines));
    EXPECT_TRUE(fileBytes(photo) == sampleBytes()) << "the photo was written";
}

TEST_P(ExtensionWindowOnEveryDesktop, doneAndCancelEndTheProgramAndItsEngine) {
    // The person ends the editing with the frame's Done, or its Cancel: the window goes, the program ends
    // with its metadata engine, and the photo is as it was. Under a window manager, which places the
    // window itself, Done alone shows that a click lands where the window is.
    std::vector<const char*> buttons{"done"};
    if (GetParam() == screentest::WindowManagement::none) buttons.push_back("cancel");
    for (const char* button : buttons) {
        SCOPED_TRACE(button);
        const std::string folder = this->folder(std::string("end-") + button);
        const std::string photo = samplePhoto(folder);
        ASSERT_NO_FATAL_FAILURE(open(folder + "/run", {{photo}, {}}, showsTheExtensionTable));
        const auto engines = program().children();
        EXPECT_FALSE(engines.empty()) << "the metadata engine was not running";
        ASSERT_TRUE(click(ScreenDump::identifier(button).in("window")));
        EXPECT_TRUE(
            screentest::endsWell(program(), "with its window", screentest::Ending::statusZero, engines));
        EXPECT_TRUE(fileBytes(photo) == sampleBytes()) << "the photo was written";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ExtensionWindowOnEveryDesktop, screentest::everyWindowManagement(),
                         screentest::windowManagementName);
