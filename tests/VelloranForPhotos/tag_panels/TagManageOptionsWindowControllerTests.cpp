/*
 * Exercises the sheet that edits the tag set of one domain, with the tag catalogue in one table
 * and the set's entries in the other. Buttons, keys, drags, renames and file imports change the
 * set held by the shared TagSetManager, and the table of entries then follows the manager. For
 * that reason most checks compare entries(), read from the manager, and look at the table's rows
 * and selection separately. The fixture stores a known set before a test opens the sheet. Answers
 * to panels and alerts are queued with the driver before the click that raises them.
 */
#include <VelloranForPhotos/tag_panels/TagManageOptionsWindowController.h>

#include "SheetTestSupport.h"

#include <VelloranForPhotos/tag_panels/TagItemSearchEngine.h>

#include <ledgerine/StoreNotices.h>
#include <ledgerine/tagsets/TagSetFile.h>

#include <appkit/Alert.h>
#include <appkit/ClipView.h>
#include <appkit/Event.h>
#include <appkit/MenuItem.h>
#include <appkit/SavePanel.h>
#include <appkit/ScrollView.h>
#include <appkit/SearchField.h>
#include <appkit/TableCell.h>
#include <appkit/TableColumn.h>
#include <appkit/TableHeaderView.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <foundation/Error.h>
#include <foundation/URL.h>

#include <tagwright/TagItem.h>

#include <graphics/RecordingContext.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using foundation::IndexSet;
using foundation::make;
using foundation::Ref;
using ledgerine::TagSection;
using ledgerine::TagSet;
using ledgerine::TagSetManager;
using tagwright::TagItem;
using tagwright::TagName;
using velloran::TagManageOptionsWindowController;
using Entry = TagSet::FlatEntry;

namespace {

// The fixture set is stored under this domain and the controller is pointed at it. The two must
// agree, or the sheet would show a different set from the one the tests read.
constexpr auto domain = TagSetManager::Domain::images;

Entry tag(const TagItem& item) {
    return Entry::tagName(item.name());
}
Entry section(const char* name) {
    return Entry::section(TagSection(name));
}

// The tests count on these seven positions: sections at 0 and 3, known tags at 1, 2, 4 and 5, and
// at 6 a name the catalogue does not hold. The tests also expect Restore Default to bring back
// exactly this set, so a change here affects them as well.
TagSet fixtureSet() {
    return TagSet({section("Dates"), tag(TagItem::itemEXIFDateTimeOriginal()),
                   tag(TagItem::itemEXIFOrientation()), section("Files"), tag(TagItem::itemFileFileName()),
                   tag(TagItem::itemEXIFImageDescription()),
                   Entry::tagName(*TagName::fromRawValue("Unknown:Thing"))});
}

std::string readFile(const std::filesystem::path& path) {
    // Opened as binary so that exported files can be compared byte for byte with the encoder's
    // output.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // when the function returns. Earlier contents are replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

class TagSetSheetTest : public tagpanels_test::SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        // The manager is shared by the tests in this process, so the fixture is stored again
        // before each one. It goes in after the base class's setup and before any sheet is opened.
        TagSetManager::shared()->setTagSet(domain, fixtureSet());
    }
    // The domain is set before the sheet is presented, and settle() lets the catalogue load before
    // the tables are looked up. Tests that open a second sheet call this again and get new tables.
    void open() {
        controller = make<TagManageOptionsWindowController>();
        controller->setTagSetDomain(domain);
        present(controller);
        ASSERT_TRUE(settle());
        available = viewIn<appkit::TableView>("available");
        displayed = viewIn<appkit::TableView>("displayed");
    }
    // Returns a copy, so a list taken before an action stays as it was and can be compared with
    // the one after it.
    static std::vector<Entry> entries() { return TagSetManager::shared()->tagSet(domain).entries; }
    // Takes the search engine's current results to be in the order of the table's rows, so a row
    // number serves for both. A row past the end throws instead of reading outside the list.
    const TagItem* availableItem(std::size_t row) { return controller->searchEngine()->tagItems().at(row); }
    // Waits after the click so that the manager's change has reached the tables. The return value
    // says that the control could be clicked, not that the action changed anything.
    bool click(const char* action) {
        bool clicked = driver().clickControl(sheet, action);
        settle();
        return clicked;
    }

