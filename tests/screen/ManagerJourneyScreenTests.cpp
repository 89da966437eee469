// The managers of presets, tag sets and keywords walked on a real X server as a person walks them, with
// the mouse and the keyboard only: each journey ends by reading what the person meant to change in the
// files (exiftool) and the stores, and by checking that what they did not mean to change stayed as it was.
#include "screen/harness/Chooser.h"
#include "screen/harness/Command.h"
#include "screen/harness/Files.h"
#include "screen/harness/FolderWait.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/ShownText.h"
#include "screen/harness/XDisplay.h"
#include "screen/harness/XServer.h"

#include <graphics/Bitmap.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using screentest::clickAndWait;
using screentest::fileBytes;
using screentest::samplePhotos;
using screentest::ScreenDump;
using screentest::ScreenProgram;
using screentest::shownText;
using screentest::startLimitSeconds;
using screentest::tagValue;
using screentest::writeScreenPicture;

std::string managerJourneyFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/managers/" + name;
}

// The settings and data folders that program runs of one journey share, as one person's are.
std::map<std::string, std::string> sharedHome(const std::string& folder) {
    std::filesystem::create_directories(folder + "/config");
    std::filesystem::create_directories(folder + "/data");
    return {
        {"XDG_CONFIG_HOME", folder + "/config"}, {"XDG_DATA_HOME", folder + "/data"}, {"VL_HIDE_CARET", "1"}};
}

nlohmann::json readJSON(const std::string& path) {
    return nlohmann::json::parse(fileBytes(path), nullptr, false);
}

// The row views of a view-based table or outline, top to bottom, each with the texts it shows.
struct ShownRow {
    graphics::Rect frame;
    std::vector<std::string> texts;
};

std::vector<ShownRow> shownRows(const nlohmann::json& table) {
    std::vector<ShownRow> rows;
    for (const auto& view : table.value("subviews", nlohmann::json::array())) {
        if (view.value("class", std::string()).find("RowView") == std::string::npos) continue;
        ShownRow row{ScreenDump::frame(view), screentest::textsBelow(view)};
        rows.push_back(std::move(row));
    }
    std::sort(rows.begin(), rows.end(),
              [](const ShownRow& a, const ShownRow& b) { return a.frame.minY() < b.frame.minY(); });
    return rows;
}

// The first text of each shown row: the names a person reads down the list.
std::vector<std::string> tableRowNames(const nlohmann::json* table) {
    std::vector<std::string> names;
    if (!table) return names;
    for (const auto& row : shownRows(*table))
        names.push_back(row.texts.empty() ? std::string() : row.texts.front());
    return names;
}

// The row that shows the text; none when no row does.
std::optional<graphics::Rect> rowShowing(const nlohmann::json* table, const std::string& text) {
    if (!table) return std::nullopt;
    for (const auto& row : shownRows(*table))
        if (std::find(row.texts.begin(), row.texts.end(), text) != row.texts.end()) return row.frame;
    return std::nullopt;
}

bool isShown(const nlohmann::json* view) {
    return view && view->value("enabled", false) && ScreenDump::frame(*view).width() > 0;
}

// Whether a grid cell on the screen shows a photo, not the bare background with a spinner at its middle:
// most of its left half is darker than the window.
bool showsPicture(const graphics::Bitmap& cell) {
    int dark = 0;
    int counted = 0;
    for (int y = cell.height / 4; y < cell.height * 3 / 4; y += 4)
        for (int x = cell.width / 8; x < cell.width * 3 / 8; x += 4) {
            const auto* p = cell.pixel(x, y);
            ++counted;
            if (p[0] + p[1] + p[2] < 3 * 200) ++dark;
        }
    return counted > 0 && dark * 2 > counted;
}

} // namespace

