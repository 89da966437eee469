// The extension's window follows its size as a person drags it, through the X server, from the least
// size its window manager is told of to a large one: the preview and the map share the left column, the
// table takes the rest and its only column and cells its width, every control stays inside and every
// title whole; the first row in sight stays there. It opens at the size it had when it last closed,
// titled with the photo's name, and fits a laptop's screen, at twice the scale too.
#include "screen/harness/Desktop.h"
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenJourney.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/WindowLayout.h"
#include "screen/harness/XDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using screentest::ScreenDump;
using screentest::ScreenProgram;
using screentest::showsTheExtensionTable;

std::string extensionFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/extension-layout/" + name;
}

// The frame of the view of the outlet or identifier in the dump.
graphics::Rect frameOf(const ScreenDump& dump, const std::string& name) {
    const auto* view = dump.find(ScreenDump::outlet(name));
    if (!view) view = dump.find(ScreenDump::identifier(name));
    return view ? ScreenDump::frame(*view) : graphics::Rect{};
}

std::string faultsOf(const json& window) {
    std::string listed;
    for (const auto& fault : screentest::layoutFaults(window))
        listed += "\n  " + fault;
    return listed;
}

// The extension's own arrangement, beyond what every window keeps: the preview above the map in the
// left column, the table right of both, its cells as wide as the table shows.
void checkArrangement(const ScreenDump& dump, const std::string& size) {
    SCOPED_TRACE(size);
    const auto preview = frameOf(dump, "imageView");
    const auto map = frameOf(dump, "mapContainerView");
    const auto table = frameOf(dump, "scrollTableView");
    EXPECT_LE(preview.maxY(), map.minY()) << "the preview reaches into the map";
    EXPECT_LE(std::max(preview.maxX(), map.maxX()), table.minX()) << "the left column reaches into the table";
    const auto* tagTable = dump.find(ScreenDump::outlet("valueTableView"));
    ASSERT_TRUE(tagTable);
    const double shown = ScreenDump::frame(*tagTable, "visibleFrame").width() > 0
                             ? ScreenDump::frame(*tagTable, "visibleFrame").width()
                             : ScreenDump::frame(*tagTable).width();
    int cells = 0;
    for (const auto* cell : dump.findAll(ScreenDump::ofClass("ContentValueTableCellView"))) {
        ++cells;
        // The column takes the table's width but the spacing between cells.
        EXPECT_NEAR(ScreenDump::frame(*cell).width(), shown - 3, 1);
    }
    EXPECT_GT(cells, 0) << "no value row shows";
}

class ExtensionLayoutOnEveryDesktop : public ::testing::TestWithParam<screentest::WindowManagement> {};

} // namespace

TEST_P(ExtensionLayoutOnEveryDesktop, followsItsWindowFromItsLeastSizeToALargeOneAndReopensAtItsSize) {
    const std::string folder = extensionFolder(screentest::nameOf(GetParam()));
    const std::string photo = screentest::samplePhoto(folder);
    // Both runs keep their settings here, as a person's do.
    const std::string settings = folder + "/settings";
    std::filesystem::remove_all(settings);
    screentest::Desktop desktop({GetParam(), screentest::SessionBusUse::none, 1920, 1200});
    screentest::XDisplay display(desktop.display());
    auto placed = [&](const ScreenDump& dump) {
        return showsTheExtensionTable(dump) && screentest::placesWindowsAsDumped(display, dump);
    };
    std::optional<ScreenDump> dump;
    {
        ScreenProgram program(desktop, folder + "/first",
                              {{photo}, {{"VL_HIDE_CARET", "1"}, {"XDG_CONFIG_HOME", settings}}});
        dump = program.waitForDump(placed, screentest::startLimitSeconds);
        ASSERT_TRUE(dump) << program.log();
        auto frame = ScreenDump::frame(dump->windowAt("window"));
        const auto facts = display.windowFactsAt(frame.center());
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->netName, "photo.jpg — Velloran for Photos");
        // The bar keeps the extension's name.
        const auto* name = dump->find(ScreenDump::identifier("extensionName"));
        ASSERT_TRUE(name);
        EXPECT_EQ((*name)["text"], "Velloran for Photos");
        // With the window manager's frame, on a laptop's 1366 x 768 screen.
        EXPECT_LE(facts->framedSize.width, 1366);
        EXPECT_LE(facts->framedSize.height, 768);
        ASSERT_TRUE(facts->minSize);
        EXPECT_EQ(*facts->minSize, (graphics::Size{880, 544})) << "the extension's least size and the bar";
        EXPECT_EQ(faultsOf(dump->windowAt("window")), "") << "at its own size";
        checkArrangement(*dump, "its own size");
        screentest::writeScreenPicture(display, frame, folder + "/own.png");

        // Scrolled down a little: the row at the top stays there through the resizes.
        display.scroll(frameOf(*dump, "scrollTableView").center(), -6);
        auto scrolled = program.waitForNewerDump(*dump, [&](const ScreenDump& later) {
            const auto* table = later.find(ScreenDump::outlet("valueTableView"));
            return table && (*table)["rows"][0]["row"] > 0 && placed(later);
        });
        ASSERT_TRUE(scrolled) << "the wheel did not scroll the table\n" << program.log();
        dump = std::move(scrolled);
        const auto firstRow = dump->at(ScreenDump::outlet("valueTableView"))["rows"][0]["row"];

        for (const auto& size : {*facts->minSize, graphics::Size{1600, 1000}, graphics::Size{1200, 800}}) {
            const std::string label =
                std::to_string(int(size.width)) + "x" + std::to_string(int(size.height));
            ASSERT_TRUE(display.resizeWindowAt(frame.center(), int(size.width), int(size.height)));
            auto resized = program.waitForNewerDump(*dump, [&](const ScreenDump& later) {
                const auto* window = later.window("window");
                return window && ScreenDump::frame(*window).size == size && placed(later);
            });
            ASSERT_TRUE(resized) << "the window did not take the size " << label << "\n" << program.log();
            dump = std::move(resized);
            frame = ScreenDump::frame(dump->windowAt("window"));
            EXPECT_EQ(faultsOf(dump->windowAt("window")), "") << "at " << label;
            checkArrangement(*dump, label);
            EXPECT_EQ(dump->at(ScreenDump::outlet("valueTableView"))["rows"][0]["row"], firstRow)
                << "at " << label;
            screentest::writeScreenPicture(display, frame, folder + "/" + label + ".png");
        }
        // The help alert is a window of its own that the task bar names by its message.
        display.click(frameOf(*dump, "helpButton").center());
        auto helped = program.waitForNewerDump(*dump, [&](const ScreenDump& later) {
            return later.window("sheet") && screentest::placesWindowsAsDumped(display, later);
        });
        ASSERT_TRUE(helped) << "the help alert did not open\n" << program.log();
        const auto alertFacts = display.windowFactsAt(ScreenDump::frame(helped->windowAt("sheet")).center());
        ASSERT_TRUE(alertFacts);
        EXPECT_EQ(alertFacts->netName, "How to edit metadata");
        const auto* ok = helped->find(ScreenDump::ofClass("Button").in("sheet").titled("OK"));
        ASSERT_TRUE(ok);
        display.click(ScreenDump::clickPoint(*ok));
        auto closed = program.waitForNewerDump(
            *helped, [&](const ScreenDump& later) { return !later.window("sheet") && placed(later); });
        ASSERT_TRUE(closed) << "the help alert did not close\n" << program.log();
        dump = std::move(closed);

        const auto engines = program.children();
        const auto* done = dump->find(ScreenDump::identifier("done"));
        ASSERT_TRUE(done);
        display.click(ScreenDump::clickPoint(*done));
        EXPECT_TRUE(screentest::endsWell(program, "after Done", screentest::Ending::statusZero, engines));
    }
    // Opened again, the window has the size it was given.
    ScreenProgram again(desktop, folder + "/second",
                        {{photo}, {{"VL_HIDE_CARET", "1"}, {"XDG_CONFIG_HOME", settings}}});
    auto reopened = again.waitForDump(placed, screentest::startLimitSeconds);
    ASSERT_TRUE(reopened) << again.log();
    EXPECT_EQ(ScreenDump::frame(reopened->windowAt("window")).size, (graphics::Size{1200, 800}));
}

