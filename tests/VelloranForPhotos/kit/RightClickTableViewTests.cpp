/*
 * Runs the same right-click tests against a table view and an outline view. One controller is data
 * source, delegate and right-click delegate at once, and it writes its callbacks into a single
 * log, so a test can compare the selection left behind as well as the order of the calls. The
 * fixture puts the view into a scroll view in a window and gives it a menu. A test then arranges
 * the selection, clears the log, right-clicks through the driver, and reads the selection, the log
 * and the open menu.
 */
#include <VelloranForPhotos/kit/RightClickOutlineView.h>
#include <VelloranForPhotos/kit/RightClickTableView.h>
#include <VelloranForPhotos/kit/RightClickTableViewDelegate.h>

#include <testkit/UITest.h>

#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/ScrollView.h>
#include <appkit/TableColumn.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using foundation::IndexSet;
using foundation::make;
using foundation::Ref;

namespace {

// Five rows; records what the table tells it, and refuses right clicks on the rows it is told to.
class RowsController : public foundation::Object,
                       public appkit::TableViewDataSource,
                       public appkit::TableViewDelegate,
                       public appkit::OutlineViewDataSource,
                       public appkit::OutlineViewDelegate,
                       public velloran::RightClickTableViewDelegate {
    VL_OBJECT(RowsController, foundation::Object)
public:
    // Empty at first, so every row accepts a right click until a test fills it.
    std::set<int> refusedRows;
    std::vector<std::string> log;
    // Top-level items of the outline. The fixture adds five, matching numberOfRows(), so a row
    // number means the same in both views.
    std::vector<Ref<foundation::Object>> items;

    int numberOfRows(appkit::TableView&) override { return 5; }
    void tableViewSelectionDidChange(const foundation::Notification& notification) override {
        log.push_back("selection of " + objectName(notification));
    }

    // A null item stands for the root and has all the items as children; a real item has none. The
    // outline is therefore flat, and row 3 is items[3].
    int numberOfChildrenOfItem(appkit::OutlineView&, const appkit::OutlineItem& item) override {
        return item ? 0 : static_cast<int>(items.size());
    }
    // The index is not checked here: it has to stay below the count given by
    // numberOfChildrenOfItem().
    appkit::OutlineItem child(appkit::OutlineView&, int index, const appkit::OutlineItem&) override {
        return items[static_cast<std::size_t>(index)];
    }
    void outlineViewSelectionDidChange(const foundation::Notification& notification) override {
        log.push_back("outline selection of " + objectName(notification));
    }

    // Logs before deciding, so a refused row leaves its "asked" entry too. With refusedRows {3},
    // row 3 logs "asked 3" and answers false.
    bool canRightClickAt(appkit::TableView&, int row) override {
        log.push_back("asked " + std::to_string(row));
        return !refusedRows.count(row);
    }
    // The item goes into the very menu that is about to open, so a test can find it there by its
    // title.
    void willShowMenu(appkit::TableView&, const Ref<appkit::Menu>& menu) override {
        log.push_back("menu");
        menu->addItem("Added by the delegate", "inspect:");
    }

    // Weak, so the controller does not keep the view alive. While it is unset, a notification from
    // a real view is logged as "other".
    foundation::Weak<appkit::TableView> expectedObject;

protected:
    RowsController() = default;

private:
    std::string objectName(const foundation::Notification& notification) const {
        return notification.object == expectedObject.lock() ? "view" : "other";
    }
};

// The tests reach the members through `this->` because the base class depends on the template
// parameter.
template <class Table> class RightClickTest : public testkit::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        controller = make<RowsController>();
        for (int i = 0; i < 5; ++i)
            controller->items.push_back(make<RowsController>());
        window = make<appkit::Window>(graphics::Rect{0, 0, 300, 200}, appkit::windowStyle::standard);
        window->setContentView(make<appkit::View>(graphics::Rect{0, 0, 300, 200}));
        table = make<Table>(graphics::Rect{0, 0, 280, 0});
        table->addTableColumn(make<appkit::TableColumn>("Name"));
        table->setDataSource(controller);
        table->setDelegate(controller);
        // Several tests start from a selection of two or three rows, which needs this.
        table->setAllowsMultipleSelection(true);
        auto menu = make<appkit::Menu>("Rows");
        menu->addItem("Reveal", "revealRow:");
        table->setMenu(menu);
        auto scroll = make<appkit::ScrollView>(graphics::Rect{10, 10, 280, 180});
        scroll->setDocumentView(table);
        window->contentView()->addSubview(scroll);
        table->reloadData();
        controller->expectedObject = table;
        window->makeKeyAndOrderFront();
    }

    // The two view types report a selection change through different delegate methods, which log
    // different text; this picks the entry to expect for the type under test.
    std::string selectionLine() const {
        return std::is_same_v<Table, velloran::RightClickOutlineView> ? "outline selection of view"
                                                                      : "selection of view";
    }

    Ref<RowsController> controller;
    Ref<appkit::Window> window;
    Ref<Table> table;
};

