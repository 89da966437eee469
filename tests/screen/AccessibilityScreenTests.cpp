// The windows as a screen reader reads and works them: the program on a real X server with its
// accessibility bridge on, read through AT-SPI on a session bus of the test's own, as an assistive
// technology reads it. The extension's buttons, rows and map by role and name, Done pressed by its
// action, a value typed into the edit-values sheet through the text interface and applied (read back with
// exiftool), the events that follow the keys, the selection, typing and sheets, and a movie's player.
// Every window the program opens by name is read so in the walk of every window (WindowLayoutScreenTests).
#include "screen/harness/Accessibility.h"
#include "screen/harness/Command.h"
#include "screen/harness/Desktop.h"
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/XDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using screentest::AccessibilityBus;
using screentest::Accessible;
using screentest::ScreenProgram;
using screentest::startLimitSeconds;

std::string accessibilityFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/accessibility/" + name;
}

// One desktop and one AT-SPI bus for the whole file: the test process reads AT-SPI through one connection.
class AccessibilityScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_desktop = new screentest::Desktop({.sessionBus = screentest::SessionBusUse::ofItsOwn});
        s_bus = new AccessibilityBus(s_desktop->environment().at("DBUS_SESSION_BUS_ADDRESS"));
    }
    static void TearDownTestSuite() {
        delete s_bus;
        s_bus = nullptr;
        delete s_desktop;
        s_desktop = nullptr;
    }

    // The program with its bridge on, on the file's buses, once its application shows a window on the bus.
    // A program whose registration the busy registry let time out (D-Bus's 25 seconds) is never on the bus:
    // it is started once more, as a person would start it again.
    void start(const std::string& name, const std::vector<std::string>& arguments) {
        m_folder = accessibilityFolder(name);
        std::filesystem::create_directories(m_folder);
        std::string earlier;
        m_application = Accessible();
        for (int attempt = 0; attempt < 2 && !m_application; ++attempt) {
            if (m_program) earlier += m_program->log();
            m_program.reset();
            m_program = std::make_unique<ScreenProgram>(
                *s_desktop, m_folder + "/run-" + std::to_string(attempt),
                ScreenProgram::Options{
                    arguments,
                    {{"NO_AT_BRIDGE", "0"},
                     {"VL_HIDE_CARET", "1"},
                     {"DBUS_SESSION_BUS_ADDRESS", s_desktop->environment().at("DBUS_SESSION_BUS_ADDRESS")},
                     {"AT_SPI_BUS_ADDRESS", s_bus->address()}}});
            m_application = s_bus->application(m_program->pid(), attempt == 0 ? 40 : startLimitSeconds);
        }
        ASSERT_TRUE(m_application) << "the program is not on the accessibility bus\n"
                                   << earlier << m_program->log();
    }

    // The first object below the application that holds, once one does.
    Accessible waitFor(const std::function<bool(const Accessible&)>& holds, const std::string& what,
                       double seconds = 60) {
        Accessible found;
        AccessibilityBus::pumpUntil(
            [&] {
                found = m_application.find(holds);
                return static_cast<bool>(found);
            },
            seconds);
        EXPECT_TRUE(found) << what << " is not on the accessibility bus\n" << m_program->log();
        return found;
    }

    static Accessible withRoleAndName(const Accessible& root, const std::string& role,
                                      const std::string& name) {
        return root.find(
            [&](const Accessible& object) { return object.role() == role && object.name() == name; });
    }

    static inline screentest::Desktop* s_desktop = nullptr;
    static inline AccessibilityBus* s_bus = nullptr;
    std::string m_folder;
    std::unique_ptr<ScreenProgram> m_program;
    Accessible m_application;
};

// The rows of a table, read as a screen reader walks them.
std::vector<std::string> rowNames(const Accessible& table, int limit) {
    std::vector<std::string> names;
    auto rows = table.children();
    for (int index = 0; index < static_cast<int>(rows.size()) && index < limit; ++index)
        names.push_back(rows[static_cast<std::size_t>(index)].name());
    return names;
}

} // namespace

