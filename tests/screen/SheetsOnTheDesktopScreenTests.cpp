// Sheets and alerts under the desktop's window manager, as a person meets them: closed with the frame's
// close button they answer as Escape does and leave their window working; opened from each of the host's
// windows they hang from their parent, where the X server shows the parent once the window manager has
// placed it, not at the screen's corner. A task's many errors hang from the window it was started from, in
// an alert whose text scrolls and whose OK stays inside the screen.
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenJourney.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/XDisplay.h"

#include <graphics/Bitmap.h>
#include <graphics/ImageCodec.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using screentest::ScreenDump;

std::string sheetsFolder(const std::string& name, screentest::WindowManagement management) {
    return VL_TEST_TMP "/screen/sheets/" + name + "-" + screentest::nameOf(management);
}

// A view below the node that shows the text, depth first; null when none does.
const nlohmann::json* viewShowingTextIn(const nlohmann::json& node, const std::string& text) {
    if (node.value("text", std::string()).find(text) != std::string::npos ||
        node.value("title", std::string()) == text)
        return &node;
    if (auto subviews = node.find("subviews"); subviews != node.end())
        for (const auto& subview : *subviews)
            if (const auto* found = viewShowingTextIn(subview, text)) return found;
    return nullptr;
}

// The sheet of the dump that shows the text; null when none does.
const nlohmann::json* sheetShowing(const ScreenDump& dump, const std::string& text) {
    for (const auto& window : dump.windows()) {
        if (window.value("kind", std::string()) != "sheet") continue;
        for (const auto& view : window["views"])
            if (viewShowingTextIn(view, text)) return &window;
    }
    return nullptr;
}

// Where the sheet hangs against its parent: how far its content's middle is from the parent's, across,
// and how far below the parent's title area (its toolbar, if any) its content starts, which is the
// sheet's own frame's title bar under a window manager.
struct Hanging {
    double across{1e9};
    double below{1e9};
};

Hanging hangingOf(const ScreenDump& dump, const nlohmann::json& sheet) {
    const auto index = sheet.value("sheetParent", -1L);
    if (index < 0 || index >= static_cast<long>(dump.windows().size())) return {};
    const auto& parentWindow = dump.windows()[static_cast<std::size_t>(index)];
    const auto parent = ScreenDump::frame(parentWindow);
    const auto frame = ScreenDump::frame(sheet);
    // Under the parent's title area, where it has one (its toolbar).
    double title = 0;
    for (const auto& view : parentWindow["views"])
        if (view.value("class", std::string()) == "TitlebarView") title = ScreenDump::frame(view).height();
    return {std::abs(frame.midX() - parent.midX()), frame.minY() - parent.minY() - title};
}

// The sheet hangs from the parent's top, centred: its content at most a title bar below.
::testing::AssertionResult hangsFromItsParent(const ScreenDump& dump, const nlohmann::json& sheet) {
    const auto hanging = hangingOf(dump, sheet);
    if (hanging.across <= 2 && hanging.below >= 0 && hanging.below <= 40)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the sheet is " << hanging.across << " points off its parent's middle and " << hanging.below
           << " below its top\n"
           << dump.json().dump(1).substr(0, 2000);
}

class SheetsOnTheDesktop : public screentest::ScreenJourney {};

} // namespace

TEST_P(SheetsOnTheDesktop, theFramesCloseButtonCancelsTheFilterSheetAndAnswersTheHelpAlert) {
    // Regression: after the frame's × of the tag filter sheet or of the help alert, nothing of the
    // extension reacted any more. Closed so, the sheet cancels and the alert answers with its only
    // button; each time the Filter button then opens the sheet again. Both hang from the window.
    const std::string folder = sheetsFolder("close", GetParam());
    const std::string photo = screentest::samplePhoto(folder);
    ASSERT_NO_FATAL_FAILURE(
        open(folder + "/run", {{photo}, {{"VL_HIDE_CARET", "1"}}}, screentest::showsTheExtensionTable));
    const auto window = ScreenDump::frame(dump().windowAt("window"));
    for (const char* opener : {"filter", "help"}) {
        SCOPED_TRACE(opener);
        ASSERT_TRUE(click(ScreenDump::identifier(opener).in("window")));
        ASSERT_TRUE(waitFor([](const ScreenDump& later) { return later.window("sheet") != nullptr; },
                            std::string("no sheet came from ") + opener));
        EXPECT_TRUE(hangsFromItsParent(dump(), dump().windowAt("sheet")));
        screentest::writeScreenPicture(display(), window, folder + "/" + opener + "-sheet.png");
        const auto sheet = ScreenDump::frame(dump().windowAt("sheet"));
        ASSERT_TRUE(display().closeWindowAt(sheet.center()));
        ASSERT_TRUE(waitFor([](const ScreenDump& later) { return later.window("sheet") == nullptr; },
                            "the closed sheet stayed"));
        EXPECT_TRUE(waitFor(
            [](const ScreenDump& later) {
                const auto* window = later.window("window");
                return window && window->value("key", false);
            },
            "the window did not become key again"));
        // The window works again: its Filter button opens its sheet.
        ASSERT_TRUE(click(ScreenDump::identifier("filter").in("window")));
        ASSERT_TRUE(waitFor([](const ScreenDump& later) { return later.window("sheet") != nullptr; },
                            "the window took no click after its sheet closed"));
        display().key("Escape");
        ASSERT_TRUE(waitFor([](const ScreenDump& later) { return later.window("sheet") == nullptr; },
                            "Escape did not cancel the filter sheet"));
    }
    ASSERT_TRUE(click(ScreenDump::identifier("cancel").in("window")));
    EXPECT_TRUE(screentest::endsWell(program(), "with Cancel", screentest::Ending::clean));
}

