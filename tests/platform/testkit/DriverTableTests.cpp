/*
 * Runs the driver's verbs for tables against real table views: clicks with modifiers, double and
 * right clicks, arrow keys, row drags, editing in place, and clicks and drags on column headers.
 * One fixture pairs a table with a controller that is its data source, delegate and action target;
 * the other has three columns and a file list that sorts itself. The driver sends the input, the
 * table calls back, and the tests read the outcome from the table's selection and from the rows
 * and logs the helpers keep. Each test gets a new window and new helpers from SetUp, so the steps
 * inside one test build on each other but the tests do not.
 */
#include <testkit/UITest.h>

#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/Pasteboard.h>
#include <appkit/ScrollView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableHeaderView.h>
#include <appkit/TableRowDrag.h>
#include <appkit/TableView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace driver_table_tests {

using namespace appkit;
using foundation::IndexSet;
using foundation::make;

namespace {

// The static keeps one type for the run. Registration, writing and reading must name the same
// type, or a drop would not find its rows.
const PasteboardType& rowType() {
    static const PasteboardType type = makeRunUniquePasteboardType("private.driverRow");
    return type;
}

// A list controller as the system writes them: data source, delegate and action target of its tables.
class ListController : public foundation::Object, public TableViewDataSource, public TableViewDelegate {
    VL_OBJECT(ListController, foundation::Object)
public:
    // The data the table shows; edits and drops change it in place, so the tests read their
    // results here.
    std::vector<std::string> rows;
    // Names of the actions received, in order of arrival.
    std::vector<std::string> log;
    // Row numbers that refuse selection. They are positions and not texts, so they do not move
    // along when rows are reordered.
    std::vector<int> headers;