TEST(PresetJourneyOnScreen, aSearchAndReplacePresetMadeInTheWizardReplacesTheTextOfTheChosenFiles) {
    // In the preset manager the person makes a preset, names it, and adds an edit through the wizard:
    // the tag Artist, the action Find and replace, a find and a replacement text typed with no Return,
    // then Save. Closing the manager keeps it. In the host's file list they select two of three photos
    // and choose the preset from the Apply Preset pull-down: the two hold the replaced text, the third
    // is untouched.
    const std::string folder = managerJourneyFolder("wizard");
    std::filesystem::remove_all(folder);
    const auto home = sharedHome(folder + "/home");
    const auto photos = samplePhotos(folder + "/photos", {"a.jpg", "b.jpg", "c.jpg"});
    const std::string original = fileBytes(photos[2]);
    ASSERT_EQ(tagValue(photos[0], "EXIF:Artist"), "Velloran for Photos");
    screentest::XServer server;
    screentest::XDisplay display(server.display());
    {
        ScreenProgram program(server, folder + "/manager", {{"--window", "PresetManagerWindow"}, home});
        auto dump = program.waitForDump(
            [](const ScreenDump& later) {
                return isShown(later.find(ScreenDump::ofClass("ToolbarItemView").titled("Create")));
            },
            startLimitSeconds);
        ASSERT_TRUE(dump) << program.log();

        // Create, New Preset: a group holding an untitled preset, selected.
        auto menu =
            clickAndWait(program, display, *dump, ScreenDump::ofClass("ToolbarItemView").titled("Create"),
                         [](const ScreenDump& later) { return later.menuItem("New Preset") != nullptr; });
        ASSERT_TRUE(menu) << "the Create button opened no menu\n" << program.log();
        display.click(ScreenDump::clickPoint(menu->menuItemAt("New Preset")));
        auto created = program.waitForNewerDump(*menu, [](const ScreenDump& later) {
            const auto* editions = later.find(ScreenDump::identifier("editions").in("window"));
            return later.menus().empty() && editions && ScreenDump::rowCount(*editions) == 3;
        });
        ASSERT_TRUE(created) << "New Preset showed no preset\n" << program.log();

        // The Name row opens the name sheet; the typed name counts without Return.
        const auto& nameRow = created->at(ScreenDump::identifier("editions").in("window"))["rows"][1];
        display.click(ScreenDump::clickPoint(nameRow));
        auto nameSheet = program.waitForNewerDump(*created, [](const ScreenDump& later) {
            return later.find(ScreenDump::outlet("valueTextField").in("sheet")) != nullptr;
        });
        ASSERT_TRUE(nameSheet) << "the Name row opened no sheet\n" << program.log();
        display.type("Fix Artist");
        auto named = program.waitForNewerDump(*nameSheet, [](const ScreenDump& later) {
            return shownText(later, ScreenDump::outlet("valueTextField").in("sheet")) == "Fix Artist";
        });
        ASSERT_TRUE(named) << "the name sheet's field did not take the typing\n" << program.log();
        auto renamed =
            clickAndWait(program, display, *named, ScreenDump::outlet("validateButton").in("sheet"),
                         [](const ScreenDump& later) {
                             return !later.window("sheet") &&
                                    rowShowing(later.find(ScreenDump::identifier("presets")), "Fix Artist");
                         });
        ASSERT_TRUE(renamed) << "the preset does not show its new name\n" << program.log();

        // Add Edit…: the wizard, on its tag page. The search narrows the catalogue to one Artist.
        auto wizard = clickAndWait(
            program, display, *renamed, ScreenDump::outlet("addEditionButton"), [](const ScreenDump& later) {
                const auto* tags = later.find(ScreenDump::identifier("tags").in("sheet"));
                return tags && !shownRows(*tags).empty();
            });
        ASSERT_TRUE(wizard) << "Add Edit opened no wizard with the tags\n" << program.log();
        writeScreenPicture(display, ScreenDump::frame(wizard->windowAt("window")),
                           folder + "/wizard-tags.png");
        display.click(ScreenDump::clickPoint(wizard->at(ScreenDump::outlet("searchField").in("sheet"))));
        display.type("EXIF Artist");
        auto found = program.waitForNewerDump(*wizard, [](const ScreenDump& later) {
            return tableRowNames(later.find(ScreenDump::identifier("tags").in("sheet"))) ==
                   std::vector<std::string>{"Artist"};
        });
        ASSERT_TRUE(found) << "the search did not find the one EXIF Artist\n" << program.log();
        display.click(
            rowShowing(found->find(ScreenDump::identifier("tags").in("sheet")), "Artist").value().center());
        auto tagChosen = program.waitForNewerDump(*found, [](const ScreenDump& later) {
            return isShown(later.find(ScreenDump::outlet("continueButton").in("sheet")));
        });
        ASSERT_TRUE(tagChosen) << "choosing the tag showed no Continue\n" << program.log();
        auto actions = clickAndWait(
            program, display, *tagChosen, ScreenDump::outlet("continueButton").in("sheet"),
            [](const ScreenDump& later) {
                return rowShowing(later.find(ScreenDump::identifier("actions")), "Find and replace")
                    .has_value();
            });
        ASSERT_TRUE(actions) << "Continue did not list the actions\n" << program.log();
        display.click(rowShowing(actions->find(ScreenDump::identifier("actions")), "Find and replace")
                          .value()
                          .center());
        auto actionChosen = program.waitForNewerDump(*actions, [](const ScreenDump& later) {
            const auto* next = later.find(ScreenDump::outlet("continueButton").in("sheet"));
            return isShown(next) && next->value("title", std::string()) == "Continue";
        });
        ASSERT_TRUE(actionChosen) << "Find and replace did not lead on to its settings\n" << program.log();
        auto settings =
            clickAndWait(program, display, *actionChosen, ScreenDump::outlet("continueButton").in("sheet"),
                         [](const ScreenDump& later) {
                             const auto* save = later.find(ScreenDump::outlet("continueButton").in("sheet"));
                             return later.find(ScreenDump::outlet("findTextField").in("sheet")) &&
                                    isShown(save) && save->value("title", std::string()) == "Save";
                         });
        ASSERT_TRUE(settings) << "the settings page did not show with its Save\n" << program.log();

        // Typed, with no Return and no Tab, then Save.
        display.click(ScreenDump::clickPoint(settings->at(ScreenDump::outlet("findTextField").in("sheet"))));
        display.type("Photos");
        display.click(
            ScreenDump::clickPoint(settings->at(ScreenDump::outlet("replaceTextField").in("sheet"))));
        display.type("Pictures");
        auto typed = program.waitForNewerDump(*settings, [](const ScreenDump& later) {
            return shownText(later, ScreenDump::outlet("replaceTextField").in("sheet")) == "Pictures";
        });
        ASSERT_TRUE(typed) << program.log();
        writeScreenPicture(display, ScreenDump::frame(typed->windowAt("window")),
                           folder + "/wizard-settings.png");
        auto saved = clickAndWait(program, display, *typed, ScreenDump::outlet("continueButton").in("sheet"),
                                  [](const ScreenDump& later) {
                                      return !later.window("sheet") &&
                                             rowShowing(later.find(ScreenDump::identifier("presets")), "1");
                                  });
        ASSERT_TRUE(saved) << "Save did not add the edit to the preset\n" << program.log();
        writeScreenPicture(display, ScreenDump::frame(saved->windowAt("window")),
                           folder + "/manager-saved.png");

        const auto manager = ScreenDump::frame(saved->windowAt("window"));
        ASSERT_TRUE(display.closeWindowAt(manager.center()));
        EXPECT_TRUE(screentest::endsWell(program, "when the manager closed"));
    }
    const auto store = readJSON(home.at("XDG_DATA_HOME") + "/velloran/Presets/Presets.json");
    ASSERT_TRUE(store.is_object()) << "no preset store was written";
    const auto& preset = store["groups"][0]["presets"][0];
    EXPECT_EQ(preset["name"], "Fix Artist");
    ASSERT_EQ(preset["entries"].size(), 1u) << preset.dump();
    EXPECT_EQ(preset["entries"][0]["tagName"], "EXIF:Artist");
    const auto& replace = preset["entries"][0]["edition"]["searchAndReplace"]["_0"];
    EXPECT_EQ(replace["search"], "Photos") << preset.dump();
    EXPECT_EQ(replace["value"], "Pictures") << preset.dump();

    // The host's file list over the photos, in the same home: the preset is in its pull-down.
    ScreenProgram program(server, folder + "/files",
                          {{"--window", "FileCollectionViewItem", photos[0], photos[1], photos[2]}, home});
    auto grid = program.waitForDump(
        [](const ScreenDump& later) {
            return screentest::fileGridNames(later).size() == 3 &&
                   isShown(later.find(ScreenDump::identifier("presets")));
        },
        startLimitSeconds);
    ASSERT_TRUE(grid) << program.log();
    const auto engines = program.children();
    // The person waits for the pictures: a click beside a picture that has not come yet hits no photo.
    // a.jpg comes selected; a Ctrl-click on b.jpg adds it.
    const auto item = [](const ScreenDump& later, std::size_t index) {
        const auto* files = later.find(ScreenDump::identifier("files").in("window"));
        const auto items = files ? files->value("items", nlohmann::json::array()) : nlohmann::json::array();
        return index < items.size() ? ScreenDump::frame(items[index]) : graphics::Rect();
    };
    auto pictured = program.waitForDump([&](const ScreenDump& later) {
        const auto second = item(later, 1);
        return !second.isEmpty() && showsPicture(display.capture(second));
    });
    ASSERT_TRUE(pictured) << "b.jpg's picture did not show\n" << program.log();
    display.clickWith(item(*pictured, 1).center(), {"Control_L"});
    auto selected = program.waitForNewerDump(*pictured, [](const ScreenDump&) { return true; });
    ASSERT_TRUE(selected) << "the Ctrl-click changed nothing on the screen\n" << program.log();
    auto pulled = clickAndWait(program, display, *selected, ScreenDump::identifier("presets"),
                               [](const ScreenDump& later) { return later.menuItem("Untitled") != nullptr; });
    ASSERT_TRUE(pulled) << "the pull-down shows no group of presets\n" << program.log();
    display.moveTo(ScreenDump::clickPoint(pulled->menuItemAt("Untitled")));
    auto submenu = program.waitForNewerDump(*pulled, [](const ScreenDump& later) {
        const auto* item = later.menuItem("Fix Artist");
        return item && ScreenDump::frame(*item).width() > 0;
    });
    ASSERT_TRUE(submenu) << "the group's submenu does not show the preset\n" << program.log();
    writeScreenPicture(
        display,
        ScreenDump::frame(submenu->windowAt("window")).unionWith(ScreenDump::frame(submenu->menus().back())),
        folder + "/apply-preset.png");
    display.click(ScreenDump::clickPoint(submenu->menuItemAt("Fix Artist")));
    ASSERT_TRUE(
        program.waitForNewerDump(*submenu, [](const ScreenDump& later) { return later.menus().empty(); }));

    // The write runs in the background; closing the list waits for it, then the program ends.
    const auto list = ScreenDump::frame(grid->windowAt("window"));
    ASSERT_TRUE(display.closeWindowAt(list.center()));
    EXPECT_TRUE(
        screentest::endsWell(program, "after its write", screentest::Ending::statusZero, engines, 120));
    EXPECT_EQ(tagValue(photos[0], "EXIF:Artist"), "Velloran for Pictures");
    EXPECT_EQ(tagValue(photos[1], "EXIF:Artist"), "Velloran for Pictures");
    EXPECT_TRUE(fileBytes(photos[2]) == original) << "the photo that was not selected was written";
}

