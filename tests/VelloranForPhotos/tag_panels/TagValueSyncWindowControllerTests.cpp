/*
 * Drives the tag pair sheet through clicks, key presses and drags, then compares the controller's
 * list with what the table and fields show. The fixture's open() comes first in each test, because
 * it creates the controller and finds the table that the helpers and tests read. From there
 * choose() goes through the nested picker to fill the source or the destination, and the add
 * action turns the two into a pair. Tests that only need existing pairs hand them to open() and
 * skip the picker.
 */
#include <VelloranForPhotos/tag_panels/TagValueSyncWindowController.h>

#include "SheetTestSupport.h"

#include <VelloranForPhotos/tag_panels/TagNamePickerWindowController.h>
#include <VelloranForPhotos/tag_panels/TagValueSyncMoreTableCellView.h>

#include <appkit/MenuItem.h>
#include <appkit/SearchField.h>
#include <appkit/TextField.h>

using foundation::IndexSet;
using foundation::make;
using foundation::Ref;
using ledgerine::TagSyncPair;
using tagwright::TagName;
using velloran::TagValueSyncWindowController;

namespace {

// Both strings must be names that fromRawValue accepts, because its results are dereferenced
// directly.
TagSyncPair pair(const char* from, const char* to) {
    return TagSyncPair(*TagName::fromRawValue(from), *TagName::fromRawValue(to));
}

class TagValueSyncSheetTest : public tagpanels_test::SheetTest {
protected:
    // The pairs are set before the sheet is presented, so the list is already in place when the
    // window is shown.
    void open(std::vector<TagSyncPair> pairs = {}) {
        controller = make<TagValueSyncWindowController>();
        controller->setTagCopies(std::move(pairs));
        present(controller);
        table = viewIn<appkit::TableView>("pairs");
    }
    // Opens the nested picker with the action, searches the tag and applies it (or cancels).
    void choose(const char* action, const std::string& search, bool apply = true) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on with whatever choice the controller holds.
        ASSERT_TRUE(driver().clickControl(sheet, action));
        ASSERT_TRUE(settle());
        // The picker is a sheet on top of the sheet under test, so it can be fetched only after
        // the click has settled.
        auto picker = sheet->attachedSheet();
        ASSERT_TRUE(picker);
        auto field =
            std::dynamic_pointer_cast<appkit::SearchField>(driver().view(picker->contentView(), "search"));
        ASSERT_TRUE(driver().type(field, search, testkit::Driver::Editing::keepEditing));
        ASSERT_TRUE(settle());
        auto list =
            std::dynamic_pointer_cast<appkit::TableView>(driver().view(picker->contentView(), "list"));
        // The first match is always the one taken, so a search text has to bring the wanted tag to
        // row 0. That is why tests compare with the tag the controller holds and not with the text
        // they typed.
        ASSERT_GT(list->numberOfRows(), 0);
        ASSERT_TRUE(driver().clickRow(list, 0));
        ASSERT_TRUE(driver().clickControl(picker, apply ? "applySheet:" : "cancelSheet:"));
        ASSERT_TRUE(settle());
        // Applying and cancelling must both close the picker, or the next choose() would find the
        // old one still attached.
        EXPECT_EQ(sheet->attachedSheet(), nullptr);
    }
    // Reads the shown texts from top to bottom. A cell of another type gives "?", so it turns up
    // in the comparison as a wrong text instead of a null access.
    std::vector<std::string> columnTexts(const std::string& column) {
        std::vector<std::string> texts;
        int index = table->column(column);
        for (int row = 0; row < table->numberOfRows(); ++row) {
            auto cell =
                foundation::dynamicCast<velloran::FileTextTableCellView>(table->viewAt(index, row, true));
            texts.push_back(cell ? cell->textTextField()->stringValue() : "?");
        }
        return texts;
    }
    Ref<appkit::Button> button(const std::string& identifier) { return viewIn<appkit::Button>(identifier); }

    Ref<TagValueSyncWindowController> controller;
    Ref<appkit::TableView> table;
};

