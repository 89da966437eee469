#include <testkit/UITest.h>

#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/Pasteboard.h>
#include <appkit/ScrollView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableRowDrag.h>
#include <appkit/TableView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace driver_table_tests {

using namespace appkit;
using foundation::IndexSet;
using foundation::make;

namespace {

const PasteboardType& rowType() {
    static const PasteboardType type = makeRunUniquePasteboardType("private.driverRow");
    return type;
}

// A list controller as the system writes them: data source, delegate and action target of its tables.
class ListController : public foundation::Object, public TableViewDataSource, public TableViewDelegate {
    VL_OBJECT(ListController, foundation::Object)
public:
    std::vector<std::string> rows;
    std::vector<std::string> log;
    std::vector<int> headers;

    int numberOfRows(TableView&) override { return static_cast<int>(rows.size()); }
    bool shouldSelectRow(TableView&, int row) override {
        return std::find(headers.begin(), headers.end(), row) == headers.end();
    }
    void setObjectValue(TableView&, const std::any& value, const Ref<TableColumn>&, int row) override {
        if (const auto* text = std::any_cast<std::string>(&value))
            rows.at(static_cast<std::size_t>(row)) = *text;
    }
    bool writeRowsWith(TableView&, const IndexSet& indexes, Pasteboard& pasteboard) override {
        return TableRowDrag::write(pasteboard, indexes, rowType());
    }
    DragOperation validateDrop(TableView&, DraggingInfo&, int, TableViewDropOperation operation) override {
        return operation == TableViewDropOperation::above ? DragOperation::move : DragOperation::none;
    }
    bool acceptDrop(TableView& table, DraggingInfo& info, int row, TableViewDropOperation) override {
        auto payload = TableRowDrag::read(info, rowType(), rows.size());
        if (!payload) return false;
        // Moves within the same list: the dragged rows go before the row they were dropped above.
        std::vector<std::string> moved, kept;
        int before = row;
        for (int index = 0; index < static_cast<int>(rows.size()); ++index) {
            if (payload.rows.contains(static_cast<std::size_t>(index))) {
                moved.push_back(rows[static_cast<std::size_t>(index)]);
                if (index < row) --before;
            } else {
                kept.push_back(rows[static_cast<std::size_t>(index)]);
            }
        }
        kept.insert(kept.begin() + before, moved.begin(), moved.end());
        rows = kept;
        table.reloadData();
        return true;
    }

    void open(const Ref<foundation::Object>&) { log.push_back("open"); }
    void choose(const Ref<foundation::Object>&) { log.push_back("choose"); }
    void reveal(const Ref<foundation::Object>&) { log.push_back("reveal"); }
    static void registerActions(foundation::ActionTable& table) {
        table.add("openRow:", &ListController::open);
        table.add("chooseRow:", &ListController::choose);
        table.add("revealRow:", &ListController::reveal);
    }

protected:
    ListController() = default;
};

class DriverTableTest : public testkit::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        controller = make<ListController>();
        controller->rows = {"Header", "alpha", "beta", "gamma", "delta", "epsilon"};
        controller->headers = {0};
        window = make<Window>(graphics::Rect{0, 0, 300, 200}, windowStyle::standard);
        auto content = make<View>(graphics::Rect{0, 0, 300, 200});
        window->setContentView(content);
        table = make<TableView>(graphics::Rect{0, 0, 280, 0});
        table->addTableColumn(make<TableColumn>("Name"));
        table->setDataSource(controller);
        table->setDelegate(controller);
        table->setTarget(controller);
        table->setAction("chooseRow:");
        table->setDoubleAction("openRow:");
        table->setAllowsMultipleSelection(true);
        table->registerForDraggedTypes({rowType()});
        auto menu = make<Menu>("Rows");
        auto reveal = menu->addItem("Reveal", "revealRow:");
        reveal->setTarget(controller);
        table->setMenu(menu);
        auto scroll = make<ScrollView>(graphics::Rect{10, 10, 280, 180});
        scroll->setDocumentView(table);
        content->addSubview(scroll);
        table->reloadData();
        window->makeKeyAndOrderFront();
    }

    Ref<ListController> controller;
    Ref<Window> window;
    Ref<TableView> table;
};

} // namespace

