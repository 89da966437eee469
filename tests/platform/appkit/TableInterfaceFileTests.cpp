/*
 * Loads tables from JSON interface text and checks that what the text describes arrives in the
 * live objects. The first test goes through a controller: asking for its view loads the text, the
 * loader fills its outlet, and the table then calls back into the controller for its rows and
 * cells. The second loads three bare tables without an owner and compares their headers and sort
 * prototypes, then feeds in two malformed texts that must stop the process. Both tests reset the
 * shared run loop and application first, and register the classes before a text is checked or
 * loaded.
 */
#include <appkit/Application.h>
#include <appkit/ClipView.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/InterfaceRegistry.h>
#include <appkit/OutletTable.h>
#include <appkit/Registration.h>
#include <appkit/ScrollView.h>
#include <appkit/TableCellView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableHeaderView.h>
#include <appkit/TableRowView.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/ViewController.h>
#include <appkit/Window.h>

#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace table_interface_file_tests {

using namespace appkit;
using foundation::make;

namespace {

// A list pane as the system's interface files describe one: a table with its columns and a cell
// prototype, the pane's controller as data source and delegate.
constexpr const char* listPaneInterface = R"({
  "format": 1,
  "ownerClass": "ListPaneController",
  "objects": [
    { "class": "ScrollView", "ownerOutlet": "view", "frame": [0, 0, 240, 120],
      "documentView": { "class": "TableView", "ownerOutlet": "tableView", "frame": [0, 0, 240, 0],
        "dataSource": "owner", "delegate": "owner", "rowHeight": 24, "allowsMultipleSelection": true,
        "tableColumns": [ { "class": "TableColumn", "identifier": "NameColumn", "title": "Name", "width": 200 } ],
        "prototypes": [
          { "class": "TableCellView", "identifier": "NameCell", "frame": [0, 0, 200, 24], "subviews": [
            { "class": "TextField", "id": "label", "frame": [2, 2, 196, 20], "editable": false } ],
            "textField": "label" } ] } }
  ]
})";

// Plays the owner in the text above: "owner" in dataSource and delegate resolves to this object,
// so the table asks it for both the row count and the cells.
class ListPaneController : public ViewController, public TableViewDataSource, public TableViewDelegate {
    VL_OBJECT(ListPaneController, ViewController)
public:
    static void registerOutlets(OutletTable& table) {
        // The name has to match the ownerOutlet of the table in the text, as the loader connects
        // by this string.
        table.add("tableView", &ListPaneController::m_tableView);
    }

    std::vector<std::string> names{"Anna", "Ben", "Carl"};
    Ref<TableView> tableView() const { return m_tableView.get(); }

    int numberOfRows(TableView&) override { return static_cast<int>(names.size()); }
    Ref<View> viewFor(TableView& table, const Ref<TableColumn>&, int row) override {
        auto cell = foundation::dynamicCast<TableCellView>(table.makeView("NameCell", selfRef()));
        // makeView gives null for an identifier without a prototype, and a cell need not have a
        // text field, so both are tested before the name is written.
        if (cell && cell->textField())
            cell->textField()->setStringValue(names.at(static_cast<std::size_t>(row)));
        return cell;
    }

protected:
    ListPaneController() = default;
    void loadView() override {
        // Passing itself as owner lets the loader fill the outlets during the load, so tableView()
        // has a table once this returns. The scroll view is the single entry in the objects array,
        // hence at(0) below.
        m_objects = InterfaceLoader::loadString(listPaneInterface, "ListPane", selfRef()).topLevelObjects;
        setView(foundation::dynamicCast<View>(m_objects.at(0)));
    }

private:
    Outlet<TableView> m_tableView;
    // Holds references to the loaded top-level objects for as long as the controller lives.
    std::vector<Ref<foundation::Object>> m_objects;
};

} // namespace

