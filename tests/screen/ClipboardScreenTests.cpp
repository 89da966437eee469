// Copy and paste between a text field of the program and other programs, through the X clipboard, as
// a person does with Ctrl-C and Ctrl-V.
#include "screen/harness/Command.h"
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/ShownText.h"
#include "screen/harness/XClip.h"
#include "screen/harness/XClipboardManager.h"
#include "screen/harness/XDisplay.h"
#include "screen/harness/XServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

using screentest::fileBytes;
using screentest::ScreenDump;
using screentest::ScreenProgram;

std::string clipboardFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/clipboard/" + name;
}

// The text of the tag set sheet's search field as it shows, the field editor's while it is edited.
std::string searchText(const ScreenDump& dump) {
    return screentest::shownText(dump, ScreenDump::outlet("tagsSearchField").in("sheet"));
}

// The search's list shows rows, each of them a tag whose name holds the text.
bool listShowsOnly(const ScreenDump& dump, const std::string& text) {
    const auto* table = dump.find(ScreenDump::outlet("availableTagsTableView").in("sheet"));
    if (!table || ScreenDump::rowCount(*table) == 0) return false;
    for (const auto& row : (*table)["rows"])
        for (const auto& cell : row.value("texts", nlohmann::json::array()))
            if (cell.get<std::string>().find(text) == std::string::npos) return false;
    return true;
}

const nlohmann::json* valueTable(const ScreenDump& dump) {
    return dump.find(ScreenDump::outlet("valueTableView").in("window"));
}

bool rowIsSelected(const ScreenDump& dump, long row) {
    if (const auto* table = valueTable(dump))
        for (const auto& shown : table->value("rows", nlohmann::json::array()))
            if (shown.value("row", -1L) == row) return shown.value("selected", false);
    return false;
}

// Chooses the item from the viewer's actions pop-up, once it shows enabled; the dump after it has closed.
std::optional<ScreenDump> chooseAction(ScreenProgram& program, screentest::XDisplay& display,
                                       const ScreenDump& before, const std::string& title) {
    display.click(ScreenDump::clickPoint(before.at(ScreenDump::outlet("actionsPopUpButton"))));
    auto open = program.waitForNewerDump(before, [&](const ScreenDump& later) {
        const auto* item = later.menuItem(title);
        return item && item->value("enabled", false) && ScreenDump::frame(*item).width() > 0;
    });
    if (!open) return std::nullopt;
    display.click(ScreenDump::clickPoint(open->menuItemAt(title)));
    return program.waitForNewerDump(*open, [](const ScreenDump& later) { return later.menus().empty(); });
}

// What another program pastes once the program's copy has landed: a copy that runs as a task lands a
// turn or more after its menu closed, each turn ending in a dump.
std::optional<std::string> pasteOnceItIs(ScreenProgram& program, screentest::XClip& clipboard,
                                         ScreenDump dump, const std::string& expected) {
    std::optional<std::string> pasted;
    for (int turn = 0; turn < 10; ++turn) {
        pasted = clipboard.paste();
        if (pasted == expected) break;
        auto later = program.waitForNewerDump(
            dump, [](const ScreenDump&) { return true; }, 10);
        if (!later) break;
        dump = *later;
    }
    return pasted;
}

} // namespace

