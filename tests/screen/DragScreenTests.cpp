// Drags with the mouse: rows moved inside a list of the program, and files dropped on it from another
// program, as a person drags them.
#include "screen/harness/DragSource.h"
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/ShownText.h"
#include "screen/harness/XDisplay.h"
#include "screen/harness/XServer.h"

#include <graphics/Bitmap.h>
#include <graphics/ImageCodec.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using screentest::cellTexts;
using screentest::fileBytes;
using screentest::ScreenDump;
using screentest::ScreenProgram;
using screentest::startLimitSeconds;
using screentest::writeScreenPicture;

std::string dragFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/drag/" + name;
}

} // namespace

TEST(RowDragOnScreen, aRowDraggedWithTheMouseMovesInTheTagSetAndTheSetIsSavedSo) {
    // In the tag set sheet the person presses on the tag set's third row, carries it up over the top of
    // the second and lets go: it moves there, the sheet's list shows the new order, and the tag set as
    // stored holds it. The photo is not touched.
    const std::string folder = dragFolder("rows");
    std::filesystem::remove_all(folder);
    const std::string photo = screentest::samplePhoto(folder);
    const std::string photoBefore = fileBytes(photo);

    screentest::XServer server;
    ScreenProgram program(server, folder + "/run", {{photo}, {{"VL_HIDE_CARET", "1"}}});
    auto dump = program.waitForDump(screentest::showsTheExtensionTable, startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    screentest::XDisplay display(server.display());

    display.click(ScreenDump::clickPoint(dump->at(ScreenDump::outlet("manageButton"))));
    auto sheet = program.waitForNewerDump(*dump, [](const ScreenDump& later) {
        const auto* table = later.find(ScreenDump::outlet("displayedEntriesTableView").in("sheet"));
        return table && ScreenDump::rowCount(*table) > 3;
    });
    ASSERT_TRUE(sheet) << program.log();
    const auto& list = sheet->at(ScreenDump::outlet("displayedEntriesTableView").in("sheet"));
    const auto before = cellTexts(&list);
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
        const auto gap = ScreenDump::frame(dragging->at(ScreenDump::ofClass("TableDropGapView")));
        EXPECT_NEAR(gap.midY(), onto.minY(), 2) << "the drop line is not at the top of the second row";
        writeScreenPicture(display, ScreenDump::frame(dragging->windowAt("sheet")), folder + "/dragging.png");
    } else {
        ADD_FAILURE() << "no drop line showed while dragging";
    }
    display.release(1);

    auto expected = before;
    std::swap(expected[1], expected[2]);
    auto moved = program.waitForNewerDump(*sheet, [&](const ScreenDump& later) {
        const auto* table = later.find(ScreenDump::outlet("displayedEntriesTableView").in("sheet"));
        return table && cellTexts(table) == expected;
    });
    ASSERT_TRUE(moved) << "the list did not show the row moved\n" << program.log();
    writeScreenPicture(display, ScreenDump::frame(moved->windowAt("sheet")), folder + "/moved.png");

    // The stored tag set lists the moved tag before the one it was dropped above.
    const std::string store = folder + "/run/data/velloran/TagSets/images.json";
    const auto names = screentest::storedTagNames(store);
    ASSERT_GE(names.size(), 2u) << fileBytes(store);
    EXPECT_EQ(names[0], "EXIF:Model");
    EXPECT_EQ(names[1], "EXIF:Make");
    EXPECT_EQ(fileBytes(photo), photoBefore) << "the photo was written";
}

namespace {

// The image the editor's view shows, in points; none while it shows none.
std::optional<graphics::Size> shownImage(const ScreenDump& dump) {
    const auto* view = dump.find(ScreenDump::outlet("imageView"));
    if (!view || !view->contains("image")) return std::nullopt;
    const auto& size = (*view)["image"];
    return graphics::Size{size[0].get<double>(), size[1].get<double>()};
}

} // namespace