TEST_F(AccessibilityScreen, theExtensionsButtonsAndTagRowsReadByNameAndDonesActionEndsTheRun) {
    // A person who cannot see the screen opens a photo in the extension: the screen reader finds its
    // buttons by what they are and what they are called, reads the tags row by row as label and value,
    // and presses Done for them, which ends the editing as a click on Done does.
    const auto photo = screentest::samplePhoto(accessibilityFolder("extension/photos"));
    start("extension", {photo});
    auto table =
        waitFor([](const Accessible& object) { return object.role() == "table" && object.rowCount() > 2; },
                "the tag table with its rows");
    ASSERT_TRUE(table);

    struct Expected {
        const char* role;
        const char* name;
    };
    const Expected controls[] = {
        {"push button", "Jump to Section"}, {"push button", "Select"}, {"push button", "Filter"},
        {"push button", "Tag Set"},         {"push button", "GPS"},    {"push button", "Place"},
        {"push button", "Actions"},         {"push button", "Done"},   {"push button", "Cancel"},
    };
    for (const auto& control : controls) {
        auto found = withRoleAndName(m_application, control.role, control.name);
        EXPECT_TRUE(found) << control.role << " \"" << control.name << "\" is not on the bus";
        EXPECT_TRUE(found.has("showing")) << control.name;
    }
    // An image-only button reads by its tool tip as a description beside its short title.
    EXPECT_EQ(withRoleAndName(m_application, "push button", "GPS").description(), "Copy the GPS coordinate");

    // The table's rows: the section, then each tag as its label and its value, and through the table
    // interface the same row's cell.
    const auto rows = rowNames(table, 4);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], "EXIF");
    EXPECT_EQ(rows[1], "Make, Velloran");
    EXPECT_EQ(rows[2], "Camera Model Name, Sample Camera");
    EXPECT_EQ(table.cellAt(1, 0).name(), "Make, Velloran");
    EXPECT_EQ(table.children()[1].actions(), std::vector<std::string>{"activate"});

    // The table's scroll bar reads where the table is scrolled to, and setting it scrolls the table.
    auto pane = m_application.find([&](const Accessible& object) {
        if (object.role() != "scroll pane") return false;
        const auto children = object.children();
        return std::find(children.begin(), children.end(), table) != children.end();
    });
    ASSERT_TRUE(pane) << "the table is in no scroll pane";
    auto bar = pane.find(
        [](const Accessible& object) { return object.role() == "scroll bar" && object.has("vertical"); });
    ASSERT_TRUE(bar) << describe(pane);
    EXPECT_EQ(bar.value(), 0.0);
    const auto top = table.children()[1].extents();
    ASSERT_TRUE(bar.setValue(1));
    EXPECT_TRUE(AccessibilityBus::pumpUntil(
        [&] {
            const auto value = bar.value();
            return value && *value > 0.999;
        },
        30))
        << "the scroll bar reads " << bar.value().value_or(-1);
    const auto scrolled = table.children()[1].extents();
    ASSERT_TRUE(top && scrolled);
    EXPECT_LT(scrolled->minY(), top->minY() - 100) << "the table did not scroll";

    // The map reads as an image described by the region it shows, said once: the same words the view
    // dump gives as its value.
    auto map = withRoleAndName(m_application, "image", "Map");
    ASSERT_TRUE(map) << "the map is not on the bus";
    const auto shown = m_program->waitForDump([](const screentest::ScreenDump& dump) {
        const auto* view = dump.find(screentest::ScreenDump::ofClass("SyncRegionMapView").in("window"));
        return view && view->contains("value");
    });
    ASSERT_TRUE(shown) << m_program->log();
    const std::string region =
        (*shown->find(screentest::ScreenDump::ofClass("SyncRegionMapView").in("window")))["value"];
    // The sample's pin has no title to add.
    EXPECT_EQ(map.description(), region);

    auto done = withRoleAndName(m_application, "push button", "Done");
    ASSERT_EQ(done.actions(), std::vector<std::string>{"click"});
    ASSERT_TRUE(done.doAction("click"));
    EXPECT_TRUE(screentest::endsWell(*m_program, "with Done's action"));
    EXPECT_EQ(screentest::fileBytes(photo), screentest::sampleBytes()) << "the photo was written";
}