    Ref<TagManageOptionsWindowController> controller;
    Ref<appkit::TableView> available;
    Ref<appkit::TableView> displayed;
};

TEST_F(TagSetSheetTest, listsSectionsTagsAndUnknownTagsWithTheWholeCatalogue) {
    open();
    // No search text is set, so the number of rows must equal the whole catalogue.
    EXPECT_EQ(static_cast<std::size_t>(available->numberOfRows()), TagItem::allCases().size());
    EXPECT_EQ(rowTexts(*available).at(0), "- " + TagItem::allCases()[0]->displayName());
    EXPECT_EQ(rowTexts(*displayed),
              (std::vector<std::string>{"Dates", "- " + TagItem::itemEXIFDateTimeOriginal().displayName(),
                                        "- " + TagItem::itemEXIFOrientation().displayName(), "Files",
                                        "- " + TagItem::itemFileFileName().displayName(),
                                        "- " + TagItem::itemEXIFImageDescription().displayName(),
                                        "- UNKNOWN(Unknown:Thing)"}));
    // The column's one cell is prepared for each row in turn.
    auto bold = [&](int row) {
        return foundation::dynamicCast<appkit::TableTextFieldCell>(displayed->preparedCell(0, row))
            ->font()
            .isBold();
    };
    EXPECT_TRUE(bold(0));
    EXPECT_FALSE(bold(1));
}

// Regression: the sheet drew two empty, borderless tables and a button cut to "Inser…". A person who
// opens it sees the catalogue and the set, each list in its bordered view, and every button's title whole.
TEST_F(TagSetSheetTest, aPersonWhoOpensItSeesBothListsAndEveryTitleWhole) {
    open();
    graphics::RecordingContext context;
    sheet->display(context);
    const auto texts = context.texts();
    // Looks for the exact text among the strings that were drawn. A title cut to "Inser…" is a
    // different string and does not count as "Insert Section".
    auto drawn = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    EXPECT_TRUE(drawn("- " + TagItem::allCases()[0]->displayName())) << "the catalogue's first tag";
    for (const auto& entry : rowTexts(*displayed))
        EXPECT_TRUE(drawn(entry)) << entry;
    for (const auto& table : {available, displayed}) {
        auto scroll = table->enclosingScrollView();
        ASSERT_TRUE(scroll);
        EXPECT_NE(scroll->borderType(), appkit::BorderType::none);
    }
    for (const char* title : {"Insert Tags →", "Insert Section", "Delete", "Up", "Down", "Restore Default",
                              "Import…", "Export…", "Close"})
        EXPECT_TRUE(drawn(title)) << title;
}

// Regression: the sheet showed no column titles, so a person could not tell the catalogue from the set.
// Each list's title stands above its rows; clicking it reorders nothing, since neither list sorts by its
// header; dragging the title's right edge narrows the column.
TEST_F(TagSetSheetTest, eachListsTitleStandsAboveItsRowsAndItsEdgeResizesTheColumn) {
    open();
    const auto availableBefore = rowTexts(*available);
    const auto setBefore = entries();
    graphics::RecordingContext context;
    sheet->display(context);
    const auto texts = context.items(graphics::DisplayItem::Kind::text);
    for (const auto& [table, title] : {std::pair{available, "Tags"}, std::pair{displayed, "Tag Set"}}) {
        auto header = table->headerView();
        ASSERT_TRUE(header) << title;
        // The header cell, the rows' area and the recorded text are all compared in the window's
        // coordinates, which the null target view gives.
        const auto cell = header->convertRectTo(header->headerRectOfColumn(0), nullptr);
        const auto rows = table->enclosingScrollView()->contentView();
        // The title's text alone is not enough, because the same word may be drawn elsewhere in
        // the sheet. It also has to lie inside the header's cell.
        const auto drawn = std::find_if(texts.begin(), texts.end(), [&](const auto& item) {
            return item.text() == title && cell.contains(item.baseRect());
        });
        EXPECT_NE(drawn, texts.end()) << title << " is not drawn in its header";
        // The window's y axis points up, so "above" means that the header's lower edge is at or
        // over the upper edge of the rows.
        EXPECT_GE(cell.minY(), rows->convertRectTo(rows->bounds(), nullptr).maxY())
            << title << " is above the rows";

        ASSERT_TRUE(driver().clickColumnHeader(table, table->tableColumns()[0]->identifier())) << title;
        settle();
        EXPECT_TRUE(table->sortDescriptors().empty()) << title;
    }
    EXPECT_EQ(rowTexts(*available), availableBefore);
    EXPECT_EQ(entries(), setBefore) << "a click on a title leaves the set as it is";
    EXPECT_TRUE(available->selectedRowIndexes().isEmpty());
    EXPECT_TRUE(displayed->selectedRowIndexes().isEmpty());

    const double width = available->tableColumns()[0]->width();
    // A negative distance drags the edge to the left. A column 240 wide, for example, must end at
    // 180, with the change equal to the distance dragged.
    ASSERT_TRUE(driver().dragColumnHeaderEdge(available, available->tableColumns()[0]->identifier(), -60));
    EXPECT_DOUBLE_EQ(available->tableColumns()[0]->width(), width - 60);
}

