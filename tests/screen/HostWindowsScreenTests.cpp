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
    writeScreenPicture(display, ScreenDump::frame(dump->windowAt("window")),
                       folder + "/picker-over-window.png");

    display.click(ScreenDump::clickPoint(dump->at(ScreenDump::outlet("searchField").in("sheet"))));
    display.type("Camera Model Name");
    auto found = program.waitForNewerDump(*dump, [](const ScreenDump& later) {
        const auto* list = later.find(ScreenDump::outlet("tableView").in("sheet"));
        return list && firstRowText(*list).text == "Camera Model Name";
    });
    ASSERT_TRUE(found) << "the search did not find the tag\n" << program.log();
    const auto name = firstRowText(found->at(ScreenDump::outlet("tableView").in("sheet"))).frame;
    display.click({name.midX(), name.midY()});
    auto picked = program.waitForNewerDump(*found, [](const ScreenDump& later) {
        const auto* ok = later.find(ScreenDump::outlet("applyButton").in("sheet"));
        return ok && (*ok)["enabled"] == true;
    });
    ASSERT_TRUE(picked) << "a click on the tag's name picked nothing\n" << program.log();
    display.click(ScreenDump::clickPoint(picked->at(ScreenDump::outlet("applyButton").in("sheet"))));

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
    writeScreenPicture(display, ScreenDump::frame(dump->windowAt("window")), folder + "/sort-over-list.png");

    display.click(ScreenDump::clickPoint(dump->at(ScreenDump::outlet("sortOrderPopUpButton").in("sheet"))));
    auto open = program.waitForNewerDump(*dump, [](const ScreenDump& later) {
        const auto* item = later.menuItem("Descending");
        return item && ScreenDump::frame(*item).width() > 0;
    });
    ASSERT_TRUE(open) << "the order pop-up did not open\n" << program.log();
    display.click(ScreenDump::clickPoint(open->menuItemAt("Descending")));
    auto chosen =
        program.waitForNewerDump(*open, [](const ScreenDump& later) { return later.menus().empty(); });
    ASSERT_TRUE(chosen) << program.log();
    display.click(ScreenDump::clickPoint(chosen->at(ScreenDump::outlet("applyButton").in("sheet"))));
    auto sorted = program.waitForNewerDump(*chosen, [](const ScreenDump& later) {
        return !later.window("sheet") &&
               screentest::fileGridNames(later) == std::vector<std::string>{"c.jpg", "b.jpg", "a.jpg"};
    });
    ASSERT_TRUE(sorted) << "the grid does not show the files in the chosen order\n" << program.log();
    // The thumbnails come in the background; the picture waits until the screen is still.
    for (int round = 0; round < 20 && program.dumpWrittenWithin(1); ++round) {
    }
    writeScreenPicture(display, ScreenDump::frame(sorted->windowAt("window")), folder + "/sorted-list.png");
    const auto lines = screentest::printedJSON(program.log());
    ASSERT_EQ(lines.size(), 1u) << program.log();
    EXPECT_EQ(lines[0]["interface"], "FileSortOptionsWindow");
    EXPECT_EQ(lines[0]["response"], 1);
    EXPECT_EQ(lines[0]["result"]["order"], nlohmann::json::parse(R"({"descending":{}})"));

    const auto list = ScreenDump::frame(sorted->windowAt("window"));
    ASSERT_TRUE(display.closeWindowAt({list.midX(), list.midY()}));
    EXPECT_TRUE(
        screentest::endsWell(program, "with its last window", screentest::Ending::statusZero, engines));
    for (const auto& photo : photos)
        EXPECT_TRUE(fileBytes(photo) == original) << photo << " was written";
}

TEST(HostWindowsOnScreen, aClickOnTheCheckCircleOfAPickersRowPicksThatRow) {
    // The person clicks the round check circle at the start of the second row, not its name: that row
    // is picked and OK hands it back.
    const std::string folder = hostFolder("circle");
    const auto photos = samplePhotos(folder, {"photo.jpg"});
    screentest::XServer server;
    ScreenProgram program(server, folder + "/run",
                          {{"--window", "TagNamePickerWindow", photos[0]}, {{"VL_HIDE_CARET", "1"}}});
    const auto list = ScreenDump::outlet("tableView").in("sheet");
    auto dump = program.waitForDump(
        [&](const ScreenDump& later) {
            const auto* table = later.find(list);
            return later.window("window") && table && ScreenDump::rowCount(*table) > 3;
        },
        startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    const auto& row = dump->at(list)["rows"][1];
    const auto rowFrame = ScreenDump::frame(row);
    const nlohmann::json* circle = nullptr;
    for (const auto* button : dump->findAll(ScreenDump::ofClass("Button").in("sheet"))) {
        const auto frame = ScreenDump::frame(*button);
        if (frame.width() > 0 && rowFrame.contains(frame.center()) && frame.maxX() < rowFrame.minX() + 60)
            circle = button;
    }
    ASSERT_TRUE(circle) << "no check circle at the start of the second row\n" << dump->json().dump();
    screentest::XDisplay display(server.display());
    display.click(ScreenDump::clickPoint(*circle));
    auto picked = program.waitForNewerDump(*dump, [&](const ScreenDump& later) {
        const auto* table = later.find(list);
        const auto* ok = later.find(ScreenDump::outlet("applyButton").in("sheet"));
        return table && (*table)["rows"].size() > 1 && (*table)["rows"][1].value("selected", false) &&
               screentest::isEnabled(ok);
    });
    ASSERT_TRUE(picked) << "a click on the circle picked nothing\n" << program.log();
    writeScreenPicture(display, ScreenDump::frame(picked->windowAt("sheet")), folder + "/circle-picked.png");
    const auto engines = program.children();
    display.click(ScreenDump::clickPoint(picked->at(ScreenDump::outlet("applyButton").in("sheet"))));
    EXPECT_TRUE(screentest::endsWell(program, "with its sheet", screentest::Ending::statusZero, engines));
    const auto lines = screentest::printedJSON(program.log());
    ASSERT_EQ(lines.size(), 1u) << program.log();
    EXPECT_EQ(lines[0]["response"], 1);
    EXPECT_TRUE(lines[0]["result"].is_string()) << lines[0].dump();
}