TEST_F(AccessibilityScreen, aValueTypedThroughTheTextInterfaceIntoTheFieldFoundByItsLabelIsWhatApplyWrites) {
    // In the edit-values sheet over two photos, the screen reader finds the value's field by its label,
    // types a name into it through the text interface and presses Apply by its action: both files hold
    // the name.
    const auto photos =
        screentest::samplePhotos(accessibilityFolder("edit-values/photos"), {"a.jpg", "b.jpg"});
    AccessibilityBus::Listener focus("object:state-changed:focused");
    start("edit-values",
          {"--window", "EditorEditValuesWindow", photos[0], photos[1], "--tag", "EXIF:Artist"});
    auto sheet = waitFor([](const Accessible& object) { return object.role() == "dialog"; }, "the sheet");
    ASSERT_TRUE(sheet);
    auto field = waitFor(
        [](const Accessible& object) {
            return object.role() == "text" && object.name() == "EXIF:Artist" && object.has("editable");
        },
        "the value's field named by its label");
    ASSERT_TRUE(field);
    // The field had the keys before anyone asked for the tree; the screen reader is told so all the same.
    EXPECT_TRUE(AccessibilityBus::pumpUntil(
        [&] {
            const auto& told = focus.received();
            return std::any_of(told.begin(), told.end(), [](const Accessible& object) {
                return object.role() == "text" && object.name() == "EXIF:Artist";
            });
        },
        30))
        << "no focus event for the field";
    EXPECT_EQ(field.text(), "Velloran for Photos");
    // One run of one look covers the value, so that a screen reader, which speaks a text run by run,
    // speaks all of it.
    EXPECT_EQ(field.attributeRun(5), std::make_pair(0, 19));
    ASSERT_TRUE(field.setText("Ada Lovelace"));
    EXPECT_TRUE(AccessibilityBus::pumpUntil([&] { return field.text() == "Ada Lovelace"; }, 30))
        << "the field reads " << field.text().value_or("nothing");
    // The bar of actions under the field: segments that act when clicked read as buttons.
    for (const char* name : {"Copy", "Cut", "Paste", "Clear", "Restore"}) {
        auto segment = withRoleAndName(sheet, "push button", name);
        ASSERT_TRUE(segment) << name << " is not a button";
        EXPECT_EQ(segment.actions(), std::vector<std::string>{"click"}) << name;
    }
    auto apply = withRoleAndName(sheet, "push button", "Apply");
    ASSERT_TRUE(apply);
    ASSERT_TRUE(apply.doAction("click"));
    EXPECT_TRUE(screentest::endsWell(*m_program, "with Apply's action"));
    for (const auto& photo : photos)
        EXPECT_EQ(screentest::tagValue(photo, "EXIF:Artist"), "Ada Lovelace") << photo;
}