TEST_F(TagSetSheetTest, insertedTagsGoToTheTopOrBeforeTheSelectedEntryInCatalogueOrder) {
    open();
    available->selectRowIndexes(IndexSet(4), false);
    ASSERT_TRUE(click("insertSelectedTags:"));
    EXPECT_EQ(entries().at(0), Entry::tagName(availableItem(4)->name())) << "no selected entry: the top";

    // The first insertion made the set eight entries long, so this row and the snapshot below
    // refer to that longer set and not to the fixture's positions.
    displayed->selectRowIndexes(IndexSet(5), false);
    auto before = entries();
    IndexSet rows;
    // Added out of order on purpose. The tags must arrive in catalogue order, 2, 7, 9, at
    // positions 5, 6 and 7, and the entry that was selected at 5 moves to 8.
    rows.insert(9);
    rows.insert(2);
    rows.insert(7);
    available->selectRowIndexes(rows, false);
    ASSERT_TRUE(click("insertSelectedTags:"));
    auto after = entries();
    ASSERT_EQ(after.size(), before.size() + 3);
    EXPECT_EQ(after.at(5), Entry::tagName(availableItem(2)->name()));
    EXPECT_EQ(after.at(6), Entry::tagName(availableItem(7)->name()));
    EXPECT_EQ(after.at(7), Entry::tagName(availableItem(9)->name()));
    EXPECT_EQ(after.at(8), before.at(5));
    EXPECT_EQ(displayed->numberOfRows(), static_cast<int>(after.size())) << "the table follows the manager";
}

TEST_F(TagSetSheetTest, aSectionNeedsANameThatIsNotBlank) {
    open();
    auto field = viewIn<appkit::TextField>("section");
    ASSERT_TRUE(driver().type(field, "   "));
    // The button's state and the action's validation are separate paths, and blank text has to
    // disable both.
    EXPECT_FALSE(viewIn<appkit::Button>("insertSection")->isEnabled());
    EXPECT_FALSE(controller->validateAction("insertNewSection:"));
    ASSERT_TRUE(driver().type(field, "Camera"));
    EXPECT_TRUE(viewIn<appkit::Button>("insertSection")->isEnabled());
    // The new section goes before the selected entry, so "Camera" takes position 3 and "Files"
    // moves to 4. The field is then emptied, ready for the next name.
    displayed->selectRowIndexes(IndexSet(3), false);
    ASSERT_TRUE(click("insertNewSection:"));
    EXPECT_EQ(entries().at(3), section("Camera"));
    EXPECT_EQ(field->stringValue(), "");
}

