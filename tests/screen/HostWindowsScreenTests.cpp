// Sheets opened by name (--window) on a real X server, used with the keyboard and the mouse as a person
// uses them: each hangs from a window of the host's, hands back what was chosen as one JSON line on the
// program's output, and the program ends with its engine once its last window has closed.
#include "screen/harness/ProcessWait.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/XDisplay.h"
#include "screen/harness/XServer.h"

#include <graphics/ImageCodec.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using screentest::ScreenDump;
using screentest::ScreenProgram;

// Long enough for the sanitised program to start and read its files on a busy machine.
constexpr double startLimitSeconds = 120;

std::string hostFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/host/" + name;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies of the bundled sample under the names, in the folder.
std::vector<std::string> samplePhotos(const std::string& folder, const std::vector<std::string>& names) {
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    for (const auto& name : names) {
        paths.push_back(folder + "/" + name);
        std::filesystem::copy_file(VL_SOURCE_DIR "/VelloranForPhotos/resources/Sample.jpg", paths.back(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return paths;
}

// The lines of the program's output that are JSON objects: what its sheets handed back.
std::vector<nlohmann::json> jsonLines(const std::string& log) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] != '{') continue;
        auto parsed = nlohmann::json::parse(line, nullptr, false);
        if (!parsed.is_discarded()) lines.push_back(std::move(parsed));
    }
    return lines;
}

void collectTexts(const nlohmann::json& view, std::vector<std::pair<graphics::Rect, std::string>>& texts) {
    if (auto text = view.find("text");
        text != view.end() && text->is_string() && !text->get<std::string>().empty())
        texts.emplace_back(ScreenDump::frame(view), *text);
    if (auto subviews = view.find("subviews"); subviews != view.end())
        for (const auto& subview : *subviews)
            collectTexts(subview, texts);
}

// The names the file grid shows, in reading order: rows from the top, each from the left.
std::vector<std::string> gridNames(const ScreenDump& dump) {
    const auto* grid = dump.find(ScreenDump::identifier("files").in("window"));
    if (!grid) return {};
    std::vector<std::pair<graphics::Rect, std::string>> texts;
    collectTexts(*grid, texts);
    std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) {
        return std::tuple(a.first.minY(), a.first.minX()) < std::tuple(b.first.minY(), b.first.minX());
    });
    std::vector<std::string> names;
    for (const auto& [frame, text] : texts)
        names.push_back(text);
    return names;
}

// The name the list shows in its first visible row, and its frame: where a person reads and clicks it.
std::pair<std::string, graphics::Rect> firstRowName(const nlohmann::json& list) {
    const auto rows = list.value("rows", nlohmann::json::array());
    if (rows.empty()) return {};
    const auto row = ScreenDump::frame(rows[0]);
    std::vector<std::pair<graphics::Rect, std::string>> texts;
    collectTexts(list, texts);
    for (const auto& [frame, text] : texts)
        if (row.contains({frame.midX(), frame.midY()})) return {text, frame};
    return {};
}

void writeScreenPicture(screentest::XDisplay& display, const graphics::Rect& rect, const std::string& path) {
    graphics::writeImageData(path, graphics::encodePNG(display.capture(rect)));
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
        return list && firstRowName(*list).first == "Camera Model Name";
    });
    ASSERT_TRUE(found) << "the search did not find the tag\n" << program.log();
    const auto name = firstRowName(*found->find(ScreenDump::outlet("tableView").in("sheet"))).second;
    display.click({name.midX(), name.midY()});
    auto picked = program.waitForNewerDump(*found, [](const ScreenDump& later) {
        const auto* ok = later.find(ScreenDump::outlet("applyButton").in("sheet"));
        return ok && (*ok)["enabled"] == true;
    });
    ASSERT_TRUE(picked) << "a click on the tag's name picked nothing\n" << program.log();
    display.click(ScreenDump::clickPoint(*picked->find(ScreenDump::outlet("applyButton").in("sheet"))));

    const auto status = program.waitForExit(60);
    ASSERT_TRUE(status) << "the program did not end with its sheet\n" << program.log();
    EXPECT_EQ(*status, 0) << program.log();
    const auto lines = jsonLines(program.log());
    ASSERT_EQ(lines.size(), 1u) << program.log();
    EXPECT_EQ(lines[0], nlohmann::json::parse(
                            R"({"interface":"TagNamePickerWindow","response":1,"result":"EXIF:Model"})"));
    for (pid_t engine : engines)
        EXPECT_TRUE(screentest::waitForExit(engine, 30)) << "engine process " << engine << " was left behind";
}

TEST(HostWindowsOnScreen, theSortSheetOverTheFileListReordersItsGridAndClosingTheListEndsTheProgram) {
    // Over the host's file list, the person chooses the descending order from the sort sheet's pop-up and
    // presses OK: the sort is printed and the grid shows the files last name first. Closing the list
    // ends the program; the photos are as they were.
    const std::string folder = hostFolder("sort");
    const auto photos = samplePhotos(folder, {"b.jpg", "c.jpg", "a.jpg"});
    const std::string original = contents(photos[0]);
    screentest::XServer server;
    ScreenProgram program(
        server, folder + "/run",
        {{"--window", "FileSortOptionsWindow", photos[0], photos[1], photos[2]}, {{"VL_HIDE_CARET", "1"}}});
    auto dump = program.waitForDump(
        [](const ScreenDump& later) {
            return later.find(ScreenDump::outlet("sortOrderPopUpButton").in("sheet")) &&
                   gridNames(later).size() == 3;
        },
        startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    EXPECT_EQ(gridNames(*dump), (std::vector<std::string>{"b.jpg", "c.jpg", "a.jpg"}));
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
               gridNames(later) == std::vector<std::string>{"c.jpg", "b.jpg", "a.jpg"};
    });
    ASSERT_TRUE(sorted) << "the grid does not show the files in the chosen order\n" << program.log();
    // The thumbnails come in the background; the picture waits until the screen is still.
    for (int round = 0; round < 20 && program.dumpWrittenWithin(1); ++round) {
    }
    writeScreenPicture(display, ScreenDump::frame(*sorted->window("window")), folder + "/sorted-list.png");
    const auto lines = jsonLines(program.log());
    ASSERT_EQ(lines.size(), 1u) << program.log();
    EXPECT_EQ(lines[0]["interface"], "FileSortOptionsWindow");
    EXPECT_EQ(lines[0]["response"], 1);
    EXPECT_EQ(lines[0]["result"]["order"], nlohmann::json::parse(R"({"descending":{}})"));

    const auto list = ScreenDump::frame(*sorted->window("window"));
    ASSERT_TRUE(display.closeWindowAt({list.midX(), list.midY()}));
    const auto status = program.waitForExit(60);
    ASSERT_TRUE(status) << "the program did not end with its last window\n" << program.log();
    EXPECT_EQ(*status, 0) << program.log();
    for (pid_t engine : engines)
        EXPECT_TRUE(screentest::waitForExit(engine, 30)) << "engine process " << engine << " was left behind";
    for (const auto& photo : photos)
        EXPECT_TRUE(contents(photo) == original) << photo << " was written";
}
