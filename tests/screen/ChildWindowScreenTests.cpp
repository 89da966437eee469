// Sheets and menus over the extension's window on a real X server, used with the keyboard and the
// mouse as a person uses them.
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/ShownText.h"
#include "screen/harness/XDisplay.h"
#include "screen/harness/XServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <tuple>

namespace {

using screentest::ScreenDump;
using screentest::ScreenProgram;
using screentest::sheetSearchText;
using screentest::showsTheExtensionTable;
using screentest::startLimitSeconds;
using screentest::writeScreenPicture;

// Each test passes a name of its own, so its photo, its run folder and its pictures stay apart
// from the other test's.
std::string childFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/child/" + name;
}

// Both strings are taken by value, so lowering them leaves the caller's untouched. An empty part
// is found in any text.
bool containsIgnoringCase(std::string text, std::string part) {
    auto lower = [](std::string& s) {
        // The lambda takes unsigned char because std::tolower is undefined for negative values,
        // which a byte of an accented UTF-8 letter would be where char is signed.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    };
    lower(text);
    lower(part);
    return text.find(part) != std::string::npos;
}

} // namespace

// Each step acts on the last dump and then waits for a newer one that shows its effect, so a state
// from before the click or the typing cannot pass for its result.
TEST(SheetOnScreen, itsSearchFieldFiltersTheRowsAsAPersonTypesAccentsAndDeadKeysIncluded) {
    // The person opens the tag set sheet, types in its search field: the list narrows to the matching
    // tags. An é typed on a keyboard that has it, and one made with a dead accent, both arrive as é.
    const std::string folder = childFolder("typing");
    const std::string photo = screentest::samplePhoto(folder);
    screentest::XServer server;
    ScreenProgram program(server, folder + "/run", {{photo}, {{"VL_HIDE_CARET", "1"}}});
    auto dump = program.waitForDump(showsTheExtensionTable, startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    screentest::XDisplay display(server.display());

    display.click(ScreenDump::clickPoint(dump->at(ScreenDump::outlet("manageButton"))));
    // More than five rows means the list has been filled, not just that the sheet is up, so the
    // count taken from this dump is a fair start for the filter to narrow.
    auto sheet = program.waitForNewerDump(*dump, [](const ScreenDump& later) {
        const auto* table = later.find(ScreenDump::outlet("availableTagsTableView").in("sheet"));
        return table && ScreenDump::rowCount(*table) > 5;
    });
    ASSERT_TRUE(sheet) << program.log();
    const auto* parent = sheet->window("window");
    ASSERT_TRUE(parent);
    writeScreenPicture(display, ScreenDump::frame(*parent), folder + "/sheet-over-window.png");
    const auto before = ScreenDump::rowCount(sheet->at(ScreenDump::outlet("availableTagsTableView")));

    // Each list's title is on the screen in its header, above the list's first row.
    const auto headers = sheet->findAll(ScreenDump::ofClass("TableHeaderView").in("sheet"));
    // The loop below indexes both headers, so any other count must end the test here. It also
    // relies on their order: the available tags first, then the displayed entries.
    ASSERT_EQ(headers.size(), 2u);
    for (const auto& [header, outlet, title] :
         {std::tuple{headers[0], "availableTagsTableView", "Tags"},
          std::tuple{headers[1], "displayedEntriesTableView", "Tag Set"}}) {
        const auto& cells = (*header)["headerCells"];
        ASSERT_EQ(cells.size(), 1u) << title;
        EXPECT_EQ(cells[0]["title"], title);
        const auto cell = ScreenDump::frame(cells[0]);
        const auto& rows = sheet->at(ScreenDump::outlet(outlet).in("sheet"))["rows"];
        ASSERT_FALSE(rows.empty()) << outlet;
        // Y grows downwards: a header cell that ends at 120 passes over a first row that starts at
        // 120 and fails over one that starts at 119.
        EXPECT_LE(cell.maxY(), ScreenDump::frame(rows[0]).minY()) << title << " is not above its rows";
        // A cell of no height could pass the check above without showing its title.
        EXPECT_GT(cell.height(), 0) << title;
    }

    display.click(ScreenDump::clickPoint(sheet->at(ScreenDump::outlet("tagsSearchField").in("sheet"))));
    display.type("Model Name");
    // The text and the row count are both needed: a part of the words may already narrow the list,
    // and the full text may show before the rows follow it.
    auto filtered = program.waitForNewerDump(*sheet, [&](const ScreenDump& later) {
        const auto* table = later.find(ScreenDump::outlet("availableTagsTableView").in("sheet"));
        return sheetSearchText(later) == "Model Name" && table && ScreenDump::rowCount(*table) < before;
    });
    ASSERT_TRUE(filtered) << "typing did not filter the rows\n" << program.log();
    writeScreenPicture(display, ScreenDump::frame(filtered->windowAt("window")),
                       folder + "/sheet-filtered.png");
    const auto shown =
        screentest::textsBelow(filtered->at(ScreenDump::outlet("availableTagsTableView").in("sheet")));
    // With no texts the loop below would check nothing and pass.
    ASSERT_FALSE(shown.empty());
    for (const auto& text : shown)
        EXPECT_TRUE(containsIgnoringCase(text, "model name")) << text << " does not match the search";

    // Select the search and type over it: é from its own key, then a dead acute and e.
    display.key("a", {"Control_L"});
    display.key("eacute");
    // The dead key types nothing by itself; it joins the e pressed next, so the order matters.
    // With the é before it, the field must read exactly two é, which also shows that the selected
    // search was replaced.
    display.key("dead_acute");
    display.key("e");
    auto accented = program.waitForNewerDump(
        *filtered, [](const ScreenDump& later) { return sheetSearchText(later) == "éé"; });
    EXPECT_TRUE(accented) << "the search field shows \""
                          << sheetSearchText(*program.waitForDump([](auto&) { return true; })) << "\"";
}

TEST(MenusOnScreen, aPopUpMenuDropsFromItsButtonAndAClickOnAnItemReachesTheExtension) {
    // The person opens the jump pop-up, sees its sections listed under the button and picks one: the
    // table scrolls to it. A right click on the table opens its context menu; Escape closes it.
    const std::string folder = childFolder("menus");
    const std::string photo = screentest::samplePhoto(folder);
    screentest::XServer server;
    ScreenProgram program(server, folder + "/run", {{photo}, {}});
    auto dump = program.waitForDump(showsTheExtensionTable, startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    screentest::XDisplay display(server.display());

    const auto* jump = dump->find(ScreenDump::outlet("jumpPopUpButton"));
    ASSERT_TRUE(jump);
    const auto button = ScreenDump::frame(*jump);
    display.click(ScreenDump::clickPoint(*jump));
    // The item must have a width as well as exist, because its frame is where the click on it goes
    // later.
    auto open = program.waitForNewerDump(*dump, [](const ScreenDump& later) {
        const auto* item = later.menuItem("GPS");
        return item && ScreenDump::frame(*item).width() > 0;
    });
    ASSERT_TRUE(open) << "the pop-up menu did not show\n" << program.log();
    const auto menu = ScreenDump::frame(open->menus()[0]);
    // The menu may overlap the button's bottom edge by one pixel: under a button that ends at 130
    // it may start at 129.
    EXPECT_GE(menu.minY(), button.maxY() - 1) << "the menu does not drop from its button";
    EXPECT_NEAR(menu.minX(), button.minX(), 8);
    writeScreenPicture(display, menu.unionWith(ScreenDump::frame(open->windowAt("window"))),
                       folder + "/pop-up-menu.png");

    // Gives the index of the first row the dump lists, or -1 for none. A list that goes from row 0
    // to row 12 counts as scrolled; one that is empty for a moment gives -1 and does not.
    const auto firstRow = [](const ScreenDump& later) {
        const auto& rows = later.at(ScreenDump::outlet("valueTableView"))["rows"];
        return rows.empty() ? -1 : rows[0]["row"].get<int>();
    };
    const int topBefore = firstRow(*open);
    display.click(ScreenDump::clickPoint(open->menuItemAt("GPS")));
    // The menu can close before the table has scrolled, so one dump has to show both.
    auto jumped = program.waitForNewerDump(
        *open, [&](const ScreenDump& later) { return later.menus().empty() && firstRow(later) > topBefore; });
    EXPECT_TRUE(jumped) << "choosing GPS did not scroll the table to it\n" << program.log();

    // A failed jump does not end the test: the context menu is then tried from the last dump there
    // is.
    const auto& current = jumped ? *jumped : *open;
    // Button 3 is the right mouse button in X.
    display.click(ScreenDump::clickPoint(current.at(ScreenDump::outlet("valueTableView"))), 3);
    auto context = program.waitForNewerDump(
        current, [](const ScreenDump& later) { return later.menuItem("Copy Value") != nullptr; });
    ASSERT_TRUE(context) << "a right click opened no context menu\n" << program.log();
    display.key("Escape");
    EXPECT_TRUE(program.waitForNewerDump(*context, [](const ScreenDump& later) {
        return later.menus().empty();
    })) << "Escape did not close the context menu";
}