TEST_F(TagSetSheetTest, deleteAndMoveKeepTheSelectionInsideTheSet) {
    open();
    auto fixture = fixtureSet().entries;
    struct Case {
        const char* name;
        const char* action;
        std::size_t row;
        std::size_t selectedAfter;
        std::vector<std::size_t> order; // fixture indexes
    };
    // Moving row 2 up swaps it with row 1, giving the order 0, 2, 1, 3 and so on, and the
    // selection follows the entry to row 1. At either end the entry has nowhere to go, so the set
    // and the selection both stay as they are.
    const Case cases[] = {
        {"upFromTheTop", "moveUpSelectedEntry:", 0, 0, {0, 1, 2, 3, 4, 5, 6}},
        {"up", "moveUpSelectedEntry:", 2, 1, {0, 2, 1, 3, 4, 5, 6}},
        {"down", "moveDownSelectedEntry:", 1, 2, {0, 2, 1, 3, 4, 5, 6}},
        {"downFromTheBottom", "moveDownSelectedEntry:", 6, 6, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes the shared set, so the fixture is put back first. The wait lets the
        // table reload before a row is selected in it.
        TagSetManager::shared()->setTagSet(domain, fixtureSet());
        settle();
        displayed->selectRowIndexes(IndexSet(c.row), false);
        ASSERT_TRUE(click(c.action));
        std::vector<Entry> expected;
        for (auto index : c.order)
            expected.push_back(fixture.at(index));
        EXPECT_EQ(entries(), expected);
        EXPECT_EQ(selected(*displayed), std::vector<std::size_t>{c.selectedAfter});
    }
    // The last case left the fixture's order unchanged, so two rows far apart, the first tag and
    // the last entry, are deleted together from seven entries.
    IndexSet rows;
    rows.insert(1);
    rows.insert(6);
    displayed->selectRowIndexes(rows, false);
    ASSERT_TRUE(click("deleteSelectedEntries:"));
    EXPECT_EQ(entries().size(), fixture.size() - 2);
}

TEST_F(TagSetSheetTest, aSecondDeleteRemovesNothingTheUserDidNotSelect) {
    // Regression: the reload after a Delete kept the old selected rows, which then named the entries
    // that moved up into their place.
    open();
    ASSERT_TRUE(driver().clickRow(displayed, 1));
    ASSERT_TRUE(driver().pressKey(sheet, 51, "\x7f"));
    auto afterFirst = entries();
    ASSERT_EQ(afterFirst.size(), fixtureSet().count() - 1);
    EXPECT_TRUE(displayed->selectedRowIndexes().isEmpty());
    EXPECT_FALSE(viewIn<appkit::Button>("delete")->isEnabled());
    // After the first Delete the entry from row 2 stands at row 1. Had row 1 stayed selected, this
    // second press would remove the Orientation tag, which the user never chose.
    ASSERT_TRUE(driver().pressKey(sheet, 51, "\x7f"));
    EXPECT_EQ(entries(), afterFirst);
}

TEST_F(TagSetSheetTest, theDeleteKeyDeletesOnlyFromTheSetTable) {
    open();
    displayed->selectRowIndexes(IndexSet(1), false);
    ASSERT_TRUE(driver().type(viewIn<appkit::SearchField>("search"), "x", testkit::Driver::Editing::end));
    // The set's table still has row 1 selected while the catalogue has the focus. Calling the
    // controller directly shows that it looks at the focus, not just at the selection, before it
    // deletes.
    sheet->makeFirstResponder(available);
    controller->deleteBackward(nullptr);
    EXPECT_EQ(entries().size(), fixtureSet().count());
    // The click gives the set's table the focus as well as a selection, so the same key now
    // deletes.
    ASSERT_TRUE(driver().clickRow(displayed, 1));
    ASSERT_TRUE(driver().pressKey(sheet, 51, "\x7f"));
    EXPECT_EQ(entries().size(), fixtureSet().count() - 1);

    // The keyboard's other Delete key, which deletes forward in text, deletes the selected entries too.
    ASSERT_TRUE(driver().clickRow(displayed, 1));
    ASSERT_TRUE(driver().pressKey(sheet, appkit::keycode::deleteForward, "\uF728"));
    EXPECT_EQ(entries().size(), fixtureSet().count() - 2);
}

TEST_F(TagSetSheetTest, sectionsAreRenamedInPlaceAndABlankNameKeepsTheOldOne) {
    open();
    EXPECT_FALSE(displayed->editColumn(0, 1)) << "a tag row is not editable";
    // Row 3 holds the section "Files", which can be edited in place. Committing writes the new
    // name to the manager, while a blank name is dropped and the previous one stays.
    ASSERT_TRUE(displayed->editColumn(0, 3));
    displayed->commitEditing(std::string("Documents"));
    settle();
    EXPECT_EQ(entries().at(3), section("Documents"));
    ASSERT_TRUE(displayed->editColumn(0, 3));
    displayed->commitEditing(std::string("  "));
    settle();
    EXPECT_EQ(entries().at(3), section("Documents"));
}

TEST_F(TagSetSheetTest, restoringNeedsNoQuestionAndTheTablesFollow) {
    open();
    displayed->selectRowIndexes(IndexSet(0), false);
    // No answer is queued for the restore that follows, because it acts at once without an alert.
    ASSERT_TRUE(click("deleteSelectedEntries:"));
    ASSERT_EQ(displayed->numberOfRows(), 6);
    ASSERT_TRUE(click("restoreTagSet:"));
    EXPECT_EQ(entries(), fixtureSet().entries);
    EXPECT_EQ(displayed->numberOfRows(), 7);
}

TEST_F(TagSetSheetTest, catalogueTagsDropOnlyBetweenRowsAndTheDropRowIsSelected) {
    open();
    IndexSet rows;
    rows.insert(0);
    rows.insert(1);
    // Dropping on a row is refused, since tags are inserted between entries and never replace one.
    EXPECT_FALSE(driver().dragRows(available, rows, displayed, 2, appkit::TableViewDropOperation::on));
    EXPECT_FALSE(
        driver().dragRows(displayed, IndexSet(1), available, 0, appkit::TableViewDropOperation::above))
        << "entries never go back to the catalogue";
    EXPECT_EQ(entries(), fixtureSet().entries);
    // The two tags land at 2 and 3, but only the drop row, 2, is selected afterwards.
    ASSERT_TRUE(driver().dragRows(available, rows, displayed, 2, appkit::TableViewDropOperation::above));
    settle();
    EXPECT_EQ(entries().at(2), Entry::tagName(availableItem(0)->name()));
    EXPECT_EQ(entries().at(3), Entry::tagName(availableItem(1)->name()));
    EXPECT_EQ(selected(*displayed), std::vector<std::size_t>{2});
    EXPECT_EQ(static_cast<std::size_t>(available->numberOfRows()), TagItem::allCases().size())
        << "copied, not moved";
}

TEST_F(TagSetSheetTest, movedEntriesAreSelectedWhereTheyLand) {
    open();
    auto fixture = fixtureSet().entries;
    // The gap at 6 is counted before the entry leaves row 2. Taking it out moves the later entries
    // up by one, so it lands at 5, and the selection must be there and not at 6.
    ASSERT_TRUE(
        driver().dragRows(displayed, IndexSet(2), displayed, 6, appkit::TableViewDropOperation::above));
    settle();
    EXPECT_EQ(entries().at(5), fixture.at(2));
    EXPECT_EQ(selected(*displayed), std::vector<std::size_t>{5});
    // The first move only rearranged rows 2 to 5, so row 6 still holds the fixture's last entry.
    // It comes from below the gap, nothing shifts above it, and it lands at 2 itself.
    ASSERT_TRUE(
        driver().dragRows(displayed, IndexSet(6), displayed, 2, appkit::TableViewDropOperation::above));
    settle();
    EXPECT_EQ(entries().at(2), fixture.at(6));
    EXPECT_EQ(selected(*displayed), std::vector<std::size_t>{2});
}

TEST_F(TagSetSheetTest, movingSeveralEntriesSelectsOneRow) {
    // The row before the gap when they came from above it, the drop row when from below.
    struct Case {
        const char* name;
        IndexSet rows;
        int dropRow;
        std::vector<std::size_t> order; // fixture indexes
        std::size_t selectedAfter;
    };
    // Moving rows 1 and 2 to gap 5 leaves 0, 3 and 4 in front of them, so they land at 3 and 4 and
    // row 4, just before the gap, is selected. Moving 4 and 5 up to gap 1 selects the drop row, 1.
    // Gap 7 lies after the last of the seven entries, so 0 and 6 end at 5 and 6, with 6 selected.
    const Case cases[] = {
        {"downwards", IndexSet{1, 2}, 5, {0, 3, 4, 1, 2, 5, 6}, 4},
        {"upwards", IndexSet{4, 5}, 1, {0, 4, 5, 1, 2, 3, 6}, 1},
        {"toTheEnd", IndexSet{0, 6}, 7, {1, 2, 3, 4, 5, 0, 6}, 6},
    };
    open();
    auto fixture = fixtureSet().entries;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TagSetManager::shared()->setTagSet(domain, fixtureSet());
        settle();
        ASSERT_TRUE(driver().dragRows(displayed, c.rows, displayed, c.dropRow,
                                      appkit::TableViewDropOperation::above));
        settle();
        std::vector<Entry> expected;
        for (auto index : c.order)
            expected.push_back(fixture.at(index));
        EXPECT_EQ(entries(), expected);
        EXPECT_EQ(selected(*displayed), std::vector<std::size_t>{c.selectedAfter});
    }
}