INSTANTIATE_TEST_SUITE_P(Screens, ExtensionLayoutOnEveryDesktop, screentest::everyWindowManagement(),
                         screentest::windowManagementName);

TEST(ExtensionLayoutOnScreen, atTwiceTheScaleItFitsALaptopsScreenAndLaysOutWhole) {
    // At GDK_SCALE=2 on the pixels of a 1366 x 768 laptop screen at twice its density, under a window
    // manager: the framed window fits, the least size is twice the points, and the layout holds.
    const std::string folder = extensionFolder("scale-2");
    const std::string photo = screentest::samplePhoto(folder);
    screentest::Desktop desktop(
        {screentest::WindowManagement::openbox, screentest::SessionBusUse::none, 2732, 1536});
    screentest::XDisplay display(desktop.display());
    ScreenProgram program(desktop, folder + "/run", {{photo}, {{"VL_HIDE_CARET", "1"}, {"GDK_SCALE", "2"}}});
    auto dump = program.waitForDump(showsTheExtensionTable, screentest::startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    screentest::waitUntilStill(program);
    auto frame = ScreenDump::frame(dump->windowAt("window"));
    // The dump's points are two pixels each on this screen.
    const graphics::Point centre{frame.midX() * 2, frame.midY() * 2};
    const auto facts = display.windowFactsAt(centre);
    ASSERT_TRUE(facts);
    EXPECT_LE(facts->framedSize.width, 2732);
    EXPECT_LE(facts->framedSize.height, 1536);
    ASSERT_TRUE(facts->minSize);
    EXPECT_EQ(*facts->minSize, (graphics::Size{1760, 1088}));
    EXPECT_EQ(faultsOf(dump->windowAt("window")), "") << "at its own size";
    screentest::writeScreenPicture(
        display, {frame.minX() * 2, frame.minY() * 2, frame.width() * 2, frame.height() * 2},
        folder + "/own.png");
    ASSERT_TRUE(display.resizeWindowAt(centre, int(facts->minSize->width), int(facts->minSize->height)));
    auto resized = program.waitForNewerDump(*dump, [](const ScreenDump& later) {
        const auto* window = later.window("window");
        return window && ScreenDump::frame(*window).size == graphics::Size{880, 544};
    });
    ASSERT_TRUE(resized) << "the window did not take its least size\n" << program.log();
    EXPECT_EQ(faultsOf(resized->windowAt("window")), "") << "at its least size";
    checkArrangement(*resized, "its least size");
    frame = ScreenDump::frame(resized->windowAt("window"));
    screentest::waitUntilStill(program);
    screentest::writeScreenPicture(
        display, {frame.minX() * 2, frame.minY() * 2, frame.width() * 2, frame.height() * 2},
        folder + "/least.png");
}