namespace {

// The preset manager's outline as a person reads it: group and preset names, top to bottom.
std::vector<std::string> outlineNames(const ScreenDump& dump) {
    return tableRowNames(dump.find(ScreenDump::identifier("presets").in("window")));
}

// The store's groups as "Group(preset,preset)", in order.
std::string storedGroups(const std::string& storePath) {
    const auto store = readJSON(storePath);
    std::string text;
    for (const auto& group : store.value("groups", nlohmann::json::array())) {
        text += (text.empty() ? "" : ",") + group.value("name", std::string()) + "(";
        bool first = true;
        for (const auto& preset : group.value("presets", nlohmann::json::array())) {
            text += (first ? "" : ",") + preset.value("name", std::string());
            first = false;
        }
        text += ")";
    }
    return text;
}

} // namespace

TEST(PresetJourneyOnScreen, aPresetDraggedIntoAnotherGroupStaysThereWhenTheManagerIsOpenedAgain) {
    // The person drags the preset Rome from the group Travel onto the group Studio and closes the
    // manager; opened again, it shows Rome first in Studio, as the store holds it, and counts the same
    // three presets all along.
    const std::string folder = managerJourneyFolder("drag");
    std::filesystem::remove_all(folder);
    const auto home = sharedHome(folder + "/home");
    const std::string store = home.at("XDG_DATA_HOME") + "/velloran/Presets/Presets.json";
    std::filesystem::create_directories(std::filesystem::path(store).parent_path());
    std::ofstream(store) << R"({"format": "velloran.presets", "version": 1, "groups": [
        {"name": "Travel", "detail": "", "presets": [{"name": "Paris", "detail": "", "entries": []},
                                                    {"name": "Rome", "detail": "", "entries": []}]},
        {"name": "Studio", "detail": "", "presets": [{"name": "Portrait", "detail": "", "entries": []}]}]})";
    const std::vector<std::string> moved{"Travel", "Paris", "Studio", "Rome", "Portrait"};
    const auto subtitle = [](const ScreenDump& dump) {
        const auto* window = dump.window("window");
        return window ? window->value("subtitle", std::string()) : std::string();
    };
    screentest::XServer server;
    screentest::XDisplay display(server.display());
    {
        ScreenProgram program(server, folder + "/first", {{"--window", "PresetManagerWindow"}, home});
        auto dump = program.waitForDump(
            [](const ScreenDump& later) { return outlineNames(later).size() == 5; }, startLimitSeconds);
        ASSERT_TRUE(dump) << program.log();
        ASSERT_EQ(outlineNames(*dump),
                  (std::vector<std::string>{"Travel", "Paris", "Rome", "Studio", "Portrait"}));
        const auto* outline = dump->find(ScreenDump::identifier("presets").in("window"));
        const auto from = *rowShowing(outline, "Rome");
        const auto onto = *rowShowing(outline, "Studio");
        display.moveTo(from.center());
        display.press(1);
        display.moveInSteps(from.center(), onto.center(), 12);
        display.release(1);
        auto dropped = program.waitForNewerDump(
            *dump, [&](const ScreenDump& later) { return outlineNames(later) == moved; });
        ASSERT_TRUE(dropped) << "the preset did not move into the other group\n" << program.log();
        writeScreenPicture(display, ScreenDump::frame(dropped->windowAt("window")), folder + "/dropped.png");
        EXPECT_EQ(subtitle(*dropped), "Presets in all: 3");

        ASSERT_TRUE(display.closeWindowAt(ScreenDump::frame(dropped->windowAt("window")).center()));
        EXPECT_TRUE(screentest::endsWell(program, "when the manager closed"));
    }
    EXPECT_EQ(storedGroups(store), "Travel(Paris),Studio(Rome,Portrait)");

    ScreenProgram program(server, folder + "/again", {{"--window", "PresetManagerWindow"}, home});
    auto reopened = program.waitForDump(
        [](const ScreenDump& later) { return outlineNames(later).size() == 5; }, startLimitSeconds);
    ASSERT_TRUE(reopened) << program.log();
    EXPECT_EQ(outlineNames(*reopened), moved);
    writeScreenPicture(display, ScreenDump::frame(reopened->windowAt("window")), folder + "/reopened.png");
}