TEST_F(AccessibilityScreen, focusEventsFollowTabToWhereTheFocusIs) {
    // In the keyword sheet, a person presses Tab and Shift-Tab: each time the screen reader is told of
    // the control that has the focus now, the one the program draws the focus on, and it is focused.
    start("focus", {"--window", "KeywordEditItemWindow"});
    auto keyword =
        waitFor([](const Accessible& object) { return object.role() == "entry" && object.has("focused"); },
                "the focused field");
    ASSERT_TRUE(keyword);
    EXPECT_EQ(keyword.name(), "Keyword");
    auto dump = m_program->waitForDump([](const screentest::ScreenDump& dump) {
        const auto* sheet = dump.window("sheet");
        return sheet && sheet->contains("firstResponder");
    });
    ASSERT_TRUE(dump) << m_program->log();
    screentest::XDisplay display(s_desktop->display());
    AccessibilityBus::Listener focus("object:state-changed:focused");

    struct Press {
        const char* key;
        std::vector<std::string> modifiers;
    };
    const Press presses[] = {{"Tab", {}}, {"Tab", {}}, {"Tab", {"Shift_L"}}, {"Tab", {"Shift_L"}}};
    std::string was = dump->windowAt("sheet")["firstResponder"];
    for (const auto& press : presses) {
        SCOPED_TRACE(std::string(press.modifiers.empty() ? "" : "Shift-") + press.key + " from " + was);
        focus.clear();
        display.key(press.key, press.modifiers);
        auto moved = m_program->waitForNewerDump(*dump, [&](const screentest::ScreenDump& later) {
            const auto* sheet = later.window("sheet");
            return sheet && sheet->value("firstResponder", std::string()) != was;
        });
        ASSERT_TRUE(moved) << "the focus did not move\n" << m_program->log();
        dump = std::move(moved);
        was = dump->windowAt("sheet")["firstResponder"];
        const auto* view = dump->find(screentest::ScreenDump::outlet(was).in("sheet"));
        if (!view) view = dump->find(screentest::ScreenDump::identifier(was).in("sheet"));
        ASSERT_TRUE(view) << was << " is not in the dump";
        const auto shown =
            screentest::ScreenDump::frame(*view, view->contains("visibleFrame") ? "visibleFrame" : "frame");
        ASSERT_TRUE(AccessibilityBus::pumpUntil([&] { return !focus.received().empty(); }, 30))
            << "no focus event for " << was;
        const auto& told = focus.received().back();
        EXPECT_TRUE(told.has("focused")) << describe(told);
        const auto extents = told.extents();
        ASSERT_TRUE(extents) << describe(told);
        EXPECT_NEAR(extents->minX(), shown.minX(), 1) << describe(told);
        EXPECT_NEAR(extents->minY(), shown.minY(), 1) << describe(told);
        EXPECT_NEAR(extents->width(), shown.width(), 1) << describe(told);
    }
}