TEST(TableInterfaceFile, columnsAndCellPrototypesComeFromTheFile) {
    foundation::RunLoop::main().resetWithVirtualClock();
    Application::resetForTesting();
    registerClasses();
    registerTableClasses();
    // The text names this class as its ownerClass, so it is registered before the check.
    InterfaceRegistry::registerClass<ListPaneController>();
    EXPECT_TRUE(checkInterfaceText(listPaneInterface, "ListPane").empty());

    auto controller = make<ListPaneController>();
    ASSERT_TRUE(controller->view());
    // Shown in a window, whose rows the table tiles.
    auto window = Window::withContentViewController(controller);
    auto table = controller->tableView();
    ASSERT_EQ(table->numberOfColumns(), 1);
    EXPECT_EQ(table->tableColumns()[0]->identifier(), "NameColumn");
    EXPECT_EQ(table->tableColumns()[0]->title(), "Name");
    EXPECT_EQ(table->tableColumns()[0]->tableView(), table);
    EXPECT_EQ(table->rowHeight(), 24);
    EXPECT_TRUE(table->allowsMultipleSelection());
    EXPECT_EQ(table->registeredIdentifiers(), std::vector<std::string>{"NameCell"});

    table->reloadData();
    ASSERT_EQ(table->rowsWithViews(), (std::vector<int>{0, 1, 2}));
    std::vector<std::string> shown;
    for (int row = 0; row < 3; ++row) {
        // With false the call returns a view that is already there and makes none, so the loop
        // sees just what the reload made.
        auto cell = foundation::dynamicCast<TableCellView>(table->viewAt(0, row, false));
        ASSERT_TRUE(cell && cell->textField()) << "row " << row;
        EXPECT_EQ(cell->identifier(), "NameCell");
        shown.push_back(cell->textField()->stringValue());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Anna", "Ben", "Carl"}));
    // Each row has its own copy of the prototype.
    EXPECT_NE(table->viewAt(0, 0, false), table->viewAt(0, 1, false));
    EXPECT_EQ(table->makeView("MissingCell", controller), nullptr);
}

TEST(TableInterfaceFile, saysWhichTablesHaveAHeaderAndWhichColumnsSort) {
    foundation::RunLoop::main().resetWithVirtualClock();
    Application::resetForTesting();
    registerClasses();
    registerTableClasses();
    // Three tables that differ in headerView: left out, null, and a header view 30 points high.
    // The columns of the first differ in their sort prototype: ascending left out, ascending
    // false, and no prototype at all.
    constexpr const char* text = R"({
      "format": 1,
      "objects": [
        { "class": "ScrollView", "frame": [0, 0, 240, 120],
          "documentView": { "class": "TableView", "frame": [0, 0, 240, 0],
            "tableColumns": [
              { "class": "TableColumn", "identifier": "Name", "title": "Name",
                "sortDescriptorPrototype": { "key": "name" } },
              { "class": "TableColumn", "identifier": "Date", "title": "Date",
                "sortDescriptorPrototype": { "key": "date", "ascending": false } },
              { "class": "TableColumn", "identifier": "Notes", "title": "Notes" } ] } },
        { "class": "ScrollView", "frame": [0, 0, 240, 120],
          "documentView": { "class": "TableView", "frame": [0, 0, 240, 0], "headerView": null,
            "tableColumns": [ { "class": "TableColumn", "identifier": "Card" } ] } },
        { "class": "ScrollView", "frame": [0, 0, 240, 120],
          "documentView": { "class": "TableView", "frame": [0, 0, 240, 0],
            "headerView": { "class": "TableHeaderView", "frame": [0, 0, 240, 30] } } }
      ]
    })";
    EXPECT_TRUE(checkInterfaceText(text, "Headers").empty());
    auto objects = InterfaceLoader::loadString(text, "Headers", nullptr).topLevelObjects;
    ASSERT_EQ(objects.size(), 3u);
    // Dereferences the cast scroll view at once, so the index must be below the size asserted
    // above and the object there a ScrollView.
    auto tableIn = [&](std::size_t index) {
        return foundation::dynamicCast<TableView>(
            foundation::dynamicCast<ScrollView>(objects[index])->documentView());
    };
    auto sorting = tableIn(0);
    ASSERT_TRUE(sorting->headerView()) << "a table has a header unless its file says otherwise";
    using Prototype = std::optional<foundation::SortDescriptor>;
    // ascending is left out for this column and comes out as true.
    EXPECT_EQ(sorting->tableColumn("Name")->sortDescriptorPrototype(), (Prototype{{"name", true}}));
    EXPECT_EQ(sorting->tableColumn("Date")->sortDescriptorPrototype(), (Prototype{{"date", false}}));
    EXPECT_EQ(sorting->tableColumn("Notes")->sortDescriptorPrototype(), std::nullopt);

    auto cards = tableIn(1);
    EXPECT_EQ(cards->headerView(), nullptr);
    EXPECT_DOUBLE_EQ(cards->enclosingScrollView()->contentView()->frame().height(), 120);

    auto tall = tableIn(2);
    ASSERT_TRUE(tall->headerView());
    EXPECT_EQ(tall->headerView()->tableView(), tall);
    // The 30 points of the header come off the clip view: 120 - 30 = 90.
    EXPECT_DOUBLE_EQ(tall->enclosingScrollView()->contentView()->frame().height(), 90);

    // In this style googletest runs the test binary anew for each death test instead of just
    // forking, so the child does not start from a partial copy of a threaded process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(InterfaceLoader::loadString(R"({"format": 1, "objects": [
                     { "class": "TableColumn", "sortDescriptorPrototype": "name" } ]})",
                                             "Headers", nullptr),
                 "sortDescriptorPrototype must be");
    EXPECT_DEATH(InterfaceLoader::loadString(R"({"format": 1, "objects": [
                     { "class": "TableView", "headerView": true } ]})",
                                             "Headers", nullptr),
                 "headerView must be null or a TableHeaderView");
}

} // namespace table_interface_file_tests
