/*
 * Exercises the keyword sheet against a live KeywordItem: edits stay in the sheet until
 * validateEdition: writes them to the item, and cancelEdition: drops them. The fixture begins the
 * controller's window as a sheet on a host window, looks its views up by identifier and keeps the
 * response the sheet ended with. Tests act through the driver or call the controller directly,
 * then compare the controller's synonyms, the table's selection and the item. A change made to the
 * item by other code while the sheet is open reloads the fields, replacing what was typed.
 */
#include <VelloranForPhotos/editors/keywords/KeywordEditItemWindowController.h>

#include "KeywordWindowTestSupport.h"

#include <quillet/CollectionHelpers.h>
#include <quillet/ui/DynamicTouchBar.h>

#include <appkit/Button.h>
#include <appkit/MenuItem.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>

#include <optional>

namespace keyword_edit_item_window_controller_tests {

using namespace keywords_test;
using foundation::IndexSet;
using velloran::KeywordEditItemWindowController;

namespace {

// The sheet shown on a plain host window, as the keyword manager window shows it.
class KeywordSheetTest : public KeywordWindowTest {
protected:
    // Builds a new host, controller and sheet on each call, so a test can present one keyword
    // after another. The item is set before the sheet begins, and the views are looked up once
    // settle() has run.
    void present(const Ref<KeywordItem>& item) {
        host = make<appkit::Window>(graphics::Rect{0, 0, 700, 500}, appkit::windowStyle::standard);
        host->setContentView(make<appkit::View>(graphics::Rect{0, 0, 700, 500}));
        host->makeKeyAndOrderFront();
        sheetController = make<KeywordEditItemWindowController>();
        sheet = sheetController->window();
        sheetController->setKeywordItem(item);
        host->beginSheet(sheet, [this](appkit::ModalResponse response) { result = response; });
        settle();
        name = field("name");
        synonym = field("synonym");
        table = foundation::dynamicCast<appkit::TableView>(driver().view(sheet->contentView(), "synonyms"));
        ASSERT_TRUE(name && synonym && table);
    }
    // The sheet's views by the identifiers of its interface file.
    Ref<appkit::TextField> field(const char* identifier) {
        return foundation::dynamicCast<appkit::TextField>(driver().view(sheet->contentView(), identifier));
    }
    Ref<appkit::Button> button(const char* identifier) {
        return foundation::dynamicCast<appkit::Button>(driver().view(sheet->contentView(), identifier));
    }
    bool isOn(const char* identifier) { return button(identifier)->isOn(); }
    // The driver's answer is kept while settle() runs, so a caller finds the sheet already up to
    // date when it gets the result.
    bool click(const char* action) {
        bool clicked = driver().clickControl(sheet, action);
        settle();
        return clicked;
    }
    void addSynonym(const std::string& text) {
        ASSERT_TRUE(driver().type(synonym, text));
        ASSERT_TRUE(click("addSynonym:"));
    }