    int numberOfRows(TableView&) override { return static_cast<int>(rows.size()); }
    // Refusing here keeps a header out of the selection for clicks and arrow keys alike.
    bool shouldSelectRow(TableView&, int row) override {
        return std::find(headers.begin(), headers.end(), row) == headers.end();
    }
    // Values that do not hold a std::string are ignored and the row keeps its text; a row outside
    // the list makes at() throw.
    void setObjectValue(TableView&, const std::any& value, const Ref<TableColumn>&, int row) override {
        if (const auto* text = std::any_cast<std::string>(&value))
            rows.at(static_cast<std::size_t>(row)) = *text;
    }
    bool writeRowsWith(TableView&, const IndexSet& indexes, Pasteboard& pasteboard) override {
        return TableRowDrag::write(pasteboard, indexes, rowType());
    }
    // Only gaps between rows take a drop. A drop on a row answers none, which is what makes the
    // driver's drag fail in the test below.
    DragOperation validateDrop(TableView&, DraggingInfo&, int, TableViewDropOperation operation) override {
        return operation == TableViewDropOperation::above ? DragOperation::move : DragOperation::none;
    }
    // Splits the rows into dragged and remaining ones, both in their old order, and puts the
    // dragged ones back as a block. Several rows that were apart therefore end up next to each
    // other.
    bool acceptDrop(TableView& table, DraggingInfo& info, int row, TableViewDropOperation) override {
        // The number of rows is passed along with the type; a payload that does not read as valid
        // refuses the drop before anything changes.
        auto payload = TableRowDrag::read(info, rowType(), rows.size());
        if (!payload) return false;
        // Moves within the same list: the dragged rows go before the row they were dropped above.
        std::vector<std::string> moved, kept;
        int before = row;
        for (int index = 0; index < static_cast<int>(rows.size()); ++index) {
            if (payload.rows.contains(static_cast<std::size_t>(index))) {
                moved.push_back(rows[static_cast<std::size_t>(index)]);
                // The gap was counted with the dragged rows still in place, so it moves up by one
                // for each of them that lay before it. For row 1 dropped at 4, before becomes 3,
                // and the row goes after the three remaining rows Header, beta and gamma.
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
    // Ties the action names to methods. The names must match the strings that SetUp gives the
    // table and its menu item.
    static void registerActions(foundation::ActionTable& table) {
        table.add("openRow:", &ListController::open);
        table.add("chooseRow:", &ListController::choose);
        table.add("revealRow:", &ListController::reveal);
    }

protected:
    ListController() = default;
};

// Builds a window with one table of six rows, of which row 0 is a header, and connects the
// controller in all its roles.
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
        // The height of 0 is a placeholder until the table has rows; the scroll view below gives
        // it its visible area.
        table = make<TableView>(graphics::Rect{0, 0, 280, 0});
        table->addTableColumn(make<TableColumn>("Name"));
        table->setDataSource(controller);
        table->setDelegate(controller);
        table->setTarget(controller);
        table->setAction("chooseRow:");
        table->setDoubleAction("openRow:");
        table->setAllowsMultipleSelection(true);
        // Without the registered type the table would not be a destination for its own rows.
        table->registerForDraggedTypes({rowType()});
        auto menu = make<Menu>("Rows");
        auto reveal = menu->addItem("Reveal", "revealRow:");
        // The item gets the controller as its target, so the choice reaches it whatever has the
        // focus.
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
    // The steps run in this order and each starts from the selection the last one left. Shift, for
    // instance, extends from the row 2 clicked first, and the refused header click leaves {2, 4,
    // 5} as it was.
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
        // The clicked row is set even where the selection is refused, as for header row 0.
        EXPECT_EQ(table->clickedRow(), step.row) << step.what;
    }
    // Six clicks give six actions, the refused one on the header included.
    EXPECT_EQ(controller->log, std::vector<std::string>(6, "choose"));
    EXPECT_EQ(window->firstResponder(), table);
}

TEST_F(DriverTableTest, aDoubleClickSendsTheDoubleAction) {
    ASSERT_TRUE(driver().doubleClickRow(table, 3));
    EXPECT_EQ(table->selectedRow(), 3);
    // The first click of the pair sends the ordinary action, so a controller must expect "choose"
    // before "open".
    EXPECT_EQ(controller->log, (std::vector<std::string>{"choose", "open"}));
}

TEST_F(DriverTableTest, aRightClickSetsTheClickedRowAndOpensTheTablesMenu) {
    // The platform's table does not select on a right click; it only says which row was clicked.
    table->selectRowIndexes(IndexSet{1}, false);
    ASSERT_TRUE(driver().rightClickRow(table, 4));
    EXPECT_EQ(table->clickedRow(), 4);
    EXPECT_EQ(table->selectedRowIndexes(), IndexSet{1});
    // The open menu has to be the table's own object, which also shows that the driver leaves it
    // open until an item is chosen.
    ASSERT_EQ(driver().openContextMenu(), table->menu());
    ASSERT_TRUE(driver().chooseContextMenuItem("Reveal"));
    // Just one entry: the right click itself does not send the table's click action.
    EXPECT_EQ(controller->log, std::vector<std::string>{"reveal"});
}

TEST_F(DriverTableTest, arrowKeysGoToTheTableAsFirstResponder) {
    // The click gives the table the focus. The keys below are sent to the window and reach the
    // table as its first responder.
    ASSERT_TRUE(driver().clickRow(table, 2));
    ASSERT_TRUE(driver().pressDown(window));
    EXPECT_EQ(table->selectedRow(), 3);
    ASSERT_TRUE(driver().pressUp(window));
    ASSERT_TRUE(driver().pressUp(window));
    EXPECT_EQ(table->selectedRow(), 1) << "row 0 is a header";
    // Row 1 is the first that can be selected. Another step up would land on the header, so the
    // selection stays instead of being cleared.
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
    // Row 1 is "beta" after the first move, so this confirms that the refused drop did not touch
    // that row.
    EXPECT_EQ(controller->rows[1], "beta");
}

TEST_F(DriverTableTest, theDriverRefusesTargetsTheUserCannotReach) {
    // The scroll view is hidden and not the table itself, so the driver must look at the views
    // around its target too.
    table->enclosingScrollView()->setHidden(true);
    // The static pointer gives the checked expression a way to the fixture. It outlives the test
    // object, so it has to be set again each time the test runs.
    static DriverTableTest* test;
    test = this;
    EXPECT_NONFATAL_FAILURE(test->driver().clickRow(test->table, 1), "hidden");
    // -1 stands for no selected row: the refused click left no trace in the table.
    EXPECT_EQ(table->selectedRow(), -1);
}

TEST_F(DriverTableTest, aCellEditedInPlaceHandsItsNewValueToTheDataSource) {
    // The column is named by its identifier, "Name", and the row by its position. The accented
    // letter takes two bytes in UTF-8, so the text has to pass through the editor unharmed.
    ASSERT_TRUE(driver().editTableCell(table, "Name", 2, std::string("bêta")));
    EXPECT_EQ(controller->rows[2], "bêta");
    EXPECT_EQ(table->selectedRow(), 2) << "editing a cell selects its row";

    // A column the user cannot edit refuses, and the row keeps its value.
    table->tableColumn("Name")->setEditable(false);
    // Set again on each run, as in the hidden table's test above.
    static DriverTableTest* test;
    test = this;
    EXPECT_NONFATAL_FAILURE(test->driver().editTableCell(test->table, "Name", 3, std::string("x")),
                            "cannot be edited");
    EXPECT_EQ(controller->rows[3], "gamma");
}

namespace {

// Files by name and size, in the order the table's sort descriptors ask for, as a data source keeps
// them when its columns sort by their headers.
class FileList : public foundation::Object, public TableViewDataSource {
    VL_OBJECT(FileList, foundation::Object)
public:
    struct File {
        std::string name;
        int size{0};
    };
    // The order is neither by name nor by size, so any sort shows. By name ascending it becomes a,
    // b, c; by size ascending c (10), a (20), b (30).
    std::vector<File> files{{"b.jpg", 30}, {"c.jpg", 10}, {"a.jpg", 20}};
    // The replaced descriptors of each notice, so the length of the list is the number of notices.
    std::vector<std::vector<foundation::SortDescriptor>> heardOld;

