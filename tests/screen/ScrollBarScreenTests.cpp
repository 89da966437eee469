// The scroll bars of the extension's tag table (the sample's is 7,200 points tall) on a real X server: as
// overlay indicators the wheel and the pointer show and that fade out, with a knob a person drags and a
// track a person clicks; and, with overlay scrolling turned off on the desktop, as bars shown at rest
// that --snapshot pictures as the screen shows them.
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenJourney.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/XDisplay.h"

#include <graphics/Bitmap.h>
#include <graphics/ImageCodec.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

using screentest::ScreenDump;

std::string scrollFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/scroll/" + name;
}

const nlohmann::json* tableScroller(const ScreenDump& dump) {
    const auto* scroll = dump.find(ScreenDump::outlet("scrollTableView"));
    if (!scroll || !scroll->contains("subviews")) return nullptr;
    for (const auto& child : (*scroll)["subviews"])
        if (child.value("class", std::string()) == "Scroller") return &child;
    return nullptr;
}

// The first row the tag table shows, or -1.
int firstVisibleRow(const ScreenDump& dump) {
    const auto* table = dump.find(ScreenDump::outlet("valueTableView"));
    if (!table || !table->contains("rows") || (*table)["rows"].empty()) return -1;
    return (*table)["rows"][0].value("row", -1);
}

double luminance(const std::uint8_t* pixel) {
    return (0.2126 * pixel[0] + 0.7152 * pixel[1] + 0.0722 * pixel[2]) / 255;
}

// The pixel at a screen point of a capture made of the rectangle.
const std::uint8_t* pixelAt(const graphics::Bitmap& capture, const graphics::Rect& captured,
                            graphics::Point at) {
    return capture.pixel(int(std::floor(at.x - captured.minX())), int(std::floor(at.y - captured.minY())));
}

class ScrollBars : public screentest::ScreenJourney {};

TEST_P(ScrollBars, theWheelShowsAnIndicatorThatFadesAndTheKnobAndTrackScrollTheTable) {
    const std::string folder = scrollFolder("overlay");
    const std::string photo = screentest::samplePhoto(folder);
    ASSERT_NO_FATAL_FAILURE(
        open(folder + "/run", {{photo}, {{"VL_HIDE_CARET", "1"}}}, screentest::showsTheExtensionTable));
    EXPECT_FALSE(tableScroller(dump())) << "an overlay scroller shows at rest";
    const auto tableFrame = ScreenDump::frame(dump().at(ScreenDump::outlet("scrollTableView")));
    ASSERT_EQ(firstVisibleRow(dump()), 0);

    // The wheel scrolls and shows the thin indicator at the table's right edge, over the rows.
    display().scroll(tableFrame.center(), -3);
    ASSERT_TRUE(waitFor(
        [](const ScreenDump& later) {
            const auto* bar = tableScroller(later);
            return bar && (*bar)["look"] == "thin" && bar->contains("knob") && firstVisibleRow(later) > 0;
        },
        "the wheel showed no indicator"));
    const auto* bar = tableScroller(dump());
    const auto barFrame = ScreenDump::frame(*bar);
    const auto knob = ScreenDump::frame(*bar, "knob");
    EXPECT_EQ(barFrame.maxX(), tableFrame.maxX());
    EXPECT_LT(knob.height(), barFrame.height() / 4) << "the knob is not the share of the table in view";
    EXPECT_GT(knob.minY(), barFrame.minY() + 2) << "scrolled, the knob is still at the top";
    const auto shown = display().capture(tableFrame);
    screentest::writeScreenPicture(display(), tableFrame, folder + "/indicator.png");
    // Thin: dark near the edge, the rows' light background a few points in from it.
    const graphics::Point middle{barFrame.maxX() - 3.5, knob.center().y};
    EXPECT_LT(luminance(pixelAt(shown, tableFrame, middle)), 0.6) << "no indicator drawn; see " << folder;
    EXPECT_GT(luminance(pixelAt(shown, tableFrame, {barFrame.maxX() - 11, knob.center().y})), 0.8)
        << "the thin indicator is drawn wide";

    // Left alone, it fades out without a person doing anything.
    ASSERT_TRUE(waitFor([](const ScreenDump& later) { return !tableScroller(later); },
                        "the indicator did not fade out", 10));

    // The pointer on the bar's place shows it again, wide: a knob to take.
    display().moveTo(tableFrame.center());
    display().moveTo({barFrame.maxX() - 4, barFrame.center().y});
    ASSERT_TRUE(waitFor(
        [](const ScreenDump& later) {
            const auto* bar = tableScroller(later);
            return bar && (*bar)["look"] == "wide";
        },
        "the pointer on the bar did not widen it"));
    screentest::writeScreenPicture(display(), tableFrame, folder + "/wide.png");

    // Dragging the knob down by 150 points takes the rows down by as many times more as the table is
    // taller than its track.
    const auto before = firstVisibleRow(dump());
    const auto grabbed = ScreenDump::frame(*tableScroller(dump()), "knob").center();
    display().moveTo(grabbed);
    display().press(1);
    display().moveInSteps(grabbed, {grabbed.x, grabbed.y + 150}, 10);
    display().release(1);
    ASSERT_TRUE(waitFor(
        [&](const ScreenDump& later) {
            const auto* bar = tableScroller(later);
            return bar && bar->contains("knob") && firstVisibleRow(later) > before + 20 &&
                   std::abs(ScreenDump::frame(*bar, "knob").center().y - (grabbed.y + 150)) <= 2;
        },
        "dragging the knob did not scroll the table with it"));
    const auto dragged = firstVisibleRow(dump());

    // A click in the track below the knob brings the knob there: further down the table.
    const auto* afterDrag = tableScroller(dump());
    const auto track = ScreenDump::frame(*afterDrag);
    const graphics::Point low{ScreenDump::frame(*afterDrag, "knob").center().x, track.maxY() - 30};
    display().click(low);
    ASSERT_TRUE(waitFor(
        [&](const ScreenDump& later) {
            const auto* bar = tableScroller(later);
            return bar && bar->contains("knob") && firstVisibleRow(later) > dragged + 20 &&
                   std::abs(ScreenDump::frame(*bar, "knob").center().y - low.y) <= 2;
        },
        "a click in the track did not move the knob there"));
    // And one above it, back up.
    display().click({low.x, track.minY() + 30});
    ASSERT_TRUE(waitFor([&](const ScreenDump& later) { return firstVisibleRow(later) < dragged; },
                        "a click in the track above the knob did not scroll back"));
}