    Ref<appkit::Window> host;
    Ref<KeywordEditItemWindowController> sheetController;
    Ref<appkit::Window> sheet;
    Ref<appkit::TextField> name;
    Ref<appkit::TextField> synonym;
    Ref<appkit::TableView> table;
    // Empty until a sheet ends, which is how a test sees that a refused validation left it open.
    // present() does not clear it.
    std::optional<appkit::ModalResponse> result;
};

} // namespace

TEST_F(KeywordSheetTest, aNewKeywordOpensEmptyAndNeedsANameThatIsNotBlank) {
    auto item = make<KeywordItem>(std::string());
    present(item);
    EXPECT_EQ(name->stringValue(), "");
    EXPECT_FALSE(isOn("isHeader"));
    EXPECT_FALSE(isOn("isPerson"));
    EXPECT_EQ(table->numberOfRows(), 0);
    EXPECT_FALSE(button("validate")->isEnabled());
    // The menu item for the same action has to follow the same rule as the button.
    EXPECT_FALSE(sheetController->validateMenuItem(make<appkit::MenuItem>("x", "validateEdition:")));

    ASSERT_TRUE(driver().type(name, "   "));
    EXPECT_FALSE(button("validate")->isEnabled()) << "spaces only are blank";
    // Called directly, past the disabled button, the action itself must refuse the blank name and
    // leave the sheet up, so no response arrives.
    sheetController->validateEdition(nullptr);
    EXPECT_FALSE(result);

    // Surrounding spaces do not make a name blank, and they are not trimmed when it is saved.
    ASSERT_TRUE(driver().type(name, "  Sea  "));
    EXPECT_TRUE(button("validate")->isEnabled());
    // Starts as false, so a touch bar without a Save button fails the check as well.
    bool saveEnabled = false;
    for (auto& touch : sheetController->dynamicTouchBar()->buttons())
        if (touch->title() == "Save") saveEnabled = touch->isEnabled();
    EXPECT_TRUE(saveEnabled);
    ASSERT_TRUE(click("validateEdition:"));
    EXPECT_EQ(result, appkit::modalResponseOK);
    EXPECT_EQ(item->name(), "  Sea  ") << "saved as typed";
}

TEST_F(KeywordSheetTest, synonymsAreAddedEditedDeletedAndMovedInTheSheetOnly) {
    auto item = keyword("Sea", {}, false, false, {"Ocean"});
    present(item);
    EXPECT_FALSE(button("addSynonym")->isEnabled());
    addSynonym("Mer");
    // Adding empties the field, which disables the button again, and the new row is not selected,
    // so a Delete right after it has nothing to act on.
    EXPECT_EQ(synonym->stringValue(), "");
    EXPECT_FALSE(button("addSynonym")->isEnabled());
    EXPECT_TRUE(table->selectedRowIndexes().isEmpty());
    addSynonym("Meer");
    // The same synonym goes in twice: the list keeps duplicates, in the order they were added.
    addSynonym("Mer");
    EXPECT_EQ(sheetController->synonyms(), (std::vector<std::string>{"Ocean", "Mer", "Meer", "Mer"}));

    // Edits column 0 of row 1, the first "Mer". The equal one in row 3 must keep its text.
    ASSERT_TRUE(table->editColumn(0, 1));
    table->commitEditing(std::string("Mare"));
    EXPECT_EQ(sheetController->synonyms()[1], "Mare");

    // Rows that are not adjacent: taking 0 and 3 out of Ocean, Mare, Meer, Mer leaves Mare and
    // Meer.
    table->selectRowIndexes(IndexSet{0, 3}, false);
    ASSERT_TRUE(driver().chooseMenuItemWithAction(table->menu(), "deleteSynonym:"));
    EXPECT_EQ(sheetController->synonyms(), (std::vector<std::string>{"Mare", "Meer"}));

    // Between rows moves; onto a row, or from another table, is refused.
    EXPECT_FALSE(driver().dragRows(table, IndexSet{1}, table, 0, appkit::TableViewDropOperation::on));
    // The second table uses the same controller as its data source and shows the same synonyms.
    // The drag has to be refused for the table it starts from, not for what it carries.
    auto otherWindow = make<appkit::Window>(graphics::Rect{0, 0, 200, 200}, appkit::windowStyle::standard);
    otherWindow->setContentView(make<appkit::View>(graphics::Rect{0, 0, 200, 200}));
    auto otherTable = make<appkit::TableView>(graphics::Rect{0, 0, 100, 100});
    otherTable->setDataSource(sheetController);
    otherTable->reloadData();
    otherWindow->contentView()->addSubview(otherTable);
    otherWindow->orderFront();
    EXPECT_FALSE(driver().dragRows(otherTable, IndexSet{0}, table, 0, appkit::TableViewDropOperation::above));
    EXPECT_EQ(sheetController->synonyms(), (std::vector<std::string>{"Mare", "Meer"}));
    // Row 1, "Meer", dropped above row 0 comes first.
    ASSERT_TRUE(driver().dragRows(table, IndexSet{1}, table, 0, appkit::TableViewDropOperation::above));
    EXPECT_EQ(sheetController->synonyms(), (std::vector<std::string>{"Meer", "Mare"}));

    // Cancelling leaves the keyword as it was.
    ASSERT_TRUE(click("cancelEdition:"));
    EXPECT_EQ(result, appkit::modalResponseCancel);
    EXPECT_EQ(item->synonyms(), std::vector<std::string>{"Ocean"});
}

// After synonyms are deleted or dragged, the table selects the synonyms the user picked, wherever they are
// now, or none: a Delete that follows removes nothing the user did not pick.
TEST_F(KeywordSheetTest, theSelectionFollowsTheSynonymsItNamedAfterADeleteOrADrag) {
    struct Case {
        const char* name;
        IndexSet selected;
        IndexSet dragged;
        // Counted before the dragged rows are taken out: dropping A from row 0 of A, B, C, Mer,
        // Mer above row 3 puts it behind C, at row 2.
        int dropRow;
        std::vector<std::string> order;
        // Rows in the new order. With B selected in row 1, dragging row 4 to the top pushes B down
        // to row 2. In the last case "Mer" stands in rows 0 and 4 afterwards, so finding the
        // selection by its text could pick the wrong one.
        IndexSet selectedAfter;
    };
    const Case cases[] = {
        {"the selected row dragged down", {0}, {0}, 3, {"B", "C", "A", "Mer", "Mer"}, {2}},
        {"two selected rows dragged up", {2, 3}, {2, 3}, 0, {"C", "Mer", "A", "B", "Mer"}, {0, 1}},
        {"another row dragged above the selection", {1}, {4}, 0, {"Mer", "A", "B", "C", "Mer"}, {2}},
        // Equal synonyms are told apart by where they were: the second one stays selected.
        {"one of two equal synonyms", {4}, {3}, 0, {"Mer", "A", "B", "C", "Mer"}, {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        present(keyword("Sea", {}, false, false, {"A", "B", "C", "Mer", "Mer"}));
        table->selectRowIndexes(c.selected, false);
        ASSERT_TRUE(
            driver().dragRows(table, c.dragged, table, c.dropRow, appkit::TableViewDropOperation::above));
        EXPECT_EQ(sheetController->synonyms(), c.order);
        EXPECT_EQ(table->selectedRowIndexes(), c.selectedAfter);

        // Works out what a Delete should leave from the expected order and selection: B, C, A,
        // Mer, Mer without row 2 gives B, C, Mer, Mer.
        auto kept = c.order;
        quillet::remove(kept, c.selectedAfter);
        ASSERT_TRUE(driver().chooseMenuItemWithAction(table->menu(), "deleteSynonym:"));
        EXPECT_EQ(sheetController->synonyms(), kept);
        EXPECT_TRUE(table->selectedRowIndexes().isEmpty()) << "the rows that moved up are not selected";
        EXPECT_FALSE(sheetController->validateMenuItem(make<appkit::MenuItem>("x", "deleteSynonym:")));
        // Goes past the disabled menu item, so the action itself has to do nothing when no row is
        // selected.
        sheetController->deleteSynonym(nullptr);
        EXPECT_EQ(sheetController->synonyms(), kept) << "a second Delete removes nothing";
        ASSERT_TRUE(click("cancelEdition:"));
    }
}

// Regression: the keyword's own notice after the name was written reloaded the check boxes and the
// synonyms from the keyword before they were written, so only the name was saved.
TEST_F(KeywordSheetTest, validatingSavesEveryField) {
    auto item = keyword("Sea");
    present(item);
    // Name, both check boxes and the synonyms are all changed before the one save, so a reload in
    // the middle of it would lose some of them.
    ASSERT_TRUE(driver().type(name, "Ocean"));
    ASSERT_TRUE(driver().click(button("isHeader")));
    ASSERT_TRUE(driver().click(button("isPerson")));
    addSynonym("Mer");
    addSynonym("Meer");
    ASSERT_TRUE(click("validateEdition:"));
    // One string covers the name, both marks and the synonyms in the order they were added, so
    // whichever field is lost shows up here.
    EXPECT_EQ(describe(*item), "Ocean[hp]{Mer|Meer}");
}

TEST_F(KeywordSheetTest, aChangeOfTheKeywordMadeElsewhereReloadsTheFields) {
    auto item = keyword("Sea");
    present(item);
    ASSERT_TRUE(driver().type(name, "typed"));
    keyword("another")->setName("other keyword");
    EXPECT_EQ(name->stringValue(), "typed") << "another keyword's change is not this sheet's";
    item->setHeader(true);
    item->setSynonyms({"Ocean"});
    // The name of the item did not change, but a reload takes over all the fields, so "typed"
    // gives way to "Sea". Nothing settles between the setters and these checks: the reload has to
    // happen within the setter calls.
    EXPECT_EQ(name->stringValue(), "Sea");
    EXPECT_TRUE(isOn("isHeader"));
    EXPECT_EQ(table->numberOfRows(), 1);
    ASSERT_TRUE(click("cancelEdition:"));
}

} // namespace keyword_edit_item_window_controller_tests