TEST_F(DriverTableTest, clicksSelectAsTheModifiersSay) {
    struct Step {
        const char* what;
        int row;
        ModifierFlags flags;
        IndexSet selection;
    };
    const Step steps[] = {
        {"a click selects the row", 2, 0, IndexSet{2}},
        {"Shift extends to the clicked row", 4, modifier::shift, IndexSet{2, 3, 4}},
        {"Command removes a selected row", 3, modifier::command, IndexSet{2, 4}},
        {"Command adds a row", 5, modifier::command, IndexSet{2, 4, 5}},
        {"a header row refuses the click", 0, 0, IndexSet{2, 4, 5}},
        {"a plain click selects only its row", 1, 0, IndexSet{1}},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(driver().clickRow(table, step.row, step.flags)) << step.what;
        EXPECT_EQ(table->selectedRowIndexes(), step.selection) << step.what;
        EXPECT_EQ(table->clickedRow(), step.row) << step.what;
    }
    EXPECT_EQ(controller->log, std::vector<std::string>(6, "choose"));
    EXPECT_EQ(window->firstResponder(), table);
}

TEST_F(DriverTableTest, aDoubleClickSendsTheDoubleAction) {
    ASSERT_TRUE(driver().doubleClickRow(table, 3));
    EXPECT_EQ(table->selectedRow(), 3);
    EXPECT_EQ(controller->log, (std::vector<std::string>{"choose", "open"}));
}

TEST_F(DriverTableTest, aRightClickSetsTheClickedRowAndOpensTheTablesMenu) {
    // The platform's table does not select on a right click; it only says which row was clicked.
    table->selectRowIndexes(IndexSet{1}, false);
    ASSERT_TRUE(driver().rightClickRow(table, 4));
    EXPECT_EQ(table->clickedRow(), 4);
    EXPECT_EQ(table->selectedRowIndexes(), IndexSet{1});
    ASSERT_EQ(driver().openContextMenu(), table->menu());
    ASSERT_TRUE(driver().chooseContextMenuItem("Reveal"));
    EXPECT_EQ(controller->log, std::vector<std::string>{"reveal"});
}

TEST_F(DriverTableTest, arrowKeysGoToTheTableAsFirstResponder) {
    ASSERT_TRUE(driver().clickRow(table, 2));
    ASSERT_TRUE(driver().pressDown(window));
    EXPECT_EQ(table->selectedRow(), 3);
    ASSERT_TRUE(driver().pressUp(window));
    ASSERT_TRUE(driver().pressUp(window));
    EXPECT_EQ(table->selectedRow(), 1) << "row 0 is a header";
    ASSERT_TRUE(driver().pressUp(window));
    EXPECT_EQ(table->selectedRow(), 1);
}

TEST_F(DriverTableTest, draggingRowsWithinTheTableMovesThemToTheGap) {
    // Dragging "alpha" (row 1) to the gap above "delta" (row 4).
    ASSERT_TRUE(driver().dragRows(table, IndexSet{1}, table, 4, TableViewDropOperation::above));
    EXPECT_EQ(controller->rows,
              (std::vector<std::string>{"Header", "beta", "gamma", "alpha", "delta", "epsilon"}));
    // A drop on a row is refused and changes nothing.
    EXPECT_FALSE(driver().dragRows(table, IndexSet{1}, table, 2, TableViewDropOperation::on));
    EXPECT_EQ(controller->rows[1], "beta");
}

TEST_F(DriverTableTest, theDriverRefusesTargetsTheUserCannotReach) {
    table->enclosingScrollView()->setHidden(true);
    static DriverTableTest* test;
    test = this;
    EXPECT_NONFATAL_FAILURE(test->driver().clickRow(test->table, 1), "hidden");
    EXPECT_EQ(table->selectedRow(), -1);
}

TEST_F(DriverTableTest, aCellEditedInPlaceHandsItsNewValueToTheDataSource) {
    ASSERT_TRUE(driver().editTableCell(table, "Name", 2, std::string("bêta")));
    EXPECT_EQ(controller->rows[2], "bêta");
    EXPECT_EQ(table->selectedRow(), 2) << "editing a cell selects its row";

    // A column the user cannot edit refuses, and the row keeps its value.
    table->tableColumn("Name")->setEditable(false);
    static DriverTableTest* test;
    test = this;
    EXPECT_NONFATAL_FAILURE(test->driver().editTableCell(test->table, "Name", 3, std::string("x")),
                            "cannot be edited");
    EXPECT_EQ(controller->rows[3], "gamma");
}

} // namespace driver_table_tests