TEST_F(TagSetSheetTest, anEmptySetIsCommittedExportedAndImportedBack) {
    // Regression: a set whose every entry was deleted was written, but refused when read back.
    open();
    IndexSet all;
    all.insert(foundation::Range{0, fixtureSet().count()});
    displayed->selectRowIndexes(all, false);
    ASSERT_TRUE(click("deleteSelectedEntries:"));
    ASSERT_TRUE(entries().empty());
    // A manager made afresh has not seen the deletion, so loading has to read what was committed
    // to the store. An empty set must count as a valid stored set there.
    auto restarted = make<TagSetManager>();
    EXPECT_NO_THROW(restarted->loadTagSet(domain)) << "the committed empty set loads at the next start";
    EXPECT_TRUE(restarted->tagSet(domain).entries.empty());

    auto path = testFolder() / "Empty.vltagset";
    driver().chooseInNextPanel(path.string());
    ASSERT_TRUE(click("exportTagSetFile:"));
    // The full set is put back between export and import. Without this the set would already be
    // empty, and an import that did nothing would pass.
    ASSERT_TRUE(click("restoreTagSet:"));
    ASSERT_EQ(entries(), fixtureSet().entries);
    driver().chooseInNextPanel(path.string());
    ASSERT_TRUE(click("importTagSetFile:"));
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(displayed->numberOfRows(), 0);
}