INSTANTIATE_TEST_SUITE_P(Screens, SheetsOnTheDesktop, screentest::everyWindowManagement(),
                         screentest::windowManagementName);

namespace {

class SheetsUnderAWindowManager : public screentest::ScreenJourney {};

// A one-pixel GIF, which cannot hold EXIF: an edit of its EXIF ends with an error.
void writeGIF(const std::string& path) {
    std::ofstream(path, std::ios::binary)
        << std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                       "\x21\xf9\x04\x01\x00\x00\x00\x00\x2c\x00\x00\x00\x00\x01\x00"
                       "\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                       43);
}

} // namespace

TEST_P(SheetsUnderAWindowManager, everyHostWindowsSheetHangsFromItsParentWhereTheDesktopPlacedIt) {
    // Regression: with a window manager these sheets opened at the screen's top-left, placed from where
    // their parent was before the window manager had placed it.
    const std::string folder = sheetsFolder("placement", GetParam());
    const auto photos = screentest::samplePhotos(folder + "/photos", {"a.jpg", "b.jpg"});
    std::filesystem::create_directories(folder + "/library");
    graphics::Bitmap bitmap(12, 8);
    bitmap.fill(0x3070a0ffu);
    graphics::writeImageData(folder + "/library/photo.jpg", graphics::encodeJPEG(bitmap));
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // What the sheet to look at shows.
        const char* shows;
    } cases[] = {
        {"the Photos picker", {"--window", "OpenPhotosWindow", "--library", folder + "/library"}, "Cancel"},
        {"the file sort", {"--window", "FileSortOptionsWindow", photos[0], photos[1]}, "Cancel"},
        {"the file filter", {"--window", "FileFilterOptionsWindow", photos[0], photos[1]}, "Cancel"},
        {"the tag name picker", {"--window", "TagNamePickerWindow", photos[0]}, "Cancel"},
        {"the keyword sheet", {"--window", "KeywordEditItemWindow"}, "Cancel"},
        {"the edit-values sheet",
         {"--window", "EditorEditValuesWindow", photos[0], "--tag", "EXIF:Artist"},
         "Cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(
            open(folder + "/" + c.arguments[1], {c.arguments, {{"VL_HIDE_CARET", "1"}}},
                 [&](const ScreenDump& dump) { return sheetShowing(dump, c.shows) != nullptr; }));
        EXPECT_TRUE(hangsFromItsParent(dump(), *sheetShowing(dump(), c.shows)));
    }

    // Moved by the window manager, the parent takes its sheet along.
    {
        const auto* sheet = sheetShowing(dump(), "Cancel");
        const auto parent = ScreenDump::frame(dump().windows()[sheet->value("sheetParent", 0UL)]);
        ASSERT_TRUE(display().moveWindowAt({parent.minX() + 10, parent.maxY() - 10}, 90, 60));
        ASSERT_TRUE(waitFor(
            [&](const ScreenDump& later) {
                const auto* moved = sheetShowing(later, "Cancel");
                if (!moved) return false;
                const auto now = ScreenDump::frame(later.windows()[moved->value("sheetParent", 0UL)]);
                return now.minX() >= parent.minX() + 60 && now.minY() >= parent.minY() + 40 &&
                       hangsFromItsParent(later, *moved);
            },
            "the sheet stayed behind its moved parent"));
    }

    // A sheet over a sheet hangs from that sheet, below its title: the tag pair sheet's name picker.
    ASSERT_NO_FATAL_FAILURE(open(folder + "/TagValueSyncWindow",
                                 {{"--window", "TagValueSyncWindow", photos[0]}, {{"VL_HIDE_CARET", "1"}}},
                                 [](const ScreenDump& dump) {
                                     return dump.find(ScreenDump::identifier("chooseSource").in("sheet"));
                                 }));
    ASSERT_TRUE(click(ScreenDump::identifier("chooseSource").in("sheet")));
    const auto sheetOnASheet = [](const ScreenDump& dump) -> const nlohmann::json* {
        for (const auto& window : dump.windows()) {
            const auto index = window.value("sheetParent", -1L);
            if (window.value("kind", std::string()) == "sheet" && index >= 0 &&
                index < static_cast<long>(dump.windows().size()) &&
                dump.windows()[static_cast<std::size_t>(index)].value("kind", std::string()) == "sheet")
                return &window;
        }
        return nullptr;
    };
    ASSERT_TRUE(waitFor([&](const ScreenDump& later) { return sheetOnASheet(later) != nullptr; },
                        "the name picker did not open over the pair sheet"));
    EXPECT_TRUE(hangsFromItsParent(dump(), *sheetOnASheet(dump())));
    screentest::writeScreenPicture(display(), ScreenDump::frame(dump().windowAt("window")),
                                   folder + "/sheet-on-a-sheet.png");

    // An edit of many files that all fail ends in an alert hung from the window it was started from. It
    // says how many errors there are and lists every one in a text that scrolls past a bounded height;
    // its OK stays inside the screen, drawn where the dump has it, and a click on it ends the alert.
    std::vector<std::string> arguments{"--window", "EditorEditValuesWindow", photos[1]};
    constexpr int failing = 500;
    for (int index = 0; index < failing; ++index) {
        const std::string gif = folder + "/gifs/" + std::to_string(index) + ".gif";
        std::filesystem::create_directories(folder + "/gifs");
        writeGIF(gif);
        arguments.push_back(gif);
    }
    arguments.insert(arguments.end(), {"--tag", "EXIF:Artist"});
    ASSERT_NO_FATAL_FAILURE(
        open(folder + "/task-errors", {arguments, {{"VL_HIDE_CARET", "1"}}}, [](const ScreenDump& dump) {
            return dump.find(ScreenDump::outlet("customValueTextView").in("sheet"));
        }));
    ASSERT_TRUE(click(ScreenDump::outlet("customValueTextView").in("sheet")));
    display().type("Ada");
    ASSERT_TRUE(waitFor(
        [](const ScreenDump& later) {
            const auto* text = later.find(ScreenDump::outlet("customValueTextView").in("sheet"));
            return text && text->value("text", std::string()).find("Ada") != std::string::npos;
        },
        "the typed name does not show"));
    ASSERT_TRUE(click(ScreenDump::outlet("continueButton").in("sheet")));
    const std::string message = "ended with " + std::to_string(failing) + " errors.";
    ASSERT_TRUE(waitFor([&](const ScreenDump& later) { return sheetShowing(later, message) != nullptr; },
                        "no alert told of the task's errors", 120));
    screentest::waitUntilStill(program());
    ASSERT_TRUE(waitFor([&](const ScreenDump& later) { return sheetShowing(later, message) != nullptr; },
                        "the alert went"));
    const auto* alert = sheetShowing(dump(), message);
    EXPECT_TRUE(hangsFromItsParent(dump(), *alert));
    const graphics::Rect screen{0, 0, 1280, 1024};
    const auto alertFrame = ScreenDump::frame(*alert);
    const auto facts = display().windowFactsAt(alertFrame.center());
    ASSERT_TRUE(facts);
    EXPECT_TRUE(screen.contains(facts->framed)) << "the alert leaves the screen";
    const auto* scroll = dump().find(ScreenDump::identifier("informativeScroll").in("sheet"));
    ASSERT_TRUE(scroll) << "the errors do not scroll";
    const auto* errors = viewShowingTextIn(*scroll, ".gif");
    ASSERT_TRUE(errors) << "the scrolled text names no file";
    const std::string listed = errors->value("text", std::string());
    for (int index = 0; index < failing; ++index)
        EXPECT_NE(listed.find("/" + std::to_string(index) + ".gif"), std::string::npos)
            << index << ".gif is not among the errors";
    const auto* ok = dump().find(ScreenDump::ofClass("Button").in("sheet").titled("OK"));
    ASSERT_TRUE(ok);
    const auto okFrame = ScreenDump::frame(*ok);
    EXPECT_TRUE(screen.contains(okFrame) && alertFrame.contains(okFrame)) << "OK is out of sight";
    EXPECT_TRUE(screentest::showsInk(display(), okFrame.insetBy(2, 2)))
        << "the screen shows no OK where the dump has it";
    screentest::writeScreenPicture(display(), facts->framed, folder + "/task-errors.png");
    // With the sheet's task over, OK ends the alert and with it the program.
    const auto engines = program().children();
    ASSERT_TRUE(click(ScreenDump::ofClass("Button").in("sheet").titled("OK")));
    EXPECT_TRUE(screentest::endsWell(program(), "after OK", screentest::Ending::clean, engines));
}

INSTANTIATE_TEST_SUITE_P(Screens, SheetsUnderAWindowManager,
                         ::testing::Values(screentest::WindowManagement::openbox),
                         screentest::windowManagementName);
