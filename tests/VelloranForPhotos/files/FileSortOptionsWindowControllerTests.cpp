/*
 * Drives the sheet that picks a tag and an order to sort files by. Each test calls open, which
 * seeds a new controller, presents it and looks up its table, pop-up and search field. The test
 * then acts through the driver or the controls, and checks the controller's sort, the selected and
 * marked row, or the sheet's result. Row numbers come from the controller's search engine, so they
 * hold only while the search text stays the same.
 */
#include <VelloranForPhotos/files/FileSortOptionsTableCellView.h>
#include <VelloranForPhotos/files/FileSortOptionsWindowController.h>

#include "FileSheetTestSupport.h"

#include <VelloranForPhotos/kit/UserDefaultsKeys.h>
#include <VelloranForPhotos/tag_panels/TagItemSearchEngine.h>

#include <quillet/TypedUserDefaults.h>

#include <tagwright/TagItem.h>

#include <appkit/MenuItem.h>
#include <appkit/PopUpButton.h>
#include <appkit/SearchField.h>
#include <appkit/StackView.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>

#include <algorithm>

using foundation::make;
using foundation::Ref;
using tagwright::TagItem;
using velloran::FileSortOptionsTableCellView;
using velloran::FileSortOptionsWindowController;
using velloran::MetadataFileSort;
using Order = MetadataFileSort::SortOrder;

namespace {

// The sort holds the tag's name, not the item, so equality between sorts goes by name and order.
MetadataFileSort sortBy(const TagItem& item, Order order = Order::ascending) {
    return {item.tagName(), order};
}

class FileSortSheetTest : public filesheets_test::FileSheetTest {
protected:
    // May be called again within a test: the controller and the three views are replaced together,
    // so nothing still points into the earlier sheet. The seed goes in before the sheet is
    // presented. A failed assertion here leaves only this helper, not the test that called it.
    void open(const MetadataFileSort& seed = {}) {
        controller = make<FileSortOptionsWindowController>();
        controller->setFileSort(seed);
        present(controller);
        ASSERT_TRUE(settle());
        table = viewIn<appkit::TableView>("tags");
        order = viewIn<appkit::PopUpButton>("order");
        searchField = viewIn<appkit::SearchField>("search");
    }
    void search(const std::string& text) {
        // Editing stays open, so the list has to follow the text without the field being
        // committed.
        ASSERT_TRUE(driver().type(searchField, text, testkit::Driver::Editing::keepEditing));
        ASSERT_TRUE(settle());
    }
    int rowOf(const TagItem& item) const {
        const auto& items = controller->searchEngine()->tagItems();
        // Matches by address: the list must hold the very objects that the TagItem accessors
        // return. An item that the search has filtered out gives -1.
        auto found = std::find(items.begin(), items.end(), &item);
        return found == items.end() ? -1 : static_cast<int>(found - items.begin());
    }
    std::vector<std::size_t> selectedRows() const {
        std::vector<std::size_t> rows;
        for (auto row : table->selectedRowIndexes())
            rows.push_back(row);
        return rows;
    }
    Ref<FileSortOptionsTableCellView> cellAt(int row) const {
        return foundation::dynamicCast<FileSortOptionsTableCellView>(table->viewAt(0, row, true));
    }
    bool markShown(int row) const {
        auto cell = cellAt(row);
        // A row without a cell of the sheet's own type counts as unmarked.
        return cell && cell->isSelected();
    }
    void expectShowing(const TagItem& item) {
        auto row = rowOf(item);
        // Stops before the cast below, which would turn -1 into a huge row number.
        ASSERT_GE(row, 0) << item.displayName();
        EXPECT_EQ(selectedRows(), std::vector<std::size_t>{static_cast<std::size_t>(row)});
        EXPECT_TRUE(markShown(row));
    }