TEST_F(TagSetSheetTest, eachTableDragsUnderATypeOfItsOwn) {
    const std::string availableBase = "private.availableTagTableViewRow";
    const std::string displayedBase = "private.displayedEntryTableViewRow";
    expectPrivateDragType(&TagManageOptionsWindowController::availableTagTableViewRowPBType, availableBase);
    expectPrivateDragType(&TagManageOptionsWindowController::displayedEntryTableViewRowPBType, displayedBase);
    // The base names already differ, so they are cut off first. What is compared is the part that
    // follows them, which must differ between the two tables as well.
    EXPECT_NE(
        TagManageOptionsWindowController::availableTagTableViewRowPBType().substr(availableBase.size()),
        TagManageOptionsWindowController::displayedEntryTableViewRowPBType().substr(displayedBase.size()));
}

TEST_F(TagSetSheetTest, aDropFromAnotherSheetIsRefused) {
    open();
    // The second sheet shows the same domain, so its row 0 names an entry that exists here too.
    // The row number cannot give the drag away; it has to be refused because it comes from another
    // table.
    auto other = make<TagManageOptionsWindowController>();
    other->setTagSetDomain(domain);
    // Asking for the window loads its views, so the table can be found without presenting a second
    // sheet.
    auto otherWindow = other->window();
    settle();
    auto otherDisplayed =
        std::dynamic_pointer_cast<appkit::TableView>(driver().view(otherWindow->contentView(), "displayed"));
    EXPECT_FALSE(
        driver().dragRows(otherDisplayed, IndexSet(0), displayed, 4, appkit::TableViewDropOperation::above));
    EXPECT_EQ(entries(), fixtureSet().entries);
}

TEST_F(TagSetSheetTest, importingAGoodFileReplacesTheSet) {
    open();
    // Shares no entry with the fixture, so the comparison below also shows that the import
    // replaces the set and does not add to it.
    TagSet imported({section("Only"), tag(TagItem::itemQuickTimeName())});
    auto path = testFolder() / "mine.vltagsset";
    writeFile(path, ledgerine::TagSetFile::encode(imported));
    driver().chooseInNextPanel(path.string());
    ASSERT_TRUE(click("importTagSetFile:"));
    EXPECT_EQ(entries(), imported.entries);
    EXPECT_EQ(displayed->numberOfRows(), 2);
}

