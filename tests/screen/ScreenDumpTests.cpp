// The dump lookups a journey aims with. A view, window or menu item the program does not show must fail
// that one journey, saying what was sought, and never end the test program at a null dereference.
#include "screen/harness/ScreenDump.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using screentest::ScreenDump;

// Parsed once, on the first call, and kept until the program ends, so references and pointers into
// the dump stay good throughout the test.
const ScreenDump& sample() {
    // Two views share the outlet okButton, 80 points wide in the sheet and 40 in the window, so a
    // lookup's result tells which window it searched.
    static const ScreenDump dump(nlohmann::json::parse(R"({
        "serial": 7,
        "windows": [
            {"kind": "sheet", "views": [{"class": "Button", "outlet": "okButton", "title": "OK",
                                         "frame": [10, 20, 80, 24]}]},
            {"kind": "window", "views": [{"class": "View", "identifier": "files", "frame": [0, 0, 400, 300],
                                          "subviews": [{"class": "Button", "outlet": "okButton",
                                                        "frame": [5, 5, 40, 20]}]}]}
        ],
        "menus": [{"items": [{"title": "Open", "frame": [0, 0, 60, 18]}]}]
    })"));
    return dump;
}

// Turns a lookup's failure into its message. An exception not derived from std::runtime_error
// passes through and fails the test.
std::string thrownBy(const std::function<void()>& lookup) {
    try {
        lookup();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    // Matches no expected message, so a lookup that wrongly succeeds fails its row.
    return "nothing thrown";
}

} // namespace

TEST(ScreenDumpLookups, whatIsShownIsFoundAndWhatIsNotFailsNamingWhatWasSought) {
    const auto& dump = sample();
    // Comparing addresses proves both lookups reach the same element, not merely an equal one.
    EXPECT_EQ(&dump.at(ScreenDump::outlet("okButton")), dump.find(ScreenDump::outlet("okButton")));
    // Index 2 of a frame is the width: 40 for the button nested under the files view, where the
    // sheet's would give 80.
    EXPECT_EQ(dump.at(ScreenDump::outlet("okButton").in("window"))["frame"][2], 40) << "only in that window";
    EXPECT_EQ(&dump.windowAt("window"), dump.window("window"));
    EXPECT_EQ(&dump.menuItemAt("Open"), dump.menuItem("Open"));

    // The first row seeks a view that exists, but in the other window.
    const struct {
        const char* name;
        std::function<void()> lookup;
        std::string said;
    } missing[] = {
        {"a view in another window", [&] { dump.at(ScreenDump::identifier("files").in("sheet")); },
         "no view of identifier \"files\" in \"sheet\" in dump 7"},
        {"a title no view has", [&] { dump.at(ScreenDump::ofClass("Button").titled("Cancel")); },
         "no view of class \"Button\" title \"Cancel\" in dump 7"},
        {"a window kind not shown", [&] { dump.windowAt("popover"); }, "no popover shows in dump 7"},
        {"a menu item not shown", [&] { dump.menuItemAt("Close"); },
         "no menu item \"Close\" shows in dump 7"},
    };
    for (const auto& row : missing)
        EXPECT_EQ(thrownBy(row.lookup), row.said) << row.name;
}
