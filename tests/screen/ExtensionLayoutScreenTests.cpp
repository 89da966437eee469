// The extension's window follows its size as a person drags it, through the X server, from the least
// size its window manager is told of to a large one: the preview and the map share the left column, the
// table takes the rest and its only column and cells its width, every control stays inside and every
// title whole; the first row in sight stays there. It opens at the size it had when it last closed,
// titled with the photo's name, and fits a laptop's screen, at twice the scale too and from a size kept
// on a larger screen. Tiled below its least size, it gives its table the width first: every row shows its
// value, and the controls without room go into a pull-down. Each is checked in the dump and on the screen's
// pixels where the dump says it is.
#include "screen/harness/Desktop.h"
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenJourney.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/WindowLayout.h"
#include "screen/harness/XDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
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

// A rectangle of the dump's points in the screen's pixels.
graphics::Rect inPixels(const graphics::Rect& rect, double scale) {
    return {rect.minX() * scale, rect.minY() * scale, rect.width() * scale, rect.height() * scale};
}

// Room enough for a value such as a date and time: what a row shows once its label has its share.
constexpr double leastValueWidth = 120;

// Every row in sight shows its value inside the window at a width a value reads in, and the screen shows
// it drawn there.
void checkEveryRowShowsItsValue(screentest::XDisplay& display, const ScreenDump& dump, double scale,
                                const std::string& label) {
    SCOPED_TRACE(label);
    const auto window = ScreenDump::frame(dump.windowAt("window"));
    const auto table = frameOf(dump, "scrollTableView");
    int rows = 0;
    for (const auto* value : dump.findAll(ScreenDump::ofClass("ContentValueView").in("window"))) {
        const auto frame = ScreenDump::frame(*value);
        // A row the table has scrolled partly out of sight shows the rest of it when scrolled.
        if (frame.minY() < table.minY() || frame.maxY() > table.maxY()) continue;
        ++rows;
        EXPECT_GE(frame.width(), leastValueWidth) << "a value is squeezed at y " << frame.minY();
        EXPECT_TRUE(frame.minX() >= window.minX() && frame.maxX() <= window.maxX())
            << "a value leaves the window at y " << frame.minY();
        EXPECT_TRUE(screentest::showsInk(display, inPixels(frame.insetBy(2, 2), scale)))
            << "the screen shows no value where the dump has one at y " << frame.minY();
    }
    EXPECT_GE(rows, 5) << "too few rows show";
}

// The controls of the row below the extension's bar, in their order.
const std::vector<std::string> rowControls{"jump",           "select",       "filter",  "manage",
                                           "copyCoordinate", "copyLocation", "actions", "help"};