TEST(FileDropOnScreen, anImageDraggedFromAnotherProgramReplacesTheEditorsImageAndAnUnreadableFileIsRefused) {
    // The person drags a picture from the file manager onto the image editor's drop area and lets go:
    // the editor shows it. Then a file that only looks like a picture: it is refused, the picture stays.
    // Nothing is written to the photo.
    const std::string folder = dragFolder("files");
    std::filesystem::remove_all(folder);
    const std::string photo = screentest::samplePhoto(folder);
    const std::string photoBefore = fileBytes(photo);
    graphics::Bitmap picture(64, 48);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            auto* pixel = picture.pixel(x, y);
            pixel[0] = static_cast<std::uint8_t>(x * 4);
            pixel[1] = 120;
            pixel[2] = static_cast<std::uint8_t>(y * 5);
            pixel[3] = 255;
        }
    const std::string readable = folder + "/harbour.png";
    graphics::writeImageData(readable, graphics::encodePNG(picture));
    const std::string unreadable = folder + "/not a picture.png";
    std::ofstream(unreadable) << "a text that calls itself a picture\n";

    screentest::XServer server;
    ScreenProgram program(server, folder + "/run",
                          {{"--window", "ImageB64EditionView", "--tag", "File:EmbeddedJPG", photo}, {}});
    auto dump = program.waitForDump(
        [](const ScreenDump& dump) { return dump.find(ScreenDump::outlet("dropFilesView")) != nullptr; },
        startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    screentest::XDisplay display(server.display());
    const auto window = ScreenDump::frame(dump->windowAt("window"));
    const auto target = ScreenDump::clickPoint(dump->at(ScreenDump::outlet("dropFilesView")));

    // A drag as a hand makes it: press on the file, pull it past the drag threshold, carry it over the
    // drop area and let go once the area has said it takes it.
    auto dropFile = [&](const std::string& file, const char* what) -> bool {
        screentest::DragSource source(server, {window.maxX() + 80, window.minY() + 40}, {file});
        auto shown = source.waitUntilShown();
        if (!shown) {
            ADD_FAILURE() << "the file manager did not show";
            return false;
        }
        const graphics::Point start{shown->midX(), shown->midY()};
        const graphics::Point pulled{start.x - 30, start.y + 10};
        display.moveTo(start);
        display.press(1);
        display.moveInSteps(start, pulled, 6);
        if (!source.waitForLine("begin")) {
            display.release(1);
            ADD_FAILURE() << "no drag began from " << what;
            return false;
        }
        display.moveInSteps(pulled, target, 20);
        // The file manager tells where the file is one place at a time, each after the answer for the
        // one before: the pointer may have come to rest before the last place went out. A hand is never
        // quite still; this one stirs by a point until the area answers.
        std::optional<std::string> answer;
        for (int stir = 0; stir < 120 && !(answer = source.waitForLine("action copy", 0.25)); ++stir)
            display.moveTo({target.x + (stir % 2 == 0 ? 1 : 0), target.y});
        display.release(1);
        EXPECT_TRUE(answer) << "the drop area did not offer to take " << what << "\n" << program.log();
        EXPECT_TRUE(source.waitForLine("end")) << "the drag of " << what << " did not end";
        return answer.has_value();
    };

    ASSERT_FALSE(shownImage(*dump)) << "the editor shows an image before anything was dropped";
    ASSERT_TRUE(dropFile(readable, "the picture"));
    auto replaced = program.waitForNewerDump(*dump, [](const ScreenDump& later) {
        return shownImage(later) == graphics::Size{64, 48};
    });
    ASSERT_TRUE(replaced) << "the dropped picture did not show\n" << program.log();
    writeScreenPicture(display, window, folder + "/dropped.png");

    dropFile(unreadable, "the file that is no picture");
    // Its end reached the program before the drag's end reached the file manager: any dump from now on
    // shows what the drop left.
    auto after = program.waitForNewerDump(
        *replaced, [](const ScreenDump&) { return true; }, 10);
    const auto& last = after ? *after : *program.waitForDump([](const ScreenDump&) { return true; });
    EXPECT_EQ(shownImage(last), (graphics::Size{64, 48})) << "the unreadable file replaced the picture";
    EXPECT_EQ(last.windows().size(), dump->windows().size())
        << "a refused drop of an unreadable file asks nothing";
    writeScreenPicture(display, window, folder + "/refused.png");

    EXPECT_EQ(fileBytes(photo), photoBefore) << "the photo was written";
}
