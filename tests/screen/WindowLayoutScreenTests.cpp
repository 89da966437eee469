// Every window, sheet and view the host opens by name (--window), on a real X server at its least size,
// at its own and at 1600x1000, as a person drags it: no two sibling views lie over each other unless one
// says it does on purpose, every control lies inside its window and no title is cut. The window manager
// reads each window's least size and a title a person can read. The same start of each window is read
// as a screen reader reads it, through AT-SPI on a session bus of the test's own: no control a person can
// use is left nameless, and each family of controls reads by its role.
#include "screen/harness/Accessibility.h"
#include "screen/harness/Command.h"
#include "screen/harness/Desktop.h"
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenJourney.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/WindowLayout.h"
#include "screen/harness/XDisplay.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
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

// The test's screen, in points.
const graphics::Rect layoutScreen{0, 0, 1920, 1200};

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

// What a person can act on, and so must hear named: a text only where it takes typing (a text to read
// is read as it is).
const std::set<std::string> interactiveRoles{"push button", "toggle button", "check box",  "radio button",
                                             "combo box",   "entry",         "slider",     "spin button",
                                             "page tab",    "menu item",     "date editor"};

bool isInteractive(const screentest::ReadObject& object) {
    if (!object.has("showing")) return false;
    return interactiveRoles.contains(object.role) || (object.role == "text" && object.has("editable"));
}

// What a person can use at all: the controls, and the tables and lists they select in.
bool isUsable(const screentest::ReadObject& object) {
    return isInteractive(object) || object.role == "table" || object.role == "tree table" ||
           object.role == "list";
}

// One desktop with a session bus and AT-SPI's bus for the whole walk: the test process reads AT-SPI
// through one connection.
class EveryWindow : public ::testing::Test {
protected:
    EveryWindow()
        : m_desktop({.sessionBus = screentest::SessionBusUse::ofItsOwn,
                     .width = int(layoutScreen.width()),
                     .height = int(layoutScreen.height())}),
          m_bus(m_desktop.environment().at("DBUS_SESSION_BUS_ADDRESS")), m_display(m_desktop.display()) {}

    // The window opened by name with its bridge on, once its application shows a window on the bus. A
    // program whose registration the busy registry let time out (D-Bus's 25 seconds) is never on the bus:
    // it is started once more, as a person would start it again.
    void start(const std::string& folder, const std::vector<std::string>& arguments) {
        std::string earlier;
        m_application = screentest::Accessible();
        for (int attempt = 0; attempt < 2 && !m_application; ++attempt) {
            if (m_program) earlier += m_program->log();
            m_program.reset();
            m_program = std::make_unique<ScreenProgram>(
                m_desktop, folder + "-" + std::to_string(attempt),
                ScreenProgram::Options{arguments,
                                       {{"NO_AT_BRIDGE", "0"},
                                        {"VL_HIDE_CARET", "1"},
                                        {"AT_SPI_BUS_ADDRESS", m_bus.address()}}});
            m_application =
                m_bus.application(m_program->pid(), attempt == 0 ? 40 : screentest::startLimitSeconds);
        }
        ASSERT_TRUE(m_application) << "the program is not on the accessibility bus\n"
                                   << earlier << m_program->log();
    }

    // Opens the window by name; checks its layout at its own size, what it reads as on the accessibility
    // bus once it has stopped changing, then its layout at its least size and at 1600 x 1000.
    void checkWindow(const std::string& name, const std::vector<std::string>& photos,
                     const std::string& library, const std::string& folder) {
        SCOPED_TRACE(name);
        const auto setting = settingFor(name);
        std::vector<std::string> arguments{"--window", name};
        for (int index = 0; index < setting.photos; ++index)
            arguments.push_back(photos[static_cast<std::size_t>(index)]);
        for (const auto& tag : setting.tags)
            arguments.insert(arguments.end(), {"--tag", tag});
        if (setting.library) arguments.insert(arguments.end(), {"--library", library});
        ASSERT_NO_FATAL_FAILURE(start(folder + "/run-" + name, arguments));
        auto dump = m_program->waitForDump([&](const ScreenDump& later) { return shows(later); },
                                           screentest::startLimitSeconds);
        ASSERT_TRUE(dump) << m_program->log();
        const auto* front = screentest::frontWindow(*dump);
        const auto opened = ScreenDump::frame(*front);
        const auto facts = m_display.windowFactsAt(opened.center());
        ASSERT_TRUE(facts) << "no X window shows it";

        // The task bar's title, as the window manager reads it.
        EXPECT_TRUE(screentest::isReadableTitle(facts->netName)) << "titled \"" << facts->netName << "\"";
        EXPECT_EQ(facts->netName, (*front)["title"].get<std::string>());
        EXPECT_EQ(facts->name, facts->netName);
        checkLayout(name, *front, "its own size");
        screentest::writeScreenPicture(m_display, opened, folder + "/" + name + "-own.png");

        // Read once the window has stopped changing, as a person would meet it.
        screentest::waitUntilStill(*m_program);
        checkReading(name);

        ASSERT_TRUE(facts->minSize) << "the window manager is given no least size";
        const bool resizable = !facts->maxSize || *facts->maxSize != *facts->minSize;
        if (!resizable) {
            // A window of one size keeps it.
            EXPECT_EQ(*facts->maxSize, opened.size);
            return;
        }
        dump = m_program->waitForDump([&](const ScreenDump& later) { return shows(later); });
        ASSERT_TRUE(dump) << m_program->log();
        // As large as the window manager lets it be: a window whose content does not grow along an axis
        // keeps its size along it.
        graphics::Size large{1600, 1000};
        if (facts->maxSize)
            large = {std::min(large.width, facts->maxSize->width),
                     std::min(large.height, facts->maxSize->height)};
        for (const auto& size : {*facts->minSize, large}) {
            const std::string label =
                std::to_string(int(size.width)) + "x" + std::to_string(int(size.height));
            // A least size that is the window's own was checked as such.
            if (ScreenDump::frame(*screentest::frontWindow(*dump)).size == size) continue;
            // Moved to the screen's corner first where the size would reach past the screen, as a person
            // moves a window before making it larger.
            const auto before = ScreenDump::frame(*screentest::frontWindow(*dump));
            if (before.minX() + size.width > layoutScreen.width() ||
                before.minY() + size.height > layoutScreen.height()) {
                ASSERT_TRUE(
                    m_display.moveWindowAt(before.center(), -int(before.minX()), -int(before.minY())));
                auto moved = m_program->waitForNewerDump(*dump, [&](const ScreenDump& later) {
                    const auto* window = screentest::frontWindow(later);
                    return window && ScreenDump::frame(*window).origin == graphics::Point{0, 0} &&
                           shows(later);
                });
                ASSERT_TRUE(moved) << "the window did not move to the corner\n" << m_program->log();
                dump = std::move(moved);
            }
            ASSERT_TRUE(m_display.resizeWindowAt(ScreenDump::frame(*screentest::frontWindow(*dump)).center(),
                                                 int(size.width), int(size.height)));
            auto resized = m_program->waitForNewerDump(*dump, [&](const ScreenDump& later) {
                const auto* window = screentest::frontWindow(later);
                return window && ScreenDump::frame(*window).size == size && shows(later);
            });
            ASSERT_TRUE(resized) << "the window did not take the size " << label << "\n" << m_program->log();
            dump = std::move(resized);
            checkLayout(name, *screentest::frontWindow(*dump), label);
            screentest::writeScreenPicture(m_display, ScreenDump::frame(*screentest::frontWindow(*dump)),
                                           folder + "/" + name + "-" + label + ".png");
        }
    }