// Each control of the row shows whole inside the window, drawn, or is an item of the overflow pull-down,
// which then shows; returns how many went into it.
std::size_t checkRowWholeOrInItsOverflow(screentest::XDisplay& display, const ScreenDump& dump, double scale,
                                         const std::string& label) {
    SCOPED_TRACE(label);
    const auto window = ScreenDump::frame(dump.windowAt("window"));
    std::size_t hidden = 0;
    for (const auto& name : rowControls) {
        const auto* control = dump.find(ScreenDump::identifier(name).in("window"));
        if (!control) {
            ++hidden;
            continue;
        }
        const auto frame = ScreenDump::frame(*control);
        EXPECT_TRUE(frame.minX() >= window.minX() && frame.maxX() <= window.maxX()) << name << " is cut";
        EXPECT_TRUE(screentest::showsInk(display, inPixels(frame, scale))) << name << " is not drawn";
    }
    const auto* overflow = dump.find(ScreenDump::identifier("overflow").in("window"));
    EXPECT_EQ(overflow != nullptr, hidden > 0) << "the overflow pull-down shows only for controls it holds";
    return hidden;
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

TEST(ExtensionLayoutOnScreen, atTwiceTheScaleALaptopsScreenShowsItWholeFromARememberedSizeLargerThanIt) {
    // At GDK_SCALE=2 on a 1920 x 1200 screen (960 x 600 points) under metacity, with a size remembered
    // from a larger screen, taller than this one: the window opens inside the screen with its frame,
    // Done in sight; its least size fits with the title bar and lays out whole, every row showing its
    // value; Done ends it, and the size kept is the one it was given here.
    const std::string folder = extensionFolder("scale-2");
    const std::string photo = screentest::samplePhoto(folder);
    const std::string settings = folder + "/settings";
    std::filesystem::remove_all(settings);
    std::filesystem::create_directories(settings + "/velloran");
    std::ofstream(settings + "/velloran/host.json") << R"({"EditingFrameSize": [880, 1157]})";
    const graphics::Rect screen{0, 0, 1920, 1200};
    screentest::Desktop desktop({screentest::WindowManagement::metacity, screentest::SessionBusUse::none,
                                 int(screen.width()), int(screen.height())});
    screentest::XDisplay display(desktop.display());
    ScreenProgram program(
        desktop, folder + "/run",
        {{photo}, {{"VL_HIDE_CARET", "1"}, {"GDK_SCALE", "2"}, {"XDG_CONFIG_HOME", settings}}});
    // The dump's points are two pixels each on this screen.
    auto facts = [&](const ScreenDump& dump) {
        return display.windowFactsAt(inPixels(ScreenDump::frame(dump.windowAt("window")), 2).center());
    };
    auto inside = [&](const ScreenDump& dump) {
        if (!showsTheExtensionTable(dump) || !screentest::placesWindowsAsDumped(display, dump, 2))
            return false;
        const auto shown = facts(dump);
        return shown && screen.contains(shown->framed);
    };
    auto dump = program.waitForDump(inside, screentest::startLimitSeconds);
    ASSERT_TRUE(dump) << "the window does not show whole inside the screen\n" << program.log();
    screentest::waitUntilStill(program);
    dump = program.waitForDump(inside);
    ASSERT_TRUE(dump);
    auto frame = ScreenDump::frame(dump->windowAt("window"));
    const auto opened = facts(*dump);
    ASSERT_TRUE(opened && opened->minSize);
    EXPECT_EQ(*opened->minSize, (graphics::Size{1760, 1088})) << "the least size and the bar, in pixels";
    EXPECT_LE(opened->minSize->height + opened->framed.height() - frame.height() * 2, screen.height())
        << "the least size does not fit the screen with the title bar";
    EXPECT_EQ(faultsOf(dump->windowAt("window")), "") << "at its own size";
    checkEveryRowShowsItsValue(display, *dump, 2, "its own size");
    checkRowWholeOrInItsOverflow(display, *dump, 2, "its own size");
    screentest::writeScreenPicture(display, opened->framed, folder + "/own.png");

    ASSERT_TRUE(display.resizeWindowAt(inPixels(frame, 2).center(), int(opened->minSize->width),
                                       int(opened->minSize->height)));
    auto resized = program.waitForNewerDump(*dump, [&](const ScreenDump& later) {
        const auto* window = later.window("window");
        return window && ScreenDump::frame(*window).size == graphics::Size{880, 544} && inside(later);
    });
    ASSERT_TRUE(resized) << "the window did not take its least size inside the screen\n" << program.log();
    screentest::waitUntilStill(program);
    resized = program.waitForDump(inside);
    ASSERT_TRUE(resized);
    EXPECT_EQ(faultsOf(resized->windowAt("window")), "") << "at its least size";
    checkArrangement(*resized, "its least size");
    checkEveryRowShowsItsValue(display, *resized, 2, "its least size");
    checkRowWholeOrInItsOverflow(display, *resized, 2, "its least size");
    frame = ScreenDump::frame(resized->windowAt("window"));
    screentest::writeScreenPicture(display, inPixels(frame, 2), folder + "/least.png");

    // Done, in sight, ends it.
    const auto done = inPixels(ScreenDump::frame(resized->at(ScreenDump::identifier("done"))), 2);
    EXPECT_TRUE(screen.contains(done)) << "Done is off the screen";
    const auto engines = program.children();
    display.click(done.center());
    EXPECT_TRUE(screentest::endsWell(program, "after Done", screentest::Ending::statusZero, engines));
    std::ifstream kept(settings + "/velloran/host.json");
    const auto remembered = json::parse(kept, nullptr, false);
    EXPECT_EQ(remembered.value("EditingFrameSize", json()), json::array({880.0, 544.0}));
}

TEST(ExtensionLayoutOnScreen,
     tiledThreeSideBySideEachShowsEveryValueAndItsControlsAndKeepsTheSizeAPersonGave) {
    // Under a tiling window manager, three photos side by side on a 1920 x 1080 screen: each window gets
    // a third of it, below its least size. The table has the width first: every row shows its value; the
    // controls that have no room are items of the overflow pull-down, through which they work; Done ends
    // each. The size kept for the next window is the one the person gave, not the tile's.
    const std::string folder = extensionFolder("tiled");
    const auto photos = screentest::samplePhotos(folder, {"a.jpg", "b.jpg", "c.jpg"});
    const std::string settings = folder + "/settings";
    std::filesystem::remove_all(settings);
    std::filesystem::create_directories(settings + "/velloran");
    std::ofstream(settings + "/velloran/host.json") << R"({"EditingFrameSize": [1000, 700]})";
    screentest::Desktop desktop(
        {screentest::WindowManagement::i3, screentest::SessionBusUse::none, 1920, 1080});
    screentest::XDisplay display(desktop.display());
    std::vector<std::unique_ptr<ScreenProgram>> programs;
    for (std::size_t index = 0; index < photos.size(); ++index)
        programs.push_back(std::make_unique<ScreenProgram>(
            desktop, folder + "/run-" + std::to_string(index),
            ScreenProgram::Options{{photos[index]},
                                   {{"VL_HIDE_CARET", "1"}, {"XDG_CONFIG_HOME", settings}}}));
    auto tiled = [&](const ScreenDump& dump) {
        const auto* window = dump.window("window");
        return window && ScreenDump::frame(*window).width() < 700 && showsTheExtensionTable(dump) &&
               screentest::placesWindowsAsDumped(display, dump);
    };
    std::vector<ScreenDump> dumps;
    for (auto& program : programs) {
        auto dump = program->waitForDump(tiled, screentest::startLimitSeconds);
        ASSERT_TRUE(dump) << "the window did not take its tile\n" << program->log();
        dumps.push_back(std::move(*dump));
    }
    for (std::size_t index = 0; index < programs.size(); ++index) {
        screentest::waitUntilStill(*programs[index]);
        auto dump = programs[index]->waitForDump(tiled);
        ASSERT_TRUE(dump);
        dumps[index] = std::move(*dump);
        const auto& window = dumps[index].windowAt("window");
        const std::string label =
            photos[index] + " at " + std::to_string(int(ScreenDump::frame(window).width()));
        EXPECT_LT(ScreenDump::frame(window).width(), 880) << "the tile is not below the least size";
        EXPECT_EQ(faultsOf(window), "") << label;
        checkEveryRowShowsItsValue(display, dumps[index], 1, label);
        EXPECT_GT(checkRowWholeOrInItsOverflow(display, dumps[index], 1, label), 0u) << label;
        screentest::writeScreenPicture(display, ScreenDump::frame(window),
                                       folder + "/tile-" + std::to_string(index) + ".png");
    }

    // The help, out of sight, is an item of the overflow pull-down, and works from there.
    auto& program = *programs[0];
    display.click(ScreenDump::clickPoint(dumps[0].at(ScreenDump::identifier("overflow"))));
    auto open = program.waitForNewerDump(dumps[0], [](const ScreenDump& later) {
        const auto* item = later.menuItem("Help");
        return item && item->value("enabled", false) && ScreenDump::frame(*item).width() > 0;
    });
    ASSERT_TRUE(open) << "the overflow pull-down holds no Help\n" << program.log();
    display.click(ScreenDump::clickPoint(open->menuItemAt("Help")));
    auto helped = program.waitForNewerDump(*open, [&](const ScreenDump& later) {
        return later.window("sheet") && screentest::placesWindowsAsDumped(display, later);
    });
    ASSERT_TRUE(helped) << "the help did not open from the overflow\n" << program.log();
    ASSERT_TRUE(screentest::clickAndWait(program, display, *helped,
                                         ScreenDump::ofClass("Button").in("sheet").titled("OK"),
                                         [](const ScreenDump& later) { return !later.window("sheet"); }))
        << "the help did not close\n"
        << program.log();

    for (std::size_t index = 0; index < programs.size(); ++index) {
        // The others take the room of a window that ended.
        auto latest = programs[index]->waitForDump([&](const ScreenDump& dump) {
            return dump.find(ScreenDump::identifier("done")) &&
                   screentest::placesWindowsAsDumped(display, dump);
        });
        ASSERT_TRUE(latest);
        const auto engines = programs[index]->children();
        display.click(ScreenDump::clickPoint(latest->at(ScreenDump::identifier("done"))));
        EXPECT_TRUE(
            screentest::endsWell(*programs[index], "after Done", screentest::Ending::statusZero, engines))
            << photos[index];
    }
    std::ifstream kept(settings + "/velloran/host.json");
    const auto remembered = json::parse(kept, nullptr, false);
    EXPECT_EQ(remembered.value("EditingFrameSize", json()), json::array({1000.0, 700.0}))
        << "the tile's size was kept as the person's";
}