INSTANTIATE_TEST_SUITE_P(Screens, ScrollBars, ::testing::Values(screentest::WindowManagement::none),
                         screentest::windowManagementName);

class AlwaysShownScrollBars : public screentest::ScreenJourney {};

TEST_P(AlwaysShownScrollBars, showAtRestBesideTheRowsAsTheSnapshotPicturesThem) {
    // The desktop turns overlay scrolling off: the bar shows before anything moves, beside the rows, and
    // --snapshot pictures the same.
    const std::string folder = scrollFolder("always");
    const std::string photo = screentest::samplePhoto(folder);
    const std::string png = folder + "/snapshot.png";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY GTK_OVERLAY_SCROLLING=0 VL_HIDE_CARET=1 "
                                "XDG_CONFIG_HOME='" +
                                folder + "/snapshot-config' XDG_DATA_HOME='" + folder +
                                "/snapshot-data' timeout 120 '" + VL_HOST_COMMAND + "' --snapshot '" + png +
                                "' '" + photo + "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

    ASSERT_NO_FATAL_FAILURE(open(folder + "/run",
                                 {{photo}, {{"GTK_OVERLAY_SCROLLING", "0"}, {"VL_HIDE_CARET", "1"}}},
                                 [](const ScreenDump& dump) {
                                     return screentest::showsTheExtensionTable(dump) && tableScroller(dump);
                                 }));
    const auto* bar = tableScroller(dump());
    ASSERT_NE(bar, nullptr) << "the table shows no scroll bar";
    EXPECT_EQ((*bar)["look"], "wide");
    ASSERT_TRUE(bar->contains("knob"));
    const auto barFrame = ScreenDump::frame(*bar);
    const auto knob = ScreenDump::frame(*bar, "knob");
    EXPECT_LE(knob.minY(), barFrame.minY() + 2) << "at rest the knob is at the top";
    EXPECT_LE(ScreenDump::frame(dump().at(ScreenDump::outlet("valueTableView")), "visibleFrame").maxX(),
              barFrame.minX())
        << "the bar covers the rows";

    const auto windowFrame = ScreenDump::frame(dump().windowAt("window"));
    const auto onScreen = display().capture(windowFrame);
    screentest::writeScreenPicture(display(), windowFrame, folder + "/screen.png");
    // The knob darker than the trough around it.
    const auto knobPixel = luminance(pixelAt(onScreen, windowFrame, knob.center()));
    const auto troughPixel = luminance(pixelAt(onScreen, windowFrame, {knob.center().x, knob.maxY() + 20}));
    EXPECT_LT(knobPixel + 0.15, troughPixel) << "no knob on the bar; see " << folder;

    // The snapshot shows the bar where the screen does, in the same colours.
    const auto snapshot = graphics::decodeImageFile(png);
    ASSERT_EQ(snapshot.width, onScreen.width);
    ASSERT_EQ(snapshot.height, onScreen.height);
    for (const auto& point : {knob.center(), graphics::Point{knob.center().x, knob.maxY() + 20}}) {
        const auto* expected = pixelAt(snapshot, windowFrame, point);
        const auto* shown = pixelAt(onScreen, windowFrame, point);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(expected[channel], shown[channel], 8) << "at " << point.x << "," << point.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, AlwaysShownScrollBars,
                         ::testing::Values(screentest::WindowManagement::none),
                         screentest::windowManagementName);

} // namespace