TEST_F(AccessibilityScreen, theScreenReaderIsToldOfTheSelectionTheTypingAndTheSheetsAPersonOpensAndCloses) {
    // In the extension, a person presses Down in the tag table, clicks Filter, types a tag's name into
    // the sheet and cancels it with Escape: the screen reader hears of the new selection, of the sheet
    // that opens, of each letter typed and of the sheet that goes.
    const auto photo = screentest::samplePhoto(accessibilityFolder("events/photos"));
    AccessibilityBus::Listener selection("object:selection-changed");
    AccessibilityBus::Listener typed("object:text-changed:insert");
    AccessibilityBus::Listener opened("window:create");
    AccessibilityBus::Listener closed("window:destroy");
    start("events", {photo});
    auto table =
        waitFor([](const Accessible& object) { return object.role() == "table" && object.rowCount() > 2; },
                "the tag table with its rows");
    ASSERT_TRUE(table);
    auto dump = m_program->waitForDump([](const screentest::ScreenDump& dump) {
        const auto* window = dump.window("window");
        return window && window->value("firstResponder", std::string()) == "valueTableView";
    });
    ASSERT_TRUE(dump) << m_program->log();
    screentest::XDisplay display(s_desktop->display());
    auto told = [](const AccessibilityBus::Listener& listener,
                   const std::function<bool(const Accessible&)>& of) {
        return AccessibilityBus::pumpUntil(
            [&] { return std::any_of(listener.received().begin(), listener.received().end(), of); }, 30);
    };

    // Down selects the first tag's row (the section's header above it cannot be).
    selection.clear();
    display.key("Down");
    EXPECT_TRUE(told(selection, [&](const Accessible& object) { return object == table; }))
        << "no selection event from the table";
    EXPECT_TRUE(AccessibilityBus::pumpUntil([&] { return table.children()[1].has("selected"); }, 30))
        << describe(table.children()[1]);
    EXPECT_FALSE(table.children()[2].has("selected")) << describe(table.children()[2]);

    opened.clear();
    const auto* filter = dump->find(screentest::ScreenDump::outlet("filterButton").in("window"));
    ASSERT_TRUE(filter);
    display.click(screentest::ScreenDump::clickPoint(*filter));
    auto sheetShown = m_program->waitForNewerDump(
        *dump, [](const screentest::ScreenDump& later) { return later.window("sheet") != nullptr; });
    ASSERT_TRUE(sheetShown) << "Filter opened no sheet\n" << m_program->log();
    Accessible sheet;
    EXPECT_TRUE(told(opened, [&](const Accessible& object) {
        if (object.role() != "dialog") return false;
        sheet = object;
        return true;
    })) << "no event for the sheet that opened";
    auto tagName = waitFor(
        [](const Accessible& object) {
            return object.role() == "entry" && object.name() == "Tag name" && object.has("focused");
        },
        "the sheet's focused Tag name field");
    ASSERT_TRUE(tagName);

    typed.clear();
    display.type("Make");
    EXPECT_TRUE(told(typed, [&](const Accessible& object) { return object == tagName; }))
        << "no text event from the field";
    EXPECT_TRUE(AccessibilityBus::pumpUntil([&] { return tagName.text() == "Make"; }, 30))
        << "the field reads " << tagName.text().value_or("nothing");

    closed.clear();
    display.key("Escape");
    EXPECT_TRUE(told(closed, [&](const Accessible& object) { return sheet && object == sheet; }))
        << "no event for the sheet that went";
    EXPECT_TRUE(AccessibilityBus::pumpUntil(
        [&] {
            return !m_application.find([](const Accessible& object) { return object.role() == "dialog"; });
        },
        30))
        << "the sheet is still on the bus";
}

TEST_F(AccessibilityScreen, theMoviesPlayerReadsAsItsFileAndItsPlaceAndItsPlayButtonPlaysIt) {
    // A person opens a movie: the screen reader reads the player by the movie's name with where it is in
    // the movie, finds the button that plays it by what a press does, and presses it.
    const std::string folder = accessibilityFolder("player/movie");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string movie = folder + "/grey.mp4";
    const auto made = screentest::runCommand({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                              "color=c=gray:s=160x120:r=10:d=6", "-c:v", "libx264", "-preset",
                                              "ultrafast", "-pix_fmt", "yuv420p", movie},
                                             screentest::Errors::inOutput);
    ASSERT_TRUE(made.succeeded) << "ffmpeg could not make the movie: " << made.output;
    start("player", {movie});
    auto player = waitFor(
        [](const Accessible& object) {
            return object.role() == "image" && object.name() == "grey.mp4" &&
                   object.description() == "time 0.00 of 6.00, paused";
        },
        "the player named by its movie and read at its start");
    ASSERT_TRUE(player);
    // The player's times name its own scrubber, not the tag table beside it.
    auto table = m_application.find([](const Accessible& object) { return object.role() == "table"; });
    ASSERT_TRUE(table);
    EXPECT_EQ(table.name().find(":0"), std::string::npos) << "the table is named by a time: " << table.name();
    auto play = withRoleAndName(player, "push button", "Play");
    ASSERT_TRUE(play) << "no Play button in " << describe(player);
    ASSERT_TRUE(play.doAction("click"));
    EXPECT_TRUE(AccessibilityBus::pumpUntil([&] { return player.description().ends_with(", playing"); }, 30))
        << "the player reads " << player.description();
    EXPECT_TRUE(AccessibilityBus::pumpUntil([&] { return play.name() == "Pause"; }, 30))
        << "the button reads " << play.name();
}
