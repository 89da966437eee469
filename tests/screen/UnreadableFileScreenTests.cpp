// A file that cannot be read, opened the desktop's way (the command with the file and a display, as the
// file manager runs it): the extension's window opens with the import error alert as a sheet, naming the
// file with a tilde for the home folder; after OK the window shows its placeholder, and Done or Cancel
// ends the program with the status a failed read has always had.
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/ShownText.h"
#include "screen/harness/XDisplay.h"
#include "screen/harness/XServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using screentest::ScreenDump;
using screentest::ScreenProgram;

std::string unreadableFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/unreadable/" + name;
}

// Whether a window of the dump shows the text anywhere in its views.
bool shows(const nlohmann::json* window, const std::string& text) {
    if (!window) return false;
    for (const auto& view : window->value("views", nlohmann::json::array())) {
        const auto texts = screentest::textsBelow(view);
        if (std::find(texts.begin(), texts.end(), text) != texts.end()) return true;
    }
    return false;
}

} // namespace

TEST(UnreadableFileOnScreen, aMissingFileAFolderAndAFIFOShowTheImportAlertOnTheExtensionsWindow) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* ending;
    };
    const Case cases[] = {
        {"missing.jpg", [](const std::string&) {}, "done"},
        {"folder.jpg", [](const std::string& path) { std::filesystem::create_directory(path); }, "cancel"},
        {"pipe.jpg", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The home folder holds the file, so that the alert names it "~/…".
        const std::string home = unreadableFolder(c.name);
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        const std::string path = home + "/" + c.name;
        c.make(path);

        screentest::XServer server;
        ScreenProgram program(server, home + "/run", {{path}, {{"HOME", home}, {"VL_HIDE_CARET", "1"}}});
        auto alert = program.waitForDump(
            [&](const ScreenDump& dump) {
                return dump.window("window") && shows(dump.window("sheet"), std::string("~/") + c.name);
            },
            screentest::startLimitSeconds);
        ASSERT_TRUE(alert) << "no alert names the file\n" << program.log();
        const auto& sheet = alert->windowAt("sheet");
        EXPECT_TRUE(shows(&sheet, "The tags of this file could not be read.")) << sheet.dump();
        screentest::XDisplay display(server.display());
        screentest::writeScreenPicture(display, ScreenDump::frame(alert->windowAt("window")),
                                       home + "/alert.png");

        auto answered = screentest::clickAndWait(
            program, display, *alert, ScreenDump::ofClass("Button").in("sheet").titled("OK"),
            [](const ScreenDump& dump) { return !dump.window("sheet") && dump.window("window"); });
        ASSERT_TRUE(answered) << "OK did not end the alert\n" << program.log();
        EXPECT_TRUE(shows(answered->window("window"), "No metadata")) << answered->windowAt("window").dump();
        screentest::writeScreenPicture(display, ScreenDump::frame(answered->windowAt("window")),
                                       home + "/placeholder.png");

        display.click(ScreenDump::clickPoint(answered->at(ScreenDump::identifier(c.ending).in("window"))));
        EXPECT_EQ(program.waitForExit(), 1) << program.log();
        EXPECT_NE(program.log().find("no tags could be read from " + path), std::string::npos)
            << program.log();
    }
}
