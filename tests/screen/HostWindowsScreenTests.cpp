// Sheets opened by name (--window) on a real X server, used with the keyboard and the mouse as a person
// uses them: each hangs from a window of the host's, hands back what was chosen as one JSON line on the
// program's output, and the program ends with its engine once its last window has closed.
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/ShownText.h"
#include "screen/harness/XDisplay.h"
#include "screen/harness/XServer.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using screentest::fileBytes;
using screentest::firstRowText;
using screentest::samplePhotos;
using screentest::ScreenDump;
using screentest::ScreenProgram;
using screentest::startLimitSeconds;
using screentest::writeScreenPicture;

std::string hostFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/host/" + name;
}

} // namespace

TEST(HostWindowsOnScreen, aPickedTagGoesOutAsAJSONLineAndTheProgramEndsWithItsSheet) {
    // The person types in the picker's search, clicks the tag's name in the list and presses OK: the tag
    // is printed, the sheet and its window go, and the program ends with its engine.
    const std::string folder = hostFolder("picker");
    const auto photos = samplePhotos(folder, {"photo.jpg"});
    screentest::XServer server;
    ScreenProgram program(server, folder + "/run",
                          {{"--window", "TagNamePickerWindow", photos[0]}, {{"VL_HIDE_CARET", "1"}}});
    auto dump = program.waitForDump(
        [](const ScreenDump& later) {
            const auto* list = later.find(ScreenDump::outlet("tableView").in("sheet"));
            return later.window("window") && list && ScreenDump::rowCount(*list) > 3;
        },
        startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    const auto engines = program.children();
    EXPECT_FALSE(engines.empty()) << "the metadata engine was not running";
    screentest::XDisplay display(server.display());
    writeScreenPicture(display, ScreenDump::frame(*dump->window("window")),
                       folder + "/picker-over-window.png");

    display.click(ScreenDump::clickPoint(*dump->find(ScreenDump::outlet("searchField").in("sheet"))));
    display.type("Camera Model Name");
    auto found = program.waitForNewerDump(*dump, [](const ScreenDump& later) {
        const auto* list = later.find(ScreenDump::outlet("tableView").in("sheet"));
        return list && firstRowText(*list).text == "Camera Model Name";
    });
    ASSERT_TRUE(found) << "the search did not find the tag\n" << program.log();
    const auto name = firstRowText(*found->find(ScreenDump::outlet("tableView").in("sheet"))).frame;
    display.click({name.midX(), name.midY()});
    auto picked = program.waitForNewerDump(*found, [](const ScreenDump& later) {
        const auto* ok = later.find(ScreenDump::outlet("applyButton").in("sheet"));
        return ok && (*ok)["enabled"] == true;
    });
    ASSERT_TRUE(picked) << "a click on the tag's name picked nothing\n" << program.log();
    display.click(ScreenDump::clickPoint(*picked->find(ScreenDump::outlet("applyButton").in("sheet"))));

    EXPECT_TRUE(screentest::endsWell(program, "with its sheet", screentest::Ending::statusZero, engines));
    const auto lines = screentest::printedJSON(program.log());
    ASSERT_EQ(lines.size(), 1u) << program.log();
    EXPECT_EQ(lines[0], nlohmann::json::parse(
                            R"({"interface":"TagNamePickerWindow","response":1,"result":"EXIF:Model"})"));
}

TEST(HostWindowsOnScreen, theSortSheetOverTheFileListReordersItsGridAndClosingTheListEndsTheProgram) {
    // Over the host's file list, the person chooses the descending order from the sort sheet's pop-up and
    // presses OK: the sort is printed and the grid shows the files last name first. Closing the list
    // ends the program; the photos are as they were.
    const std::string folder = hostFolder("sort");
    const auto photos = samplePhotos(folder, {"b.jpg", "c.jpg", "a.jpg"});
    const std::string original = fileBytes(photos[0]);
    screentest::XServer server;
    ScreenProgram program(
        server, folder + "/run",
        {{"--window", "FileSortOptionsWindow", photos[0], photos[1], photos[2]}, {{"VL_HIDE_CARET", "1"}}});
    auto dump = program.waitForDump(
        [](const ScreenDump& later) {
            return later.find(ScreenDump::outlet("sortOrderPopUpButton").in("sheet")) &&
                   screentest::fileGridNames(later).size() == 3;
        },
        startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    EXPECT_EQ(screentest::fileGridNames(*dump), (std::vector<std::string>{"b.jpg", "c.jpg", "a.jpg"}));
    const auto engines = program.children();
    screentest::XDisplay display(server.display());
    writeScreenPicture(display, ScreenDump::frame(*dump->window("window")), folder + "/sort-over-list.png");

    display.click(
        ScreenDump::clickPoint(*dump->find(ScreenDump::outlet("sortOrderPopUpButton").in("sheet"))));
    auto open = program.waitForNewerDump(*dump, [](const ScreenDump& later) {
        const auto* item = later.menuItem("Descending");
        return item && ScreenDump::frame(*item).width() > 0;
    });
    ASSERT_TRUE(open) << "the order pop-up did not open\n" << program.log();
    display.click(ScreenDump::clickPoint(*open->menuItem("Descending")));
    auto chosen =
        program.waitForNewerDump(*open, [](const ScreenDump& later) { return later.menus().empty(); });
    ASSERT_TRUE(chosen) << program.log();
    display.click(ScreenDump::clickPoint(*chosen->find(ScreenDump::outlet("applyButton").in("sheet"))));
    auto sorted = program.waitForNewerDump(*chosen, [](const ScreenDump& later) {
        return !later.window("sheet") &&
               screentest::fileGridNames(later) == std::vector<std::string>{"c.jpg", "b.jpg", "a.jpg"};
    });
    ASSERT_TRUE(sorted) << "the grid does not show the files in the chosen order\n" << program.log();
    // The thumbnails come in the background; the picture waits until the screen is still.
    for (int round = 0; round < 20 && program.dumpWrittenWithin(1); ++round) {
    }
    writeScreenPicture(display, ScreenDump::frame(*sorted->window("window")), folder + "/sorted-list.png");
    const auto lines = screentest::printedJSON(program.log());
    ASSERT_EQ(lines.size(), 1u) << program.log();
    EXPECT_EQ(lines[0]["interface"], "FileSortOptionsWindow");
    EXPECT_EQ(lines[0]["response"], 1);
    EXPECT_EQ(lines[0]["result"]["order"], nlohmann::json::parse(R"({"descending":{}})"));

    const auto list = ScreenDump::frame(*sorted->window("window"));
    ASSERT_TRUE(display.closeWindowAt({list.midX(), list.midY()}));
    EXPECT_TRUE(
        screentest::endsWell(program, "with its last window", screentest::Ending::statusZero, engines));
    for (const auto& photo : photos)
        EXPECT_TRUE(fileBytes(photo) == original) << photo << " was written";
}