TEST(ClipboardOnScreen, theViewersCopiesReachOtherProgramsAndStayPasteableOnceItHasEnded) {
    // The person selects the photo's make and chooses Copy Value, then Copy Selected Tags, from the
    // viewer's actions: another program pastes the value, then the tag's line. After Done, with the
    // program gone, the desktop's clipboard manager still pastes the last copy.
    const std::string folder = clipboardFolder("viewer-copies");
    const std::string photo = screentest::samplePhoto(folder);
    const std::string make =
        screentest::exiftoolJSON({"-n", "-Make", photo}).value("Make", std::string("(no make)"));

    screentest::XServer server;
    screentest::XClipboardManager manager(server);
    ScreenProgram program(server, folder + "/run", {{photo}, {{"VL_HIDE_CARET", "1"}}});
    auto dump = program.waitForDump(
        [](const ScreenDump& later) {
            const auto* table = valueTable(later);
            return table && ScreenDump::rowCount(*table) > 3;
        },
        screentest::startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    screentest::XDisplay display(server.display());
    screentest::XClip clipboard(server, folder + "/xclip");

    // Row 0 is the EXIF section's header, row 1 the sample's make.
    const auto row = ScreenDump::frame((*valueTable(*dump))["rows"][1]);
    display.click({row.minX() + 40, row.minY() + 24});
    auto selected =
        program.waitForNewerDump(*dump, [](const ScreenDump& later) { return rowIsSelected(later, 1); });
    ASSERT_TRUE(selected) << "the make's row was not selected\n" << program.log();

    struct Copy {
        const char* action;
        std::string pasted;
    };
    const Copy copies[] = {{"Copy Value", make}, {"Copy Selected Tags", "EXIF:Make\t" + make + "\n"}};
    for (const auto& copy : copies) {
        SCOPED_TRACE(copy.action);
        auto copied = chooseAction(program, display, *selected, copy.action);
        ASSERT_TRUE(copied) << program.log();
        EXPECT_EQ(pasteOnceItIs(program, clipboard, *copied, copy.pasted), copy.pasted);
        selected = copied;
    }
    EXPECT_EQ(manager.saves(), 0) << "the clipboard was handed over before the program ended";

    display.click(ScreenDump::clickPoint(selected->at(ScreenDump::identifier("done").in("window"))));
    EXPECT_TRUE(screentest::endsWell(program, "with Done", screentest::Ending::clean));
    EXPECT_EQ(manager.saves(), 1);
    EXPECT_EQ(manager.savedText(), copies[1].pasted) << "the manager kept something else";
    EXPECT_EQ(clipboard.paste(), copies[1].pasted) << "the copy went with the program";
    EXPECT_NE(program.log().find("pasteboard:\n" + copies[1].pasted), std::string::npos) << program.log();
}

TEST(ClipboardOnScreen, aFieldsCopyReachesOtherProgramsAndTheirCopiesPasteIntoIt) {
    // The person types in the tag set sheet's search field, selects it and copies it with Ctrl-C:
    // another program pastes that text. Then another program copies two lines; Ctrl-V in the field
    // pastes them, as one line, and the list narrows to them. The photo is not touched.
    const std::string folder = clipboardFolder("text");
    const std::string photo = screentest::samplePhoto(folder);
    const std::string photoBefore = fileBytes(photo);

    screentest::XServer server;
    ScreenProgram program(server, folder + "/run", {{photo}, {{"VL_HIDE_CARET", "1"}}});
    auto dump = program.waitForDump(screentest::showsTheExtensionTable, screentest::startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    screentest::XDisplay display(server.display());
    screentest::XClip clipboard(server, folder + "/xclip");

    display.click(ScreenDump::clickPoint(dump->at(ScreenDump::outlet("manageButton"))));
    auto sheet = program.waitForNewerDump(*dump, [](const ScreenDump& later) {
        return later.find(ScreenDump::outlet("tagsSearchField").in("sheet")) != nullptr;
    });
    ASSERT_TRUE(sheet) << program.log();
    display.click(ScreenDump::clickPoint(sheet->at(ScreenDump::outlet("tagsSearchField").in("sheet"))));
    display.type("Model Name");
    auto typed = program.waitForNewerDump(
        *sheet, [](const ScreenDump& later) { return searchText(later) == "Model Name"; });
    ASSERT_TRUE(typed) << program.log();

    display.key("a", {"Control_L"});
    display.key("c", {"Control_L"});
    ASSERT_TRUE(program.waitForNewerDump(*typed, [](const ScreenDump&) { return true; }));
    EXPECT_EQ(clipboard.paste(), "Model Name") << "the copy did not reach the X clipboard";
    EXPECT_EQ(clipboard.paste("text/plain;charset=utf-8"), "Model Name");
    const auto offered = clipboard.paste("TARGETS").value_or("");
    for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8"})
        EXPECT_NE(offered.find(target), std::string::npos) << target << " is not offered: " << offered;

    // Another program's copy, pasted over the selected search.
    ASSERT_TRUE(clipboard.copy("Exposure\nTime"));
    display.key("a", {"Control_L"});
    display.key("v", {"Control_L"});
    auto pasted = program.waitForNewerDump(*typed, [](const ScreenDump& later) {
        return searchText(later) == "Exposure Time" && listShowsOnly(later, "Exposure Time");
    });
    EXPECT_TRUE(pasted) << "the field shows \""
                        << searchText(*program.waitForDump([](auto&) { return true; }))
                        << "\" after the paste\n"
                        << program.log();
    if (pasted) {
        const auto* sheetWindow = pasted->window("sheet");
        ASSERT_TRUE(sheetWindow);
        screentest::writeScreenPicture(display, ScreenDump::frame(*sheetWindow), folder + "/pasted.png");
    }
    // The clipboard stays the other program's: a paste does not take it over.
    EXPECT_EQ(clipboard.paste(), "Exposure\nTime");
    const auto targets = clipboard.paste("TARGETS").value_or("");
    EXPECT_EQ(targets.find("text/plain"), std::string::npos)
        << "the paste took the clipboard over: " << targets;

    EXPECT_EQ(fileBytes(photo), photoBefore) << "the photo was written";
}