TEST_F(TagValueSyncSheetTest, aFreshSheetIsEmptyAndCannotAddOrValidate) {
    open();
    EXPECT_EQ(table->numberOfRows(), 0);
    EXPECT_EQ(viewIn<appkit::TextField>("source")->stringValue(), "");
    EXPECT_FALSE(button("addPair")->isEnabled());
    EXPECT_FALSE(touchButton(*controller->dynamicTouchBar(), "Apply")->isEnabled());
    EXPECT_TRUE(touchButton(*controller->dynamicTouchBar(), "Cancel")->isEnabled());
    // Calling the action directly goes past the disabled button, so the controller itself has to
    // refuse: no response arrives and result stays unset.
    controller->validateSheet(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(result);
}

TEST_F(TagValueSyncSheetTest, pairsAreComposedInTheNestedPickerAndAppended) {
    open();
    choose("searchTagSource:", "EXIF:Artist");
    ASSERT_TRUE(controller->tagSource());
    EXPECT_EQ(viewIn<appkit::TextField>("source")->stringValue(), controller->tagSource()->rawValue());
    EXPECT_FALSE(button("addPair")->isEnabled()) << "a source alone cannot be added";
    choose("searchTagDest:", "XMP-dc:Creator");
    ASSERT_TRUE(controller->tagDest());
    ASSERT_TRUE(driver().clickControl(sheet, "addPair:"));
    ASSERT_EQ(controller->tagCopies().size(), 1u);
    auto added = controller->tagCopies().at(0);
    // Adding uses up both choices, so the next pair needs two fresh picks.
    EXPECT_FALSE(controller->tagSource());
    EXPECT_FALSE(controller->tagDest());
    EXPECT_EQ(viewIn<appkit::TextField>("source")->stringValue(), "");

    // The same pair again is listed twice.
    choose("searchTagSource:", added.from.rawValue());
    choose("searchTagDest:", added.to.rawValue());
    ASSERT_TRUE(driver().clickControl(sheet, "addPair:"));
    EXPECT_EQ(controller->tagCopies(), (std::vector<TagSyncPair>{added, added}));
    EXPECT_EQ(columnTexts("TagValueSyncSourceTagTableColumn"),
              (std::vector<std::string>{added.from.rawValue(), added.from.rawValue()}));
    EXPECT_EQ(columnTexts("TagValueSyncMiddleTableColumn"), (std::vector<std::string>{">", ">"}));
    EXPECT_EQ(columnTexts("TagValueSyncDestTagTableColumn"),
              (std::vector<std::string>{added.to.rawValue(), added.to.rawValue()}));

    // The same action that an empty list refused now ends the sheet, because the list holds pairs.
    ASSERT_TRUE(driver().clickControl(sheet, "validateSheet:"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(result, appkit::modalResponseOK);
}

TEST_F(TagValueSyncSheetTest, aCancelledPickerKeepsTheEarlierChoice) {
    open();
    choose("searchTagSource:", "EXIF:Artist");
    auto chosen = controller->tagSource();
    // A row is selected in the picker before it is cancelled, so a controller that took over the
    // selection without waiting for apply would fail here.
    choose("searchTagSource:", "XMP-dc:Creator", false);
    EXPECT_EQ(controller->tagSource(), chosen);
}

TEST_F(TagValueSyncSheetTest, deleteRemovesTheSelectedPairsAndClearsTheSelection) {
    auto a = pair("EXIF:Artist", "XMP-dc:Creator");
    auto b = pair("EXIF:Copyright", "XMP-dc:Rights");
    auto c = pair("IPTC:City", "XMP-photoshop:City");
    open({a, b, c});
    // The click brings the keyboard focus to the table, and deselectAll drops any row it selected,
    // so the key press meets an empty selection.
    ASSERT_TRUE(driver().click(table));
    table->deselectAll();
    ASSERT_TRUE(driver().pressKey(sheet, 51, "\x7f"));
    EXPECT_EQ(controller->tagCopies().size(), 3u) << "Delete with no selection removes nothing";
    ASSERT_TRUE(driver().clickRow(table, 1));
    ASSERT_TRUE(driver().pressKey(sheet, 51, "\x7f"));
    EXPECT_EQ(controller->tagCopies(), (std::vector<TagSyncPair>{a, c}));
    // Once row 1 (b) is gone, c moves up into row 1. A selection kept by index would now cover c,
    // and the next Delete would remove it.
    EXPECT_TRUE(table->selectedRowIndexes().isEmpty());
    ASSERT_TRUE(driver().pressKey(sheet, 51, "\x7f"));
    EXPECT_EQ(controller->tagCopies().size(), 2u)
        << "a second Delete removes nothing the user did not select";
}

TEST_F(TagValueSyncSheetTest, draggingReordersThePairsAndTheSelectionFollowsThem) {
    auto a = pair("EXIF:Artist", "XMP-dc:Creator");
    auto b = pair("EXIF:Copyright", "XMP-dc:Rights");
    auto c = pair("IPTC:City", "XMP-photoshop:City");
    auto d = pair("IPTC:Keywords", "XMP-dc:Subject");
    open({a, b, c, d});
    expectPrivateDragType(&TagValueSyncWindowController::pairsTableViewRowPBType,
                          "private.pairsTableViewRow");
    // Dropping onto a row is refused and leaves the order alone; the move further down is made
    // with a drop between rows.
    EXPECT_FALSE(driver().dragRows(table, IndexSet(0), table, 2, appkit::TableViewDropOperation::on));
    EXPECT_EQ(controller->tagCopies(), (std::vector<TagSyncPair>{a, b, c, d}));
    IndexSet rows;
    rows.insert(0);
    rows.insert(1);
    // The drop row counts positions before the move. Taking a and b out leaves {c, d}, and 3 less
    // the two rows removed above it is 1, so they go in after c: {c, a, b, d}.
    ASSERT_TRUE(driver().dragRows(table, rows, table, 3, appkit::TableViewDropOperation::above));
    EXPECT_EQ(controller->tagCopies(), (std::vector<TagSyncPair>{c, a, b, d}));
    // These are the new rows of the two dragged pairs, not their old indexes 0 and 1.
    EXPECT_EQ(selected(*table), (std::vector<std::size_t>{1, 2}));
}

TEST_F(TagValueSyncSheetTest, menuItemsAreValidatedByTheirOwnPredicates) {
    // Regression: every item but delete was disabled, so the menu could not clear or choose.
    open({pair("EXIF:Artist", "XMP-dc:Creator")});
    auto item = [&](const char* action) {
        return controller->validateMenuItem(make<appkit::MenuItem>("x", action));
    };
    EXPECT_TRUE(item("resetFilter:"));
    EXPECT_TRUE(item("searchTagSource:"));
    EXPECT_TRUE(item("validateSheet:"));
    // addPair: needs a source and a destination, and deletePairs: needs a selected row; at this
    // point there is neither.
    EXPECT_FALSE(item("addPair:"));
    EXPECT_FALSE(item("deletePairs:"));
    EXPECT_FALSE(item("copy:"));
    ASSERT_TRUE(driver().clickRow(table, 0));
    EXPECT_TRUE(item("deletePairs:"));
}

TEST_F(TagValueSyncSheetTest, theEllipsisMenuDeletesThePairOfItsRow) {
    auto a = pair("EXIF:Artist", "XMP-dc:Creator");
    auto b = pair("EXIF:Copyright", "XMP-dc:Rights");
    open({a, b});
    auto more = foundation::dynamicCast<velloran::TagValueSyncMoreTableCellView>(
        table->viewAt(table->column("TagValueSyncMoreTableColumn"), 1, true));
    ASSERT_TRUE(more);
    EXPECT_TRUE(more->canDeletePairs());
    // The row is not selected: the menu's delete reaches the row's cell before the sheet.
    ASSERT_TRUE(table->selectedRowIndexes().isEmpty());
    ASSERT_TRUE(driver().click(more->selectionButton()));
    ASSERT_TRUE(driver().openContextMenu());
    ASSERT_TRUE(driver().chooseContextMenuItemWithAction("deletePairs:"));
    EXPECT_EQ(controller->tagCopies(), std::vector<TagSyncPair>{a});
    EXPECT_EQ(table->numberOfRows(), 1);
}

TEST_F(TagValueSyncSheetTest, anEqualListReloadsNothing) {
    auto a = pair("EXIF:Artist", "XMP-dc:Creator");
    auto b = pair("EXIF:Copyright", "XMP-dc:Rights");
    open({a, b});
    // The generation serves as a reload counter: an unchanged number means the table was left
    // alone, a higher one that it was loaded again.
    auto generation = table->contentGeneration();
    controller->setTagCopies({a, b});
    EXPECT_EQ(table->contentGeneration(), generation);
    controller->setTagCopies({b, a});
    EXPECT_GT(table->contentGeneration(), generation) << "the same pairs in another order are another list";
}

TEST_F(TagValueSyncSheetTest, clearingEmptiesTheListButKeepsTheChoices) {
    open({pair("EXIF:Artist", "XMP-dc:Creator")});
    choose("searchTagSource:", "EXIF:Artist");
    ASSERT_TRUE(driver().clickControl(sheet, "resetFilter:"));
    EXPECT_TRUE(controller->tagCopies().empty());
    EXPECT_TRUE(controller->tagSource());
    // Taken after the first clearing, so that only the second one, on a list already empty, is
    // measured.
    auto generation = table->contentGeneration();
    controller->resetFilter(nullptr);
    EXPECT_EQ(table->contentGeneration(), generation) << "clearing an empty list reloads nothing";
}

} // namespace
