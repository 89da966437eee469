// Windows used with the keyboard alone, as a person who does not use a mouse uses them, with real keys
// through the X server, on a bare X server and under a window manager: the extension reached and walked
// with Tab and the arrows, a value copied with Ctrl-C, the tag filter sheet opened with Space and
// cancelled with Escape, the window closed with Ctrl-W; and a value typed into the edit-values sheet and
// applied with Return, which exiftool then reads from the files.
#include "screen/harness/Command.h"
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenJourney.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/XDisplay.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using screentest::ScreenDump;
using screentest::selectedRows;

std::string keyboardFolder(const std::string& name, screentest::WindowManagement management) {
    return VL_TEST_TMP "/screen/keyboard/" + name + "-" + screentest::nameOf(management);
}

// What has the keys in the first window of the kind, by the name the dump gives its view.
std::string focusIn(const ScreenDump& dump, const std::string& kind = "window") {
    const auto* window = dump.window(kind);
    return window ? window->value("firstResponder", std::string()) : std::string();
}

// The line the program printed under "pasteboard:" as it ended.
std::string pastedLine(const std::string& log) {
    const auto heading = log.find("pasteboard:\n");
    if (heading == std::string::npos) return {};
    std::istringstream in(log.substr(heading + std::string("pasteboard:\n").size()));
    std::string line;
    std::getline(in, line);
    return line;
}

class KeyboardJourney : public screentest::ScreenJourney {
protected:
    // Presses the key and waits for the dump that shows what it did.
    ::testing::AssertionResult press(const std::string& key, const std::vector<std::string>& held,
                                     const std::function<bool(const ScreenDump&)>& shows,
                                     const std::string& what) {
        display().key(key, held);
        return waitFor(shows, what);
    }
};

} // namespace

TEST_P(KeyboardJourney, theExtensionIsWalkedCopiedFilteredAndClosedWithKeysAlone) {
    // The window opens with its tag table focused and ringed. Tab goes round every control and comes
    // back to the table; Down selects the first value row (the header above it cannot be), Shift-Down
    // extends, Shift-Up gives back; Ctrl-C copies the value; Tab to Filter and Space open the filter
    // sheet, Escape cancels it and the window takes keys again; Ctrl-W closes the window, ending the
    // program, which prints what was copied.
    const std::string folder = keyboardFolder("extension", GetParam());
    const std::string photo = screentest::samplePhoto(folder);
    ASSERT_NO_FATAL_FAILURE(
        open(folder + "/run", {{photo}, {{"VL_HIDE_CARET", "1"}}}, [](const ScreenDump& dump) {
            return screentest::showsTheExtensionTable(dump) && focusIn(dump) == "valueTableView";
        }));
    const auto window = ScreenDump::frame(dump().windowAt("window"));
    screentest::writeScreenPicture(display(), window, folder + "/focused-table.png");

    // Round the window with Tab: every stop once, through the frame's buttons and the extension's.
    std::vector<std::string> stops;
    for (int press = 0; press < 20; ++press) {
        const std::string before = focusIn(dump());
        display().key("Tab");
        ASSERT_TRUE(waitFor([&](const ScreenDump& later) { return focusIn(later) != before; },
                            "Tab did not move the focus from " + before));
        stops.push_back(focusIn(dump()));
        if (stops.back() == "valueTableView") break;
    }
    ASSERT_EQ(stops.back(), "valueTableView") << testing::PrintToString(stops);
    for (const char* control : {"cancel", "done", "jumpPopUpButton", "filterButton", "manageButton",
                                "actionsPopUpButton", "helpButton"})
        EXPECT_NE(std::find(stops.begin(), stops.end(), control), stops.end())
            << control << " in " << testing::PrintToString(stops);
    ASSERT_TRUE(press(
        "Tab", {"Shift_L"},
        [&](const ScreenDump& later) { return focusIn(later) == stops[stops.size() - 2]; },
        "Shift-Tab did not go back"));
    ASSERT_TRUE(press(
        "Tab", {}, [](const ScreenDump& later) { return focusIn(later) == "valueTableView"; },
        "Tab did not come back to the table"));

    // Row 0 is the EXIF section's header; rows 1 and 2 the sample's make and model.
    struct Step {
        const char* key;
        std::vector<std::string> held;
        std::set<long> selected;
    } steps[] = {{"Down", {}, {1}}, {"Down", {"Shift_L"}, {1, 2}}, {"Up", {"Shift_L"}, {1}}};
    for (const auto& step : steps)
        ASSERT_TRUE(press(
            step.key, step.held,
            [&](const ScreenDump& later) { return selectedRows(later) == step.selected; },
            std::string(step.key) + " did not select " + testing::PrintToString(step.selected)));
    display().key("c", {"Control_L"});

    // To the filter button, pressed with Space; its sheet takes the keys, and Escape cancels it.
    for (int press = 0; press < 20 && focusIn(dump()) != "filterButton"; ++press) {
        const std::string before = focusIn(dump());
        display().key("Tab");
        ASSERT_TRUE(
            waitFor([&](const ScreenDump& later) { return focusIn(later) != before; }, "Tab stopped"));
    }
    ASSERT_EQ(focusIn(dump()), "filterButton");
    screentest::writeScreenPicture(display(), window, folder + "/focused-button.png");
    ASSERT_TRUE(press(
        "space", {}, [](const ScreenDump& later) { return later.window("sheet") != nullptr; },
        "Space on Filter opened no sheet"));
    EXPECT_TRUE(dump().windowAt("sheet").value("key", false));
    ASSERT_TRUE(press(
        "Escape", {}, [](const ScreenDump& later) { return later.window("sheet") == nullptr; },
        "Escape did not cancel the filter sheet"));
    EXPECT_TRUE(dump().windowAt("window").value("key", false));
    EXPECT_EQ(focusIn(dump()), "filterButton") << "the focus is where the person left it";
    // The window takes keys again: Space opens the sheet once more.
    ASSERT_TRUE(press(
        "space", {}, [](const ScreenDump& later) { return later.window("sheet") != nullptr; },
        "the window took no keys after its sheet"));
    ASSERT_TRUE(press(
        "Escape", {}, [](const ScreenDump& later) { return later.window("sheet") == nullptr; },
        "Escape did not cancel the filter sheet again"));

    display().key("w", {"Control_L"});
    ASSERT_TRUE(screentest::endsWell(program(), "with Ctrl-W", screentest::Ending::clean));
    auto make = screentest::exiftool({"-s3", "-Make", photo});
    while (!make.empty() && make.back() == '\n')
        make.pop_back();
    EXPECT_EQ(pastedLine(program().log()), make) << program().log();
}