    int numberOfRows(TableView&) override { return static_cast<int>(files.size()); }
    // Sorts by the first descriptor and leaves the others alone. front() needs at least one, which
    // holds while notices come from clicks on sortable titles.
    void sortDescriptorsDidChange(TableView& table,
                                  const std::vector<foundation::SortDescriptor>& old) override {
        heardOld.push_back(old);
        const auto& first = table.sortDescriptors().front();
        // Descending order swaps the two operands instead of negating the result. Negating would
        // call two equal files each before the other, which breaks the ordering that
        // std::stable_sort requires. Equal files keep the order they had.
        std::stable_sort(files.begin(), files.end(), [&](const File& a, const File& b) {
            bool before = first.key == "name" ? a.name < b.name : a.size < b.size;
            bool after = first.key == "name" ? b.name < a.name : b.size < a.size;
            return first.ascending ? before : after;
        });
        table.reloadData();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> shown;
        for (const auto& file : files)
            shown.push_back(file.name);
        return shown;
    }

protected:
    FileList() = default;
};

// Builds a table of three columns, each 90 wide, over a FileList. There is no delegate and no
// action here, since the tests look at headers and the data source.
class DriverHeaderTest : public testkit::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        files = make<FileList>();
        window = make<Window>(graphics::Rect{0, 0, 320, 200}, windowStyle::standard);
        window->setContentView(make<View>(graphics::Rect{0, 0, 320, 200}));
        table = make<TableView>(graphics::Rect{0, 0, 300, 0});
        const struct {
            const char* identifier;
            const char* sortKey;
        } columns[] = {{"Name", "name"}, {"Size", "size"}, {"Notes", nullptr}};
        for (const auto& [identifier, sortKey] : columns) {
            auto column = make<TableColumn>(identifier);
            column->setTitle(identifier);
            column->setWidth(90);
            // The prototype is what makes a title sortable and gives its first direction,
            // ascending. Notes has no sort key and so gets none.
            if (sortKey) column->setSortDescriptorPrototype(foundation::SortDescriptor{sortKey, true});
            table->addTableColumn(column);
        }
        table->setDataSource(files);
        auto scroll = make<ScrollView>(graphics::Rect{10, 10, 300, 180});
        scroll->setDocumentView(table);
        window->contentView()->addSubview(scroll);
        table->reloadData();
        window->makeKeyAndOrderFront();
    }

    Ref<FileList> files;
    Ref<Window> window;
    Ref<TableView> table;
};

} // namespace

