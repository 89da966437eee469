/*
 * Runs the table helpers for selecting, scrolling and re-measuring rows against a real table in a
 * scroll view. The fixture builds a fresh window, table and row source for each test, and the
 * tests compare the selection, the row rectangles and the top of the clip view before and after a
 * call. The sizes are chosen so that positions follow from simple sums: rows 20 points apart in a
 * visible height of 100.
 */
#include <quillet/ui/TableHelpers.h>

#include <testkit/UITest.h>

#include <appkit/ClipView.h>
#include <appkit/ScrollView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableHeaderView.h>
#include <appkit/TableView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <gtest/gtest.h>

#include <vector>

using foundation::IndexSet;
using foundation::make;
using foundation::Ref;

namespace {

// Fifty rows of 20 points (18 plus the spacing) in a clip view 100 points high, under the table's header.
class Rows : public foundation::Object, public appkit::TableViewDataSource, public appkit::TableViewDelegate {
    VL_OBJECT(Rows, foundation::Object)
public:
    int count{50};
    // Two points of spacing come on top, so 18 puts the rows 20 points apart and 38 puts them 40
    // apart.
    double height{18};
    int heightQuestions{0};
    int numberOfRows(appkit::TableView&) override { return count; }
    double heightOfRow(appkit::TableView&, int) override {
        ++heightQuestions;
        return height;
    }

protected:
    Rows() = default;
};

class TableHelpersTest : public testkit::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        rows = make<Rows>();
        constexpr double header = appkit::TableHeaderView::defaultHeight;
        window = make<appkit::Window>(graphics::Rect{0, 0, 300, 120 + header}, appkit::windowStyle::standard);
        window->setContentView(make<appkit::View>(graphics::Rect{0, 0, 300, 120 + header}));
        table = make<appkit::TableView>(graphics::Rect{0, 0, 280, 0});
        table->addTableColumn(make<appkit::TableColumn>("Name"));
        table->setDataSource(rows);
        table->setDelegate(rows);
        table->setAllowsMultipleSelection(true);
        // The header's height is added to the 100 points so that the clip view below the header
        // keeps exactly 100, which the tests below rely on.
        scroll = make<appkit::ScrollView>(graphics::Rect{10, 10, 280, 100 + header});
        scroll->setDocumentView(table);
        window->contentView()->addSubview(scroll);
        table->reloadData();
        window->makeKeyAndOrderFront();
    }
    // How far the table has been scrolled: the clip view's bounds start at the first document
    // point that shows.
    double scrollTop() const { return scroll->contentView()->bounds().y(); }

    Ref<Rows> rows;
    Ref<appkit::Window> window;
    Ref<appkit::ScrollView> scroll;
    Ref<appkit::TableView> table;
};

} // namespace

TEST_F(TableHelpersTest, selectingOnlyRowsReplacesTheSelection) {
    table->selectRowIndexes(IndexSet{1, 2}, false);
    quillet::selectOnlyRows(*table, IndexSet{4, 6});
    EXPECT_EQ(table->selectedRowIndexes(), (IndexSet{4, 6}));
    quillet::selectOnlyRow(*table, 9);
    EXPECT_EQ(table->selectedRowIndexes(), IndexSet{9});
    quillet::selectOnlyRow(*table, 500);
    EXPECT_EQ(table->selectedRowIndexes(), IndexSet{9}) << "a row out of range changes nothing";
    // Unlike 500, which leaves row 9 selected, -1 stands for no row and clears the selection.
    quillet::selectOnlyRow(*table, -1);
    EXPECT_TRUE(table->selectedRowIndexes().isEmpty());
}

TEST_F(TableHelpersTest, scrollsARowToTheTopOrTheMiddle) {
    auto rowTop = [&](int row) { return table->rectOfRow(row).y(); };
    quillet::scrollTopRow(*table, 10, false);
    EXPECT_DOUBLE_EQ(scrollTop(), rowTop(10));
    quillet::centreRow(*table, 20, true);
    auto middle = table->rectOfRow(20).midY();
    // Half of the 100-point clip view is 50, so its middle lies 50 below the scroll position. The
    // position is read without waiting, though the call asked for animation.
    EXPECT_DOUBLE_EQ(scrollTop() + 50, middle);
    // Near the end the clip view stops at the document's bottom.
    quillet::scrollTopRow(*table, 49, false);
    // Row 49 starts at 980 in a table 1000 points high. Putting it at the top would show 80 points
    // past the end, so the scroll stops at 900.
    EXPECT_DOUBLE_EQ(scrollTop() + 100, table->frame().height());
    auto before = scrollTop();
    // Row 50 is one past the last row and -1 is before the first, and neither moves the table.
    quillet::scrollTopRow(*table, 50, false);
    quillet::centreRow(*table, -1, false);
    EXPECT_DOUBLE_EQ(scrollTop(), before);
}

TEST_F(TableHelpersTest, resizingRowHeightsAsksTheDelegateAgain) {
    // The new height alone changes nothing in the table, which has to be told to ask its delegate
    // again. Row 1 then starts at 38 + 2 = 40.
    rows->height = 38;
    quillet::resizeRowHeights(*table);
    EXPECT_DOUBLE_EQ(table->rectOfRow(1).y(), 40);
    EXPECT_DOUBLE_EQ(table->frame().height(), 50 * 40);
}

TEST_F(TableHelpersTest, scrollingToTheFirstSelectedRowShowsItAndNothingMovesWithoutASelection) {
    // Row 30 starts at 600, well below the 100 points visible at first, so the check fails unless
    // the helper scrolls.
    table->selectRowIndexes(IndexSet{30, 45}, false);
    quillet::scrollToFirstSelectedRow(*table);
    auto shown = table->visibleRows();
    EXPECT_TRUE(shown.location <= 30 && 30 < shown.location + shown.length);
    table->deselectAll();
    auto before = scrollTop();
    quillet::scrollToFirstSelectedRow(*table);
    EXPECT_DOUBLE_EQ(scrollTop(), before);
}
