// Drags with the mouse: rows moved inside a list of the program, and files dropped on it from another
// program, as a person drags them.
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/XDisplay.h"
#include "screen/harness/XServer.h"

#include <graphics/ImageCodec.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using screentest::ScreenDump;
using screentest::ScreenProgram;

constexpr double dragStartLimitSeconds = 120;

std::string dragFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/drag/" + name;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The texts of a cell-based list's visible rows, top to bottom.
std::vector<std::string> rowTexts(const nlohmann::json& table) {
    std::vector<std::string> texts;
    for (const auto& row : table.value("rows", nlohmann::json::array())) {
        const auto cells = row.value("texts", nlohmann::json::array());
        texts.push_back(cells.empty() ? std::string() : cells[0].get<std::string>());
    }
    return texts;
}

} // namespace

TEST(RowDragOnScreen, aRowDraggedWithTheMouseMovesInTheTagSetAndTheSetIsSavedSo) {
    // In the tag set sheet the person presses on the tag set's third row, carries it up over the top of
    // the second and lets go: it moves there, the sheet's list shows the new order, and the tag set as
    // stored holds it. The photo is not touched.
    const std::string folder = dragFolder("rows");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string photo = folder + "/photo.jpg";
    std::filesystem::copy_file(VL_SOURCE_DIR "/VelloranForPhotos/resources/Sample.jpg", photo);
    const std::string photoBefore = fileBytes(photo);

    screentest::XServer server;
    ScreenProgram program(server, folder + "/run", {{photo}, {{"VL_HIDE_CARET", "1"}}});
    auto dump = program.waitForDump(
        [](const ScreenDump& dump) {
            const auto* table = dump.find(ScreenDump::outlet("valueTableView").in("window"));
            return table && ScreenDump::rowCount(*table) > 3;
        },
        dragStartLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    screentest::XDisplay display(server.display());

    display.click(ScreenDump::clickPoint(*dump->find(ScreenDump::outlet("manageButton"))));
    auto sheet = program.waitForNewerDump(*dump, [](const ScreenDump& later) {
        const auto* table = later.find(ScreenDump::outlet("displayedEntriesTableView").in("sheet"));
        return table && ScreenDump::rowCount(*table) > 3;
    });
    ASSERT_TRUE(sheet) << program.log();
    const auto& list = *sheet->find(ScreenDump::outlet("displayedEntriesTableView").in("sheet"));
    const auto before = rowTexts(list);
    ASSERT_GE(before.size(), 3u);
    const auto& rows = list["rows"];
    const auto from = ScreenDump::frame(rows[2]);
    const auto onto = ScreenDump::frame(rows[1]);
    // Over the top edge of the second row: a drop above it.
    const graphics::Point start{from.midX(), from.midY()};
    const graphics::Point end{onto.midX(), onto.minY() + onto.height() * 0.1};
    display.moveTo(start);
    display.press(1);
    display.moveInSteps(start, end, 12);
    // What the person sees before letting go: the line where the row will land.
    if (auto dragging = program.waitForNewerDump(*sheet, [](const ScreenDump& later) {
            return later.find(ScreenDump::ofClass("TableDropGapView").in("sheet")) != nullptr;
        })) {
        const auto gap = ScreenDump::frame(*dragging->find(ScreenDump::ofClass("TableDropGapView")));
        EXPECT_NEAR(gap.midY(), onto.minY(), 2) << "the drop line is not at the top of the second row";
        graphics::writeImageData(
            folder + "/dragging.png",
            graphics::encodePNG(display.capture(ScreenDump::frame(*dragging->window("sheet")))));
    } else {
        ADD_FAILURE() << "no drop line showed while dragging";
    }
    display.release(1);

    auto expected = before;
    std::swap(expected[1], expected[2]);
    auto moved = program.waitForNewerDump(*sheet, [&](const ScreenDump& later) {
        const auto* table = later.find(ScreenDump::outlet("displayedEntriesTableView").in("sheet"));
        return table && rowTexts(*table) == expected;
    });
    ASSERT_TRUE(moved) << "the list did not show the row moved\n" << program.log();
    graphics::writeImageData(folder + "/moved.png", graphics::encodePNG(display.capture(
                                                        ScreenDump::frame(*moved->window("sheet")))));

    // The stored tag set lists the moved tag before the one it was dropped above.
    const auto stored =
        nlohmann::json::parse(fileBytes(folder + "/run/data/velloran/TagSets/images.json"), nullptr, false);
    ASSERT_TRUE(stored.is_object() && stored.contains("entries")) << stored.dump();
    std::vector<std::string> names;
    for (const auto& entry : stored["entries"])
        if (entry.contains("tagName")) names.push_back(entry["tagName"].value("_0", std::string()));
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "EXIF:Model");
    EXPECT_EQ(names[1], "EXIF:Make");
    EXPECT_EQ(fileBytes(photo), photoBefore) << "the photo was written";
}