    Ref<FileSortOptionsWindowController> controller;
    Ref<appkit::TableView> table;
    Ref<appkit::PopUpButton> order;
    Ref<appkit::SearchField> searchField;
};

TEST_F(FileSortSheetTest, theSortShowsInTheListAndThePopUpAndAppliesUnchanged) {
    struct Case {
        const char* name;
        MetadataFileSort seed;
        const TagItem* item;
        const char* orderTitle;
    };
    // The default case seeds an empty sort, for which the sheet must show the file name tag,
    // ascending, and still hand back a sort equal to the seed.
    const Case cases[] = {
        {"default", {}, &TagItem::itemFileFileName(), "Ascending"},
        {"dateDescending", sortBy(TagItem::itemEXIFDateTimeOriginal(), Order::descending),
         &TagItem::itemEXIFDateTimeOriginal(), "Descending"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.seed);
        EXPECT_EQ(order->itemTitles(), (std::vector<std::string>{"Ascending", "Descending"}));
        EXPECT_EQ(order->titleOfSelectedItem(), c.orderTitle);
        expectShowing(*c.item);
        // Centred, as far as the list's ends allow.
        auto row = rowOf(*c.item);
        auto visible = table->visibleRect();
        // The furthest the list can scroll, kept at 0 for a list shorter than its view so that the
        // clamp's range stays valid. With a list 1000 high and a view of 400 it is 600: a row
        // centred at 500 puts the top at 300, one at 100 stops at 0, and one at 950 stops at 600.
        double highest = std::max(0.0, table->bounds().height() - visible.height());
        EXPECT_NEAR(visible.minY(),
                    std::clamp(table->rectOfRow(row).midY() - visible.height() / 2, 0.0, highest), 1.0);
        ASSERT_TRUE(click("applySheet:"));
        EXPECT_EQ(result, appkit::modalResponseOK);
        EXPECT_EQ(controller->fileSort(), c.seed);
    }
}

TEST_F(FileSortSheetTest, aClickedRowAndOrderBecomeTheSort) {
    open();
    auto row = rowOf(TagItem::itemEXIFOrientation());
    ASSERT_GE(row, 0);
    ASSERT_TRUE(driver().clickRow(table, row));
    expectShowing(TagItem::itemEXIFOrientation());
    // The empty seed had marked this row, so the mark must have moved, not been added.
    EXPECT_FALSE(markShown(rowOf(TagItem::itemFileFileName())));
    ASSERT_TRUE(order->chooseItemAt(1));
    EXPECT_EQ(controller->fileSort(), sortBy(TagItem::itemEXIFOrientation(), Order::descending));

    // A click below the rows selects nothing: the sheet keeps its tag.
    table->deselectAll();
    EXPECT_EQ(controller->fileSort().tagName, TagItem::itemEXIFOrientation().tagName());
    ASSERT_TRUE(click("cancelSheet:"));
    EXPECT_EQ(result, appkit::modalResponseCancel);
}

TEST_F(FileSortSheetTest, aSearchThatHidesTheTagKeepsItAndClearingItShowsItAgain) {
    open(sortBy(TagItem::itemEXIFDateTimeOriginal()));
    search("orientation");
    // An empty list would let the checks below pass without the search having matched a thing.
    ASSERT_GT(table->numberOfRows(), 0);
    EXPECT_EQ(rowOf(TagItem::itemEXIFDateTimeOriginal()), -1);
    EXPECT_TRUE(table->selectedRowIndexes().isEmpty());
    // The sort outlives its row: losing the selection to a search must not change it.
    EXPECT_EQ(controller->fileSort(), sortBy(TagItem::itemEXIFDateTimeOriginal()));
    search("");
    expectShowing(TagItem::itemEXIFDateTimeOriginal());
}

TEST_F(FileSortSheetTest, aDoubleClickEndsWithTheDoubleClickedTag) {
    open();
    auto row = rowOf(TagItem::itemEXIFOrientation());
    ASSERT_GE(row, 0);
    // No apply click follows; the double click alone must both choose the tag and end the sheet.
    ASSERT_TRUE(driver().doubleClickRow(table, row));
    ASSERT_TRUE(settle());
    EXPECT_EQ(result, appkit::modalResponseOK);
    EXPECT_EQ(controller->fileSort(), sortBy(TagItem::itemEXIFOrientation()));
}

TEST_F(FileSortSheetTest, anEqualSortDoesNotReloadTheControls) {
    open(sortBy(TagItem::itemFileFileName()));
    // Puts the pop-up out of step with the controller's ascending sort. A reload would set it back
    // to 0, so an index that stays 1 shows that the equal sort was ignored.
    order->selectItemAt(1);
    controller->setFileSort(sortBy(TagItem::itemFileFileName()));
    EXPECT_EQ(order->indexOfSelectedItem(), 1);
    // A different sort in between makes the next ascending one a real change, so the controls
    // reload and the index returns to 0.
    controller->setFileSort(sortBy(TagItem::itemFileFileName(), Order::descending));
    controller->setFileSort(sortBy(TagItem::itemFileFileName()));
    EXPECT_EQ(order->indexOfSelectedItem(), 0);
}

TEST_F(FileSortSheetTest, theTouchBarCancelsAndSorts) {
    for (const auto& [title, response] :
         {std::pair{"Cancel", appkit::modalResponseCancel}, std::pair{"Sort", appkit::modalResponseOK}}) {
        SCOPED_TRACE(title);
        open();
        EXPECT_EQ(controller->touchBar(), controller->dynamicTouchBar()->touchBar());
        // A search text still being typed is committed before the sheet ends.
        ASSERT_TRUE(driver().type(searchField, "gps", testkit::Driver::Editing::keepEditing));
        auto button = touchButton(*controller->dynamicTouchBar(), title);
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isEnabled());
        button->performClick();
        ASSERT_TRUE(settle());
        EXPECT_EQ(result, response);
        // The title is a plain character pointer here, so without the string the comparison would
        // be of addresses.
        if (std::string(title) == "Sort") {
            EXPECT_FALSE(searchField->isEditing());
        }
    }
}