TEST_F(DriverHeaderTest, clicksOnTheTitlesSortByThatColumnAndTheNextClickReverses) {
    using Descriptors = std::vector<foundation::SortDescriptor>;
    struct Step {
        const char* what;
        const char* column;
        Descriptors descriptors;
        std::vector<std::string> rows;
        int sortedColumn;
    };
    // The steps follow on from each other. After the reversal by name, the click on Size puts its
    // own descriptor first and keeps {"name", false} behind it; the click on Notes changes neither
    // descriptors nor rows.
    const Step steps[] = {
        {"the first click sorts ascending", "Name", {{"name", true}}, {"a.jpg", "b.jpg", "c.jpg"}, 0},
        {"the next click reverses", "Name", {{"name", false}}, {"c.jpg", "b.jpg", "a.jpg"}, 0},
        {"another column goes first, the last one after it",
         "Size",
         {{"size", true}, {"name", false}},
         {"c.jpg", "a.jpg", "b.jpg"},
         1},
        {"a column without a prototype sorts nothing",
         "Notes",
         {{"size", true}, {"name", false}},
         {"c.jpg", "a.jpg", "b.jpg"},
         1},
    };
    // The descriptors before the current step, empty at first because nothing has been sorted yet.
    Descriptors before;
    std::size_t notices = 0;
    for (const auto& step : steps) {
        ASSERT_TRUE(driver().clickColumnHeader(table, step.column)) << step.what;
        EXPECT_EQ(table->sortDescriptors(), step.descriptors) << step.what;
        EXPECT_EQ(files->names(), step.rows) << step.what;
        EXPECT_EQ(table->sortedColumn(), step.sortedColumn) << step.what;
        // The data source hears of each real change once, with the descriptors it replaced.
        if (step.descriptors != before) {
            // The counter goes up inside the comparison, so a step that changes the descriptors
            // must add exactly one notice. The macro evaluates it once.
            ASSERT_EQ(files->heardOld.size(), ++notices) << step.what;
            EXPECT_EQ(files->heardOld.back(), before) << step.what;
        }
        // Runs for the steps without a change too, so the click on Notes must not add a notice.
        EXPECT_EQ(files->heardOld.size(), notices) << step.what;
        before = step.descriptors;
    }
    EXPECT_TRUE(table->selectedRowIndexes().isEmpty()) << "a click on a title selects no row";
}

TEST_F(DriverHeaderTest, draggingATitlesRightEdgeResizesTheColumnWithoutSorting) {
    ASSERT_TRUE(driver().dragColumnHeaderEdge(table, "Name", 40));
    // The column starts at 90 and the edge moves 40 to the right, hence 130.
    EXPECT_DOUBLE_EQ(table->tableColumn("Name")->width(), 130);
    // Header and rows are laid out from the same widths, so the second title has to start where
    // the second column does.
    EXPECT_DOUBLE_EQ(table->headerView()->headerRectOfColumn(1).minX(), table->rectOfColumn(1).minX())
        << "the next title moves with its column";
    // The drag begins and ends on the header, yet must not be taken for a click on the title.
    EXPECT_TRUE(table->sortDescriptors().empty());

    // The same 40 would bring the column from 90 to 130, so the limit of 100 has to cut the drag
    // short.
    table->tableColumn("Size")->setMaxWidth(100);
    ASSERT_TRUE(driver().dragColumnHeaderEdge(table, "Size", 40));
    EXPECT_DOUBLE_EQ(table->tableColumn("Size")->width(), 100) << "the column's limit holds";

    table->setAllowsColumnResizing(false);
    // The verb still reports success, because the drag was carried out; it is the table that
    // ignores it. The result therefore has to be read from the width.
    ASSERT_TRUE(driver().dragColumnHeaderEdge(table, "Name", -40));
    EXPECT_DOUBLE_EQ(table->tableColumn("Name")->width(), 130)
        << "a table that forbids resizing keeps its widths";
}

TEST_F(DriverHeaderTest, theDriverRefusesTheHeaderOfATableThatHasNone) {
    // Taking the header view away leaves the columns and their sort prototypes in place, so the
    // refusal depends on the missing header alone.
    table->setHeaderView(nullptr);
    // Set again on each run, since the pointer outlives the fixture object.
    static DriverHeaderTest* test;
    test = this;
    EXPECT_NONFATAL_FAILURE(test->driver().clickColumnHeader(test->table, "Name"), "shows no header");
    EXPECT_TRUE(table->sortDescriptors().empty());
}

} // namespace driver_table_tests