TEST_P(KeyboardJourney, aValueTypedIntoTheEditValuesSheetIsAppliedWithReturn) {
    // The sheet opens with its value's text focused: Ctrl-A and typing replace it; Ctrl-Tab leaves the
    // text (where Tab is a character), Tab and Shift-Tab go between the sheet's controls, and Return
    // presses Apply. Both files hold the typed name.
    const std::string folder = keyboardFolder("edit-values", GetParam());
    const auto photos = screentest::samplePhotos(folder + "/photos", {"a.jpg", "b.jpg"});
    ASSERT_NO_FATAL_FAILURE(
        open(folder + "/run",
             {{"--window", "EditorEditValuesWindow", photos[0], photos[1], "--tag", "EXIF:Artist"},
              {{"VL_HIDE_CARET", "1"}}},
             [](const ScreenDump& dump) { return focusIn(dump, "sheet") == "customValueTextView"; }));
    display().key("a", {"Control_L"});
    display().type("Ada Lovelace");
    ASSERT_TRUE(waitFor(
        [](const ScreenDump& later) {
            const auto* text = later.find(ScreenDump::outlet("customValueTextView").in("sheet"));
            return text && text->value("text", std::string()) == "Ada Lovelace";
        },
        "the typed name does not show"));
    screentest::writeScreenPicture(display(), ScreenDump::frame(dump().windowAt("sheet")),
                                   folder + "/typed.png");
    ASSERT_TRUE(press(
        "Tab", {"Control_L"},
        [](const ScreenDump& later) { return focusIn(later, "sheet") != "customValueTextView"; },
        "Ctrl-Tab did not leave the text"));
    const std::string left = focusIn(dump(), "sheet");
    ASSERT_TRUE(press(
        "Tab", {}, [&](const ScreenDump& later) { return focusIn(later, "sheet") != left; },
        "Tab did not move on from " + left));
    ASSERT_TRUE(press(
        "Tab", {"Shift_L"}, [&](const ScreenDump& later) { return focusIn(later, "sheet") == left; },
        "Shift-Tab did not come back to " + left));
    display().key("Return");
    ASSERT_TRUE(screentest::endsWell(program(), "with Return"));
    for (const auto& photo : photos)
        EXPECT_EQ(screentest::tagValue(photo, "EXIF:Artist"), "Ada Lovelace") << photo;
}

INSTANTIATE_TEST_SUITE_P(Screens, KeyboardJourney, screentest::everyWindowManagement(),
                         screentest::windowManagementName);