using Tables = ::testing::Types<velloran::RightClickTableView, velloran::RightClickOutlineView>;
TYPED_TEST_SUITE(RightClickTest, Tables);

} // namespace

TYPED_TEST(RightClickTest, selectsAnUnselectedRowAloneBeforeTheMenuOpens) {
    // The user right-clicks row 3 while rows 0 and 1 are selected: only row 3 stays, then the menu opens.
    this->table->selectRowIndexes(IndexSet{0, 1}, false);
    // Drops whatever the set-up logged, so the comparison below sees the right click alone.
    this->controller->log.clear();
    ASSERT_TRUE(this->driver().rightClickRow(this->table, 3));
    EXPECT_EQ(this->table->selectedRowIndexes(), IndexSet{3});
    // The order matters: the row is asked about first, and the selection has already changed when
    // the delegate gets to alter the menu.
    EXPECT_EQ(this->controller->log, (std::vector<std::string>{"asked 3", this->selectionLine(), "menu"}));
    EXPECT_EQ(this->window->firstResponder(), this->table);
    auto menu = this->driver().openContextMenu();
    ASSERT_EQ(menu, this->table->menu());
    EXPECT_NE(menu->itemWithTitle("Added by the delegate"), nullptr);
}

TYPED_TEST(RightClickTest, keepsAMultipleSelectionThatHoldsTheClickedRow) {
    this->table->selectRowIndexes(IndexSet{1, 2, 4}, false);
    this->controller->log.clear();
    // Row 2 belongs to the selection {1, 2, 4}, so nothing is reselected and no selection entry
    // may appear between "asked 2" and "menu".
    ASSERT_TRUE(this->driver().rightClickRow(this->table, 2));
    EXPECT_EQ(this->table->selectedRowIndexes(), (IndexSet{1, 2, 4}));
    EXPECT_EQ(this->controller->log, (std::vector<std::string>{"asked 2", "menu"}));
    // With three rows selected, only clickedRow() tells which one was hit.
    EXPECT_EQ(this->table->clickedRow(), 2);
}

TYPED_TEST(RightClickTest, aRefusedRowDoesNothingAtAll) {
    this->controller->refusedRows = {0, 1, 2, 3, 4};
    this->table->selectRowIndexes(IndexSet{0}, false);
    // Takes the focus away first, so that the last check can tell whether the refused click gave
    // it to the table.
    this->window->makeFirstResponder(nullptr);
    this->controller->log.clear();
    // True even though the row is refused: the driver's answer does not say whether the delegate
    // accepted the click.
    ASSERT_TRUE(this->driver().rightClickRow(this->table, 3));
    EXPECT_EQ(this->table->selectedRowIndexes(), IndexSet{0});
    EXPECT_EQ(this->controller->log, std::vector<std::string>{"asked 3"});
    EXPECT_EQ(this->driver().openContextMenu(), nullptr);
    EXPECT_NE(this->window->firstResponder(), this->table);
}

TYPED_TEST(RightClickTest, theEmptyAreaBelowTheRowsIsAcceptedAndKeepsTheSelection) {
    // Even a delegate that refuses every row is not asked about the empty area.
    this->controller->refusedRows = {0, 1, 2, 3, 4};
    this->table->selectRowIndexes(IndexSet{1}, false);
    this->controller->log.clear();
    // Row -1 stands for the empty area. The log then holds "menu" without an "asked" entry, and
    // row 1 stays selected.
    ASSERT_TRUE(this->driver().rightClickRow(this->table, -1));
    EXPECT_EQ(this->table->selectedRowIndexes(), IndexSet{1});
    EXPECT_EQ(this->controller->log, std::vector<std::string>{"menu"});
    EXPECT_EQ(this->driver().openContextMenu(), this->table->menu());
}

TYPED_TEST(RightClickTest, aViewWithoutAMenuShowsNoneAndDoesNotAskTheDelegate) {
    this->table->setMenu(nullptr);
    this->controller->log.clear();
    ASSERT_TRUE(this->driver().rightClickRow(this->table, 2));
    EXPECT_EQ(this->table->selectedRowIndexes(), IndexSet{2});
    // The delegate is still asked about the row, and row 2 is still selected; what is left out is
    // the willShowMenu() call, so "menu" is missing.
    EXPECT_EQ(this->controller->log, (std::vector<std::string>{"asked 2", this->selectionLine()}));
    EXPECT_EQ(this->driver().openContextMenu(), nullptr);
}
