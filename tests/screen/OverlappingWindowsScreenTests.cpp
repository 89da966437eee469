// Two photos' windows of one program on one screen, one over the other: every window of the program draws
// its frames in turn, so what one shows must never come from the other, and what a window shows again
// once the other moves off it must be its own pixels, drawn again, not what was left there.
#include "screen/harness/Desktop.h"
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenJourney.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/XDisplay.h"

#include <graphics/ImageCodec.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using screentest::loadedExtensionWindows;
using screentest::ScreenDump;
using screentest::ScreenProgram;

std::string overlapFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/overlapping/" + name;
}

bool runs(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The photo written to a PNG by --snapshot, with no display.
graphics::Bitmap snapshotPicture(const std::string& photo, const std::string& png,
                                 const std::string& folder) {
    EXPECT_TRUE(screentest::writeSnapshot(photo, png, folder));
    return graphics::decodeImageFile(png);
}

// The share of pixels whose red, green or blue is off by more than a little, in thousandths, leaving out
// a band about the rectangle (in the pictures' points): the focus ring, which only the key window shows.
double differingPerThousand(const graphics::Bitmap& a, const graphics::Bitmap& b, const graphics::Rect& ring,
                            double pixelsPerPoint) {
    if (a.width != b.width || a.height != b.height || a.width == 0) return 1000;
    const auto outer = ring.insetBy(-5, -5);
    const auto inner = ring.insetBy(5, 5);
    std::size_t differing = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const graphics::Point point{x / pixelsPerPoint, y / pixelsPerPoint};
            if (outer.contains(point) && !inner.contains(point)) continue;
            for (int channel = 0; channel < 3; ++channel) {
                if (std::abs(int(a.pixel(x, y)[channel]) - int(b.pixel(x, y)[channel])) > 8) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return 1000.0 * static_cast<double>(differing) / (static_cast<double>(a.width) * a.height);
}

// The extension's windows of the dump with their tables loaded, by the photo's file name in their titles.
const nlohmann::json* windowOf(const ScreenDump& dump, const std::string& name) {
    for (const auto& window : dump.windows())
        if (window.value("kind", std::string()) == "window" &&
            window.value("title", std::string()).find(name) != std::string::npos)
            return &window;
    return nullptr;
}

} // namespace

TEST(OverlappingWindowsOnScreen, eachShowsItsOwnPicturesAlsoWhereTheOtherCoveredIt) {
    // Two photos whose tables and maps differ, opened one after the other: the second goes
    // to the running program and its window opens over the first. Each window, where it is in sight,
    // shows what its own --snapshot shows; moved aside, the one in front uncovers the other, which must
    // show its own rows there again.
    const std::string folder = overlapFolder("two-photos");
    const auto photos = screentest::samplePhotos(folder + "/photos", {"north.jpg", "south.jpg"});
    ASSERT_TRUE(runs("exiftool -q -overwrite_original -Make='Another Maker' -Model='Other Camera' "
                     "-GPSLatitude=35.68 -GPSLatitudeRef=N -GPSLongitude=139.76 -GPSLongitudeRef=E '" +
                     photos[1] + "' > /dev/null 2>&1"));
    const std::vector<graphics::Bitmap> expected{snapshotPicture(photos[0], folder + "/north.png", folder),
                                                 snapshotPicture(photos[1], folder + "/south.png", folder)};

    // Wide enough for both side by side.
    screentest::Desktop desktop({.sessionBus = screentest::SessionBusUse::ofItsOwn, .width = 2400});
    screentest::XDisplay display(desktop.display());
    const ScreenProgram::Options options{{photos[0]}, {{"VL_HIDE_CARET", "1"}}};
    ScreenProgram first(desktop, folder + "/first", options);
    auto dump = first.waitForDump(screentest::showsTheExtensionTable, screentest::startLimitSeconds);
    ASSERT_TRUE(dump) << first.log();
    ScreenProgram second(desktop, folder + "/second", {{photos[1]}, {{"VL_HIDE_CARET", "1"}}});
    ASSERT_TRUE(second.waitForExit(screentest::startLimitSeconds)) << second.log();
    dump = first.waitForNewerDump(
        *dump, [](const ScreenDump& later) { return loadedExtensionWindows(later) == 2; },
        screentest::startLimitSeconds);
    ASSERT_TRUE(dump) << "no second window: " << first.log();

    // The one in front is where the screen shows its own title at its centre.
    const std::vector<std::string> names{"north.jpg", "south.jpg"};
    auto frontIndex = [&](const ScreenDump& shown) {
        for (std::size_t index = 0; index < names.size(); ++index) {
            const auto* window = windowOf(shown, names[index]);
            const auto facts =
                window ? display.windowFactsAt(ScreenDump::frame(*window).center()) : std::nullopt;
            if (facts && facts->netName == (*window)["title"]) return index;
        }
        return names.size();
    };
    // The table's frame in its window, the same in both: its focus ring shows in the key window alone.
    graphics::Rect ring;
    const auto firstFrame = ScreenDump::frame(*windowOf(*dump, names[0]));
    for (const auto* table : dump->findAll(ScreenDump::outlet("scrollTableView"))) {
        const auto frame = ScreenDump::frame(*table);
        if (firstFrame.contains(frame.center()))
            ring = {frame.minX() - firstFrame.minX(), frame.minY() - firstFrame.minY(), frame.width(),
                    frame.height()};
    }
    ASSERT_GT(ring.width(), 0) << "no table in the first window";
    const double alike =
        differingPerThousand(expected[0], expected[1], ring, expected[0].width / firstFrame.width());
    ASSERT_GT(alike, 20) << "the two photos' windows look alike";

    // What loads in the background (the map's world) shows a moment later, as --snapshot waits for it:
    // each newer dump is compared again until it matches or the time is up.
    auto showsItsSnapshot = [&](std::size_t index, ScreenDump current, const std::string& picture) {
        double off = 1000;
        for (int round = 0; round < 10; ++round) {
            if (const auto* window = windowOf(current, names[index])) {
                const auto frame = ScreenDump::frame(*window);
                const auto onScreen = display.capture(frame);
                graphics::writeImageData(folder + "/" + picture, graphics::encodePNG(onScreen));
                off = differingPerThousand(onScreen, expected[index], ring, onScreen.width / frame.width());
                if (off <= 5) break;
            }
            if (auto newer = first.waitForNewerDump(
                    current, [](const ScreenDump&) { return true; }, 3))
                current = *newer;
        }
        return off;
    };

    const std::size_t front = frontIndex(*dump);
    ASSERT_LT(front, names.size()) << "neither window is in front";
    const std::size_t back = 1 - front;
    const auto frontFrame = ScreenDump::frame(*windowOf(*dump, names[front]));
    const auto backFrame = ScreenDump::frame(*windowOf(*dump, names[back]));
    ASSERT_TRUE(frontFrame.intersects(backFrame)) << "the windows do not overlap";
    EXPECT_LE(showsItsSnapshot(front, *dump, "front.png"), 5) << "see " << folder << "/front.png";

    // Off the other and off the screen's top-left corner, where the other window lies.
    ASSERT_TRUE(display.moveWindowAt(frontFrame.center(), static_cast<int>(backFrame.maxX()) + 20, 0));
    auto moved = first.waitForNewerDump(*dump, [&](const ScreenDump& later) {
        const auto* window = windowOf(later, names[front]);
        return window && !ScreenDump::frame(*window).intersects(backFrame);
    });
    ASSERT_TRUE(moved) << "the window in front did not move: " << first.log();
    EXPECT_LE(showsItsSnapshot(back, *moved, "uncovered.png"), 5)
        << "see " << folder << "/uncovered.png; the table at " << ring.minX() << ", " << ring.minY();
    EXPECT_LE(showsItsSnapshot(front, *moved, "moved.png"), 5) << "see " << folder << "/moved.png";
}