namespace {

// The stored tag set's entries: a section's name, or a tag's name.
std::vector<std::string> storedEntries(const std::string& path) {
    std::vector<std::string> names;
    const auto stored = readJSON(path);
    if (!stored.is_object()) return names;
    for (const auto& entry : stored.value("entries", nlohmann::json::array())) {
        if (entry.contains("tagName"))
            names.push_back(entry["tagName"].value("_0", std::string()));
        else if (entry.contains("section"))
            names.push_back("section " + entry["section"]["_0"].value("name", std::string()));
    }
    return names;
}

} // namespace

TEST(TagSetJourneyOnScreen, aDraggedRowKeepsItsPlaceAndASecondDeleteAtOnceRemovesNothingMore) {
    // In the tag set sheet the person drags Lens Model above Make, selects Create Date and presses
    // Delete twice at once: the first removes Create Date, the second finds nothing selected and
    // removes nothing. The list and the stored set keep the dragged order.
    const std::string folder = managerJourneyFolder("tagset");
    std::filesystem::remove_all(folder);
    const auto home = sharedHome(folder + "/home");
    const std::string store = home.at("XDG_DATA_HOME") + "/velloran/TagSets/images.json";
    screentest::XServer server;
    screentest::XDisplay display(server.display());
    ScreenProgram program(server, folder + "/run", {{"--window", "TagManageOptionsWindow"}, home});
    const auto list = [](const ScreenDump& dump) {
        return dump.find(ScreenDump::outlet("displayedEntriesTableView").in("sheet"));
    };
    auto dump = program.waitForDump(
        [&](const ScreenDump& later) { return screentest::cellTexts(list(later)).size() > 8; },
        startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    const auto before = screentest::cellTexts(list(*dump));
    ASSERT_EQ(std::vector<std::string>(before.begin(), before.begin() + 6),
              (std::vector<std::string>{"EXIF", "- Make", "- Camera Model Name", "- Lens Model",
                                        "- Date/Time Original", "- Create Date"}));

    // Lens Model carried over the top edge of Make.
    const auto& rows = (*list(*dump))["rows"];
    const auto from = ScreenDump::frame(rows[3]);
    const auto onto = ScreenDump::frame(rows[1]);
    const graphics::Point end{onto.midX(), onto.minY() + onto.height() * 0.1};
    display.moveTo(from.center());
    display.press(1);
    display.moveInSteps(from.center(), end, 12);
    display.release(1);
    auto dragged = before;
    dragged.erase(dragged.begin() + 3);
    dragged.insert(dragged.begin() + 1, "- Lens Model");
    auto moved = program.waitForNewerDump(
        *dump, [&](const ScreenDump& later) { return screentest::cellTexts(list(later)) == dragged; });
    ASSERT_TRUE(moved) << "the dragged row did not land above Make\n" << program.log();
    const auto storedBefore = storedEntries(store);
    ASSERT_GE(storedBefore.size(), 6u);

    // Create Date selected, then Delete twice, the second with no pause.
    display.click(ScreenDump::clickPoint((*list(*moved))["rows"][5]));
    auto selected = program.waitForNewerDump(*moved, [](const ScreenDump& later) {
        const auto* table = later.find(ScreenDump::outlet("displayedEntriesTableView").in("sheet"));
        return table && (*table)["rows"][5].value("selected", false);
    });
    ASSERT_TRUE(selected) << "a click did not select Create Date\n" << program.log();
    display.key("Delete");
    display.key("Delete");
    // A click on the search field after both: once the screen shows it, both keys have been handled.
    display.click(ScreenDump::clickPoint(selected->at(ScreenDump::outlet("tagsSearchField").in("sheet"))));
    auto deleted = dragged;
    deleted.erase(deleted.begin() + 5);
    auto after = program.waitForNewerDump(*selected, [&](const ScreenDump& later) {
        const auto* window = later.window("sheet");
        const auto shown = screentest::cellTexts(list(later));
        // The rows in sight, one more of them come up from below.
        return window && window->value("firstResponder", std::string()) == "tagsSearchField" &&
               shown.size() > deleted.size() && std::equal(deleted.begin(), deleted.end(), shown.begin());
    });
    ASSERT_TRUE(after) << "the list does not show Create Date alone deleted\n" << program.log();
    writeScreenPicture(display, ScreenDump::frame(after->windowAt("sheet")), folder + "/after-deletes.png");
    for (const auto& shown : (*list(*after))["rows"])
        EXPECT_FALSE(shown.value("selected", false)) << "row " << shown["row"] << " is selected";

    auto expectedStore = storedBefore;
    expectedStore.erase(std::find(expectedStore.begin(), expectedStore.end(), "EXIF:CreateDate"));
    EXPECT_EQ(storedEntries(store), expectedStore);
    EXPECT_EQ(std::vector<std::string>(expectedStore.begin(), expectedStore.begin() + 5),
              (std::vector<std::string>{"section EXIF", "EXIF:LensModel", "EXIF:Make", "EXIF:Model",
                                        "EXIF:DateTimeOriginal"}));

    display.click(
        ScreenDump::clickPoint(after->at(ScreenDump::ofClass("Button").titled("Close").in("sheet"))));
    EXPECT_TRUE(screentest::endsWell(program, "with Close"));
}

namespace {

// The keyword outline's names, top to bottom.
std::vector<std::string> keywordNames(const ScreenDump& dump) {
    return tableRowNames(dump.find(ScreenDump::identifier("keywords").in("window")));
}

// Picks an item of the keyword window's Files menu, and waits for the chooser it opens.
std::optional<ScreenDump> openChooser(ScreenProgram& program, screentest::XDisplay& display,
                                      const ScreenDump& dump, const std::string& item) {
    auto menu = clickAndWait(program, display, dump, ScreenDump::ofClass("ToolbarItemView").titled("Files"),
                             [&](const ScreenDump& later) {
                                 const auto* shown = later.menuItem(item);
                                 return shown && shown->value("enabled", false);
                             });
    if (!menu) return std::nullopt;
    display.click(ScreenDump::clickPoint(menu->menuItemAt(item)));
    return program.waitForNewerDump(*menu, screentest::chooserAsks);
}

} // namespace

TEST(KeywordJourneyOnScreen, anImportedKeywordFileRenamedAndExportedReadsBackAsTheSameTree) {
    // The person imports a keyword file through the file chooser, opens the tree with the arrow keys,
    // double-clicks Italy and types Italia over it with no Return, saves, then exports the top keyword
    // through the chooser: the file written holds the same tree, with the new name. The imported file
    // is untouched.
    const std::string folder = managerJourneyFolder("keywords");
    std::filesystem::remove_all(folder);
    const auto home = sharedHome(folder + "/home");
    const std::string imported = folder + "/keywords.txt";
    const std::string tree = "Subjects\n"
                             "\tPlaces\n"
                             "\t\t#Europe\n"
                             "\t\t\t=Old World\n"
                             "\t\t\tFrance\n"
                             "\t\t\tItaly\n"
                             "\t\t\t\tRome\n"
                             "\tPeople\n"
                             "\t\t@Ada Lovelace\n";
    std::ofstream(imported, std::ios::binary) << tree;
    screentest::XServer server;
    screentest::XDisplay display(server.display());
    ScreenProgram program(server, folder + "/run", {{"--window", "KeywordManagerWindow"}, home});
    auto dump = program.waitForDump(
        [](const ScreenDump& later) {
            return isShown(later.find(ScreenDump::ofClass("ToolbarItemView").titled("Files")));
        },
        startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();

    auto opening = openChooser(program, display, *dump, "Import Keywords…");
    ASSERT_TRUE(opening) << "Import Keywords… opened no chooser\n" << program.log();
    auto location = screentest::openLocationField(program, display, *opening);
    ASSERT_TRUE(location) << "Ctrl-L opened no location field";
    auto typed = screentest::typeInChooser(program, display, *location, imported);
    ASSERT_TRUE(typed) << program.log();
    display.key("Return");
    auto shown = program.waitForNewerDump(*typed, [](const ScreenDump& later) {
        return !screentest::chooser(later) && keywordNames(later) == std::vector<std::string>{"Subjects"};
    });
    ASSERT_TRUE(shown) << "the imported keywords do not show\n" << program.log();

    // The tree opened a level at a time: Right opens the selected keyword, Down goes to the next.
    display.click(rowShowing(shown->find(ScreenDump::identifier("keywords")), "Subjects").value().center());
    for (const char* key : {"Right", "Down", "Right", "Down", "Right"})
        display.key(key);
    auto opened = program.waitForNewerDump(*shown, [](const ScreenDump& later) {
        return keywordNames(later) ==
               std::vector<std::string>{"Subjects", "Places", "Europe", "France", "Italy", "People"};
    });
    ASSERT_TRUE(opened) << "the arrow keys did not open the tree down to Italy\n" << program.log();
    writeScreenPicture(display, ScreenDump::frame(opened->windowAt("window")), folder + "/opened.png");

    display.click(rowShowing(opened->find(ScreenDump::identifier("keywords")), "Italy").value().center(), 1,
                  2);
    auto sheet = program.waitForNewerDump(*opened, [](const ScreenDump& later) {
        const auto* name = later.find(ScreenDump::outlet("valueTextField").in("sheet"));
        return name && name->value("text", std::string()) == "Italy";
    });
    ASSERT_TRUE(sheet) << "a double click on Italy opened no keyword sheet\n" << program.log();
    display.key("a", {"Control_L"});
    display.type("Italia");
    auto renamed = program.waitForNewerDump(*sheet, [](const ScreenDump& later) {
        return shownText(later, ScreenDump::outlet("valueTextField").in("sheet")) == "Italia";
    });
    ASSERT_TRUE(renamed) << program.log();
    auto saved = clickAndWait(program, display, *renamed, ScreenDump::outlet("validateButton").in("sheet"),
                              [](const ScreenDump& later) {
                                  return !later.window("sheet") &&
                                         rowShowing(later.find(ScreenDump::identifier("keywords")), "Italia");
                              });
    ASSERT_TRUE(saved) << "Save did not rename the keyword\n" << program.log();

    display.click(rowShowing(saved->find(ScreenDump::identifier("keywords")), "Subjects").value().center());
    auto selected = program.waitForNewerDump(*saved, [](const ScreenDump& later) {
        const auto* outline = later.find(ScreenDump::identifier("keywords"));
        return outline && (*outline)["rows"][0].value("selected", false);
    });
    ASSERT_TRUE(selected) << program.log();
    auto saving = openChooser(program, display, *selected, "Export Keyword…");
    ASSERT_TRUE(saving) << "Export Keyword… opened no chooser\n" << program.log();
    display.key("a", {"Control_L"});
    typed = screentest::typeInChooser(program, display, *saving, folder + "/exported");
    ASSERT_TRUE(typed) << program.log();
    display.key("Return");
    ASSERT_TRUE(
        program.waitForNewerDump(*typed, [](const ScreenDump& later) { return !screentest::chooser(later); }))
        << "the chooser did not take the name\n"
        << program.log();
    const std::string exported = folder + "/exported.txt";
    // The file is written in the background.
    ASSERT_TRUE(screentest::waitForFolderChange(folder, 30,
                                                [&]() -> std::optional<std::filesystem::path> {
                                                    if (fileBytes(exported).size() >= tree.size())
                                                        return exported;
                                                    return std::nullopt;
                                                }))
        << "no keyword file was exported\n"
        << program.log();
    std::string expected = tree;
    expected.replace(expected.find("Italy"), 5, "Italia");
    EXPECT_EQ(fileBytes(exported), expected);
    EXPECT_EQ(fileBytes(imported), tree) << "the imported file was written";

    ASSERT_TRUE(display.closeWindowAt(ScreenDump::frame(typed->windowAt("window")).center()));
    EXPECT_TRUE(screentest::endsWell(program, "when the keywords closed", screentest::Ending::clean));
}
