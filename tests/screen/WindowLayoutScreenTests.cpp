// Every window, sheet and view the host opens by name (--window), on a real X server at its least size,
// at its own and at 1600x1000, as a person drags it: no two sibling views lie over each other unless one
// says it does on purpose, every control lies inside its window and no title is cut. The window manager
// reads each window's least size and a title a person can read.
#include "screen/harness/Command.h"
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenJourney.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/WindowLayout.h"
#include "screen/harness/XDisplay.h"
#include "screen/harness/XServer.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using screentest::ScreenDump;
using screentest::ScreenProgram;

std::string layoutFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/layout/" + name;
}

// The names --window knows, as the command lists them after a name it does not know.
std::vector<std::string> windowNames() {
    const auto listed = screentest::runCommand({VL_HOST_COMMAND, "--window", "?", "--snapshot", "/dev/null"},
                                               screentest::Errors::inOutput)
                            .output;
    std::vector<std::string> names;
    std::istringstream lines(listed.substr(std::min(listed.size(), listed.find("these do:"))));
    for (std::string line; std::getline(lines, line);)
        // Each name, with the tag it may be opened on after it.
        if (line.rfind("  ", 0) == 0) names.push_back(line.substr(2, line.find(' ', 2) - 2));
    return names;
}

// What each window is opened on, beyond one photo: the tag an editor edits, more files, a library.
struct Setting {
    std::vector<std::string> tags;
    int photos{1};
    bool library{false};
};

Setting settingFor(const std::string& name) {
    static const std::map<std::string, Setting> settings{
        {"BooleanEditionView", {{"XMP-exif:FlashFired"}}},
        {"CountryEditionView", {{"IPTC:Country-PrimaryLocationCode"}}},
        {"DateTimeActionView", {{"EXIF:DateTimeOriginal"}}},
        {"DateTimeEditionView", {{"EXIF:DateTimeOriginal"}}},
        {"EnumEditionView", {{"EXIF:Orientation"}}},
        {"ImageB64EditionView", {{"File:EmbeddedJPG"}}},
        {"KeywordEditionView", {{"IPTC:Keywords"}}},
        {"NoWritableEditionView", {{"EXIF:Artist"}}},
        {"NumberEditionView", {{"EXIF:ISO"}}},
        {"SpeedEditionView", {{"EXIF:ExposureTime"}}},
        {"TextEditionView", {{"EXIF:Artist"}}},
        {"UnknownEditionView", {{"EXIF:TransferFunction"}}},
        {"EditorEditStepDateDistributionView", {{"EXIF:DateTimeOriginal"}}},
        {"TagComparison", {{}, 2}},
        {"FileCollectionViewItem", {{}, 3}},
        {"FileFilterOptionsWindow", {{}, 3}},
        {"FileSortOptionsWindow", {{}, 3}},
        {"OpenPhotosWindow", {{}, 1, true}},
    };
    if (auto found = settings.find(name); found != settings.end()) return found->second;
    // The edit-values sheet and its pages edit a text.
    if (name.rfind("EditorEdit", 0) == 0 || name.rfind("PresetEditStep", 0) == 0) return {{"EXIF:Artist"}};
    return {};
}

// Opens the window by name and checks it at its own size, at its least and at 1600 x 1000.
void checkWindow(const std::string& name, screentest::XServer& server, screentest::XDisplay& display,
                 const std::vector<std::string>& photos, const std::string& library,
                 const std::string& folder) {
    SCOPED_TRACE(name);
    const auto setting = settingFor(name);
    std::vector<std::string> arguments{"--window", name};
    for (int index = 0; index < setting.photos; ++index)
        arguments.push_back(photos[static_cast<std::size_t>(index)]);
    for (const auto& tag : setting.tags)
        arguments.insert(arguments.end(), {"--tag", tag});
    if (setting.library) arguments.insert(arguments.end(), {"--library", library});
    ScreenProgram program(server, folder + "/run-" + name, {arguments, {{"VL_HIDE_CARET", "1"}}});
    auto shown = [&](const ScreenDump& dump) {
        return screentest::frontWindow(dump) && screentest::placesWindowsAsDumped(display, dump);
    };
    auto dump = program.waitForDump(shown, screentest::startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    const auto* front = screentest::frontWindow(*dump);
    const auto opened = ScreenDump::frame(*front);
    const auto facts = display.windowFactsAt(opened.center());
    ASSERT_TRUE(facts) << "no X window shows it";

    // The task bar's title, as the window manager reads it.
    EXPECT_TRUE(screentest::isReadableTitle(facts->netName)) << "titled \"" << facts->netName << "\"";
    EXPECT_EQ(facts->netName, (*front)["title"].get<std::string>());
    EXPECT_EQ(facts->name, facts->netName);

    auto check = [&](const json& window, const std::string& size) {
        std::string listed;
        for (const auto& fault : screentest::layoutFaults(window))
            listed += "\n  " + fault;
        EXPECT_EQ(listed, "") << "at " << size;
    };
    check(*front, "its own size");
    screentest::writeScreenPicture(display, opened, folder + "/" + name + "-own.png");
    ASSERT_TRUE(facts->minSize) << "the window manager is given no least size";
    const bool resizable = !facts->maxSize || *facts->maxSize != *facts->minSize;
    if (!resizable) {
        // A window of one size keeps it.
        EXPECT_EQ(*facts->maxSize, opened.size);
        return;
    }
    for (const auto& size : {*facts->minSize, graphics::Size{1600, 1000}}) {
        const std::string label = std::to_string(int(size.width)) + "x" + std::to_string(int(size.height));
        // A least size that is the window's own was checked as such.
        if (ScreenDump::frame(*screentest::frontWindow(*dump)).size == size) continue;
        ASSERT_TRUE(display.resizeWindowAt(ScreenDump::frame(*screentest::frontWindow(*dump)).center(),
                                           int(size.width), int(size.height)));
        auto resized = program.waitForNewerDump(*dump, [&](const ScreenDump& later) {
            const auto* window = screentest::frontWindow(later);
            return window && ScreenDump::frame(*window).size == size && shown(later);
        });
        ASSERT_TRUE(resized) << "the window did not take the size " << label << "\n" << program.log();
        dump = std::move(resized);
        check(*screentest::frontWindow(*dump), label);
        screentest::writeScreenPicture(display, ScreenDump::frame(*screentest::frontWindow(*dump)),
                                       folder + "/" + name + "-" + label + ".png");
    }
}

} // namespace

TEST(WindowLayoutOnScreen, everyWindowLaysOutWholeFromItsLeastSizeToALargeOneAndIsTitled) {
    auto names = windowNames();
    ASSERT_GT(names.size(), 30u) << "the command listed too few windows";
    // VL_LAYOUT_WINDOWS narrows the run to some of them while a layout is mended.
    if (const char* only = std::getenv("VL_LAYOUT_WINDOWS")) {
        std::vector<std::string> chosen;
        std::istringstream list(only);
        for (std::string name; list >> name;)
            chosen.push_back(name);
        names = chosen;
    }
    const std::string folder = layoutFolder("all");
    const auto photos = screentest::samplePhotos(folder, {"a.jpg", "b.jpg", "c.jpg"});
    const std::string library = folder + "/library";
    screentest::samplePhotos(library, {"one.jpg", "two.jpg"});
    screentest::XServer server(1920, 1200);
    screentest::XDisplay display(server.display());
    for (const auto& name : names)
        checkWindow(name, server, display, photos, library, folder);
}