    // The dump shows a window in front, where the X server has it.
    bool shows(const ScreenDump& dump) {
        return screentest::frontWindow(dump) && screentest::placesWindowsAsDumped(m_display, dump);
    }

    void checkLayout(const std::string& name, const json& window, const std::string& size) {
        std::string listed;
        for (const auto& fault : screentest::layoutFaults(window))
            listed += "\n  " + fault;
        EXPECT_EQ(listed, "") << name << "'s layout at " << size;
    }

    // It reads as something: a control, or a text that says why there is none ("No Selection"); and no
    // control a person can act on is without a name.
    void checkReading(const std::string& name) {
        const auto objects = m_bus.readTree(m_application);
        EXPECT_TRUE(std::any_of(objects.begin(), objects.end(),
                                [](const screentest::ReadObject& object) {
                                    return isUsable(object) ||
                                           (object.role == "label" && !object.name.empty());
                                }))
            << name << " reads as nothing on the bus";
        auto& read = m_readIn[name];
        for (const auto& object : objects) {
            read.insert({object.role, object.name});
            if (isInteractive(object) && object.name.empty())
                ADD_FAILURE() << name << ": a " << object.role << " has no name on the accessibility bus";
        }
    }

    screentest::Desktop m_desktop;
    screentest::AccessibilityBus m_bus;
    screentest::XDisplay m_display;
    std::unique_ptr<ScreenProgram> m_program;
    screentest::Accessible m_application;
    // What each window reads as: every object's role and name.
    std::map<std::string, std::set<std::pair<std::string, std::string>>> m_readIn;
};

} // namespace

TEST_F(EveryWindow, laysOutWholeFromItsLeastSizeToALargeOneIsTitledAndLeavesNoControlNameless) {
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
    for (const auto& name : names) {
        checkWindow(name, photos, library, folder);
        m_program.reset();
    }

    // Each family of controls reads with its role somewhere, by its name.
    struct Reads {
        const char* window;
        const char* role;
        const char* name;
    };
    const Reads families[] = {
        {"EditorEditStepActionSettingsView", "check box", "Ignore case"},
        {"BooleanEditionView", "combo box", "Value"},
        {"DateTimeActionView", "menu item", "Change"},
        {"NumberEditionView", "spin button", "Value"},
        {"NumberEditionView", "entry", "Value"},
        {"DateTimeEditionView", "date editor", "Date and Time"},
        {"TagFilterOptionsWindow", "dialog", "Tag Filter"},
        {"TagFilterOptionsWindow", "page tab list", ""},
        {"TagFilterOptionsWindow", "page tab", "Any"},
        {"KeywordManagerWindow", "tree table", ""},
        {"PresetManagerWindow", "tool bar", ""},
        {"SearchLocationWindow", "slider", "Direction"},
        {"SearchLocationWindow", "image", "Map"},
    };
    for (const auto& family : families) {
        // A narrowed run reads only the windows it opened.
        if (std::find(names.begin(), names.end(), family.window) == names.end()) continue;
        const auto& read = m_readIn[family.window];
        EXPECT_TRUE(read.contains({family.role, family.name}))
            << family.window << " has no " << family.role << " \"" << family.name
            << "\" on the accessibility bus";
    }
}