TEST_F(TagSetSheetTest, aBadFileShowsTheImportAlertAndKeepsTheSet) {
    open();
    // Builds valid JSON whose entries hold forty arrays nested in one another, so the file has to
    // be refused for its structure and not for a syntax error.
    std::string deep = R"({"format":"velloran.tagset","version":1,"entries":[)";
    for (int i = 0; i < 40; ++i)
        deep += "[";
    for (int i = 0; i < 40; ++i)
        deep += "]";
    deep += "]}";
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each file breaks at a different stage: text that is not JSON, a number where a name belongs,
    // arrays nested too deeply, an entry of an unknown kind, and no bytes at all. They must all
    // end in the same alert with the set unchanged.
    const Case cases[] = {
        {"notJSON", "this is no tag set"},
        {"wrongTypes", R"({"format":"velloran.tagset","version":1,"entries":[{"tagName":{"_0":42}}]})"},
        {"tooDeep", deep},
        {"unknownKind", R"({"format":"velloran.tagset","version":1,"entries":[{"keyword":{"_0":"x"}}]})"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = testFolder() / (std::string(c.name) + ".vltagset");
        writeFile(path, c.bytes);
        driver().chooseInNextPanel(path.string());
        std::string message, informative, button;
        // Queued after the file choice because the open panel comes first and the alert second.
        // The handler runs during the click below, so the strings are filled by the time they are
        // compared. It must respond, since that is what dismisses the alert.
        driver().answerNext([&](const appkit::ModalRequest& request) {
            auto alert = std::dynamic_pointer_cast<appkit::Alert>(request.source);
            ASSERT_TRUE(alert);
            message = alert->messageText();
            informative = alert->informativeText();
            button = alert->buttons().at(0)->title();
            alert->respond(appkit::alertFirstButtonReturn);
        });
        ASSERT_TRUE(click("importTagSetFile:"));
        EXPECT_EQ(message, "The tag set could not be imported.");
        // The explanation depends on what was wrong with the file, so it is only required to be
        // present.
        EXPECT_FALSE(informative.empty());
        EXPECT_EQ(button, "OK");
        EXPECT_EQ(entries(), fixtureSet().entries);
    }
}

TEST_F(TagSetSheetTest, exportingReplacesAnExistingFileAndProposesTheDefaultName) {
    open();
    auto path = testFolder() / "Tag Set.vltagset";
    writeFile(path, "old contents");
    std::string proposed;
    std::vector<std::string> types;
    // Answers the save panel by hand, because the proposed name and the file types have to be read
    // before the panel is closed.
    driver().answerNext([&](const appkit::ModalRequest& request) {
        auto panel = std::dynamic_pointer_cast<appkit::SavePanel>(request.source);
        ASSERT_TRUE(panel);
        proposed = panel->nameFieldStringValue();
        types = panel->allowedFileTypes();
        panel->answer(appkit::modalResponseOK, {foundation::URL::fileURL(path.string())});
    });
    ASSERT_TRUE(click("exportTagSetFile:"));
    // The name is proposed without an extension, which comes from the allowed file type.
    EXPECT_EQ(proposed, "Tag Set");
    EXPECT_EQ(types, std::vector<std::string>{"vltagset"});
    // The bytes show that nothing of the old contents is left. Reading the file back then shows
    // that the exported set can be loaded again.
    EXPECT_EQ(readFile(path), ledgerine::TagSetFile::encode(fixtureSet()));
    EXPECT_EQ(ledgerine::TagSetFile::from(foundation::URL::fileURL(path.string())).tagSet, fixtureSet());
}

TEST_F(TagSetSheetTest, exportingOntoAFolderShowsTheAlertAndLeavesTheFolderAlone) {
    // Regression: the export removed whatever stood at the address first, a folder included.
    open();
    auto folder = testFolder() / "Album.vltagset";
    std::filesystem::create_directories(folder);
    writeFile(folder / "photo.jpg", "keep me");
    // The panel's answer names the folder itself, so the export meets a directory where it wants
    // to write a file. The alert's answer is queued second, in the order the two appear.
    driver().chooseInNextPanel(folder.string());
    std::string message;
    driver().answerNext([&](const appkit::ModalRequest& request) {
        auto alert = std::dynamic_pointer_cast<appkit::Alert>(request.source);
        ASSERT_TRUE(alert);
        message = alert->messageText();
        alert->respond(appkit::alertFirstButtonReturn);
    });
    ASSERT_TRUE(click("exportTagSetFile:"));
    EXPECT_EQ(message, "The tag set could not be exported.");
    EXPECT_EQ(readFile(folder / "photo.jpg"), "keep me");
}

TEST_F(TagSetSheetTest, closingAlwaysEndsWithOK) {
    open();
    auto close = touchButton(*controller->dynamicTouchBar(), "Close");
    ASSERT_TRUE(close);
    EXPECT_TRUE(close->isEnabled());
    // Only the action matters to the validation, so the menu item's title is arbitrary.
    auto item = [&](const char* action) {
        return controller->validateMenuItem(make<appkit::MenuItem>("x", action));
    };
    EXPECT_TRUE(item("restoreTagSet:"));
    EXPECT_TRUE(item("exportTagSetFile:"));
    // The sheet has just opened with nothing selected in the catalogue, so there is nothing to
    // insert. Restoring and exporting need no selection and stay enabled.
    EXPECT_FALSE(item("insertSelectedTags:")) << "no catalogue tag selected";
    EXPECT_FALSE(item("copy:"));
    ASSERT_TRUE(click("closeSheet:"));
    EXPECT_EQ(result, appkit::modalResponseOK);
}

// A stored set found unreadable is put aside, and the sheet says where the first time it opens after, not
// only once a change has been saved; a later opening says nothing more.
TEST_F(TagSetSheetTest, aStoreFoundUnreadableIsToldWhereItWentWhenTheSheetFirstOpens) {
    // Discards a notice an earlier load may have left, so the alert below can come only from the
    // file written here.
    ledgerine::StoreNotices::take(ledgerine::StoreNotices::Store::tagSets);
    const std::filesystem::path store = TagSetManager::shared()->storagePath(domain);
    std::filesystem::create_directories(store.parent_path());
    writeFile(store, "{ not a tag set");
    // The failed load does two things the rest of the test depends on: it moves the file aside
    // under the ".bad" name and leaves a notice for the sheet to show.
    EXPECT_THROW(TagSetManager::shared()->loadTagSet(domain), foundation::Error);
    std::string message, informative;
    // Must be queued before open(), because the alert appears while the sheet is opening. The
    // handler can already compare with the controller's window, since open() sets the controller
    // before it presents the sheet.
    driver().answerNext([&](const appkit::ModalRequest& request) {
        auto alert = std::dynamic_pointer_cast<appkit::Alert>(request.source);
        ASSERT_TRUE(alert);
        EXPECT_TRUE(request.kind == appkit::ModalRequest::Kind::sheet &&
                    alert->window()->sheetParent() == controller->window());
        message = alert->messageText();
        informative = alert->informativeText();
        alert->respond(appkit::alertFirstButtonReturn);
    });
    open();
    EXPECT_EQ(message, "A list could not be read, and was put aside.");
    EXPECT_NE(informative.find(store.string() + ".bad"), std::string::npos) << informative;
    EXPECT_EQ(readFile(store.string() + ".bad"), "{ not a tag set");
    // The unreadable file was moved and not copied, so the store's own path is free for the next
    // save.
    EXPECT_FALSE(std::filesystem::exists(store));
    // Closes the first sheet before the fixture opens another on the same host.
    ASSERT_TRUE(click("closeSheet:"));

    // Told once: a second opening shows no alert, and its first change is saved in the store's place.
    open();
    // Restoring is the first change after the failed load, so it is what writes the store again.
    // The new file must hold the restored set.
    ASSERT_TRUE(click("restoreTagSet:"));
    EXPECT_EQ(ledgerine::TagSetFile::from(foundation::URL::fileURL(store.string())).tagSet, fixtureSet());
    // The save finds nothing to put aside, so no second copy appears and the first one keeps its
    // bytes.
    EXPECT_FALSE(std::filesystem::exists(store.string() + ".bad.1"));
    EXPECT_EQ(readFile(store.string() + ".bad"), "{ not a tag set");
    // Taking a notice removes it. None is left here because the first opening took it to show the
    // alert.
    EXPECT_EQ(ledgerine::StoreNotices::take(ledgerine::StoreNotices::Store::tagSets), std::nullopt);
}

} // namespace