TEST_F(FileSortSheetTest, rowsShowTheStreamAndNameAt38Points) {
    open();
    auto row = rowOf(TagItem::itemFileFileName());
    auto cell = cellAt(row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->tagItem(), &TagItem::itemFileFileName());
    EXPECT_EQ(cell->textTextField()->stringValue(), std::string(TagItem::itemFileFileName().streamText()) +
                                                        " " + TagItem::itemFileFileName().displayName());
    EXPECT_EQ(cell->stackView()->arrangedSubviews().front(), cell->trailingButton())
        << "the mark comes first";
    EXPECT_TRUE(cell->trailingButton()->image().has_value());
    // The row's rectangle includes the spacing between rows, which is taken off to leave the
    // height of the cell itself.
    EXPECT_EQ(table->rectOfRow(0).size.height - table->intercellSpacing().height, 38);
    // An empty value must clear both the text and the mark, or the cell would go on showing its
    // former tag.
    cell->setObjectValue(std::any());
    EXPECT_EQ(cell->textTextField()->stringValue(), "");
    EXPECT_FALSE(cell->trailingButton()->image().has_value());
}

TEST_F(FileSortSheetTest, onlyTheSheetsOwnActionsValidateAndTheArrowsMoveTheTag) {
    open();
    for (const auto& [action, valid] :
         {std::pair{"cancelSheet:", true}, std::pair{"applySheet:", true},
          std::pair{"changeSortOrder:", true}, std::pair{"searchString:", false}}) {
        // The items differ only in their selector, so that alone decides the answer.
        auto item = make<appkit::MenuItem>("item", foundation::Selector(action));
        EXPECT_EQ(controller->validateMenuItem(item), valid) << action;
    }
    auto row = rowOf(TagItem::itemFileFileName());
    // The key goes to the sheet, not to the table, and must still move the selection down from the
    // file name row that the empty seed selected.
    ASSERT_TRUE(driver().pressDown(sheet));
    auto next = cellAt(row + 1);
    ASSERT_TRUE(next && next->tagItem());
    EXPECT_EQ(controller->fileSort().tagName, next->tagItem()->tagName());
}

TEST_F(FileSortSheetTest, anAppliedSortStoredInTheSettingsSeedsTheNextSheet) {
    const auto& key = quillet::UserDefaultsKeys::lastFileSort();
    // Starts from whatever the settings hold; the tag and the order are both chosen below, so the
    // outcome does not hang on it.
    open(quillet::standardUserDefaults().get(key));
    ASSERT_TRUE(driver().clickRow(table, rowOf(TagItem::itemEXIFDateTimeOriginal())));
    ASSERT_TRUE(order->chooseItemAt(1));
    ASSERT_TRUE(click("applySheet:"));
    // The test stores the sort itself, reading it from the controller after the sheet has ended.
    quillet::standardUserDefaults().set(key, controller->fileSort());
    // This replaces the controller, so the tag and order shown next can only have come through the
    // settings.
    open(quillet::standardUserDefaults().get(key));
    expectShowing(TagItem::itemEXIFDateTimeOriginal());
    EXPECT_EQ(order->titleOfSelectedItem(), "Descending");
}

} // namespace
