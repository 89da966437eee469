// Copy and paste between a text field of the program and other programs, through the X clipboard, as
// a person does with Ctrl-C and Ctrl-V.
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/ShownText.h"
#include "screen/harness/XClip.h"
#include "screen/harness/XDisplay.h"
#include "screen/harness/XServer.h"

#include <gtest/gtest.h>

#include <filesystem>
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

} // namespace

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

    display.click(ScreenDump::clickPoint(*dump->find(ScreenDump::outlet("manageButton"))));
    auto sheet = program.waitForNewerDump(*dump, [](const ScreenDump& later) {
        return later.find(ScreenDump::outlet("tagsSearchField").in("sheet")) != nullptr;
    });
    ASSERT_TRUE(sheet) << program.log();
    display.click(ScreenDump::clickPoint(*sheet->find(ScreenDump::outlet("tagsSearchField").in("sheet"))));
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
