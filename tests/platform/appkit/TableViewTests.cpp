/*
 * Drives a TableView inside a scroll view and a window and checks what it shows, selects, measures
 * and draws. The fixture's table asks one object, both data source and delegate, for its values,
 * cells and heights; tests change that object's names and then call reloadData or a row update so
 * that the table takes the change up. Selection changes are counted twice, by the delegate and by
 * a notification observer. Keys and clicks enter through a window's sendEvent or the table's own
 * actions, and drawing is read back from a recording context. One test works on TableRowLayout
 * alone, without a table.
 */
#include <appkit/Application.h>
#include <appkit/ClipView.h>
#include <appkit/ImageView.h>
#include <appkit/KeyBindings.h>
#include <appkit/ScrollView.h>
#include <appkit/TableCell.h>
#include <appkit/TableCellView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableHeaderView.h>
#include <appkit/TableRowLayout.h>
#include <appkit/TableRowView.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <foundation/NotificationCenter.h>
#include <foundation/RunLoop.h>

#include <graphics/Color.h>
#include <graphics/RecordingContext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace table_view_tests {

using namespace appkit;
using foundation::IndexSet;
using foundation::make;

namespace {

// Counts how often it is handed out again, and drops its value then, so that a row whose value is
// not set again cannot pass with the old name.
class CountingCell : public TableCellView {
    VL_OBJECT(CountingCell, TableCellView)
public:
    int reuses{0};
    void prepareForReuse() override {
        ++reuses;
        setObjectValue({});
    }

protected:
    CountingCell() = default;
    explicit CountingCell(const graphics::Rect& frame) : TableCellView(frame) {}
};

// A list of names with cells from a prototype factory, recording what the table asks and tells.
class Names : public foundation::Object, public TableViewDataSource, public TableViewDelegate {
    VL_OBJECT(Names, foundation::Object)
public:
    std::vector<std::string> names;
    std::set<int> unselectable;
    double height{20};
    int selectionNotices{0};
    std::vector<std::pair<int, std::string>> edits;
    std::vector<int> displayedRows;
    bool editable{true};

    int numberOfRows(TableView&) override { return static_cast<int>(names.size()); }
    Ref<View> viewFor(TableView& table, const Ref<TableColumn>&, int row) override {
        auto cell = foundation::dynamicCast<CountingCell>(table.makeView("NameCell", selfRef()));
        if (cell) cell->setObjectValue(names.at(static_cast<std::size_t>(row)));
        return cell;
    }
    double heightOfRow(TableView& table, int) override {
        // Counted before the height is chosen, so asks are counted with wrapped and fixed heights
        // alike. A text width of 300 gives 20 * ceil(300 / 180) = 40 points in a 180-point column
        // and 20 in one of 300 or more.
        ++heightAsks;
        // A text of that width wraps in lines of 20 points at the first column's width.
        if (wrappedTextWidth > 0 && table.numberOfColumns() > 0)
            return 20 * std::ceil(wrappedTextWidth / table.tableColumns()[0]->width());
        return height;
    }
    int heightAsks{0};
    double wrappedTextWidth{0};
    bool shouldSelectRow(TableView&, int row) override { return unselectable.count(row) == 0; }
    void tableViewSelectionDidChange(const foundation::Notification&) override { ++selectionNotices; }

    std::any objectValueFor(TableView& table, const Ref<TableColumn>&, int row) override {
        // A view-based table gets an empty value here; its names come through viewFor.
        if (!table.isCellBased()) return {};
        return names.at(static_cast<std::size_t>(row));
    }
    void setObjectValue(TableView&, const std::any& value, const Ref<TableColumn>&, int row) override {
        // The cast throws std::bad_any_cast if the value is something other than a string. The
        // value goes into names as well, so a later reload shows the edit.
        edits.emplace_back(row, std::any_cast<std::string>(value));
        names.at(static_cast<std::size_t>(row)) = std::any_cast<std::string>(value);
    }
    void willDisplayCell(TableView&, const Ref<TableCell>& cell, const Ref<TableColumn>&, int row) override {
        displayedRows.push_back(row);
        // Both fonts are set, not just the bold one, so that a cell used for row 0 and then for
        // another row does not stay bold.
        if (auto text = foundation::dynamicCast<TableTextFieldCell>(cell))
            text->setFont(row == 0 ? graphics::Font::boldSystemFont(13) : graphics::Font::systemFont(13));
    }
    // Even rows can be edited, odd ones not: of three rows, 0 and 2.
    bool shouldEdit(TableView&, const Ref<TableColumn>&, int row) override {
        return editable && row % 2 == 0;
    }

protected:
    Names() = default;
};

std::vector<std::string> numbered(int count) {
    std::vector<std::string> names;
    for (int index = 0; index < count; ++index)
        names.push_back("row " + std::to_string(index));
    return names;
}

std::vector<int> range(int first, int end) {
    std::vector<int> rows;
    for (int row = first; row < end; ++row)
        rows.push_back(row);
    return rows;
}

// Gives each test a fresh table of one 180-point column in a scroll view on a window, with no rows
// yet: a test fills source->names and reloads.
class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Run loop and application are shared by the whole process, so they are reset before the
        // first view is made.
        foundation::RunLoop::main().resetWithVirtualClock();
        Application::resetForTesting();
        source = make<Names>();
        table = make<TableView>(graphics::Rect{0, 0, 200, 0});
        auto column = make<TableColumn>("Name");
        column->setWidth(180);
        table->addTableColumn(column);
        // Counting in the factory tells new cells from reused ones: the table calls it when it has
        // no old cell to give out.
        table->registerViewFactory("NameCell", [this](const Ref<foundation::Object>&) {
            ++cellsMade;
            return Ref<View>(make<CountingCell>());
        });
        table->setDataSource(source);
        table->setDelegate(source);
        // 20 + 2 points of spacing a row: a clip 110 points high, under the header, shows five rows.
        scroll = make<ScrollView>(graphics::Rect{0, 0, 200, 110 + TableHeaderView::defaultHeight});
        scroll->setDocumentView(table);
        // A table tiles its rows for the window it is in.
        window = make<Window>(scroll->frame(), windowStyle::titled);
        window->setContentView(scroll);
        // Bound to this table, so notices from other tables do not count. It runs beside the
        // delegate's method, and posted should stay equal to selectionNotices.
        observer = foundation::NotificationCenter::defaultCenter().addObserver(
            TableView::selectionDidChangeNotification, table, nullptr,
            [this](const foundation::Notification& note) {
                EXPECT_EQ(note.object, table);
                ++posted;
            });
    }
    void TearDown() override {
        // The default centre outlives the fixture and the lambda captures this, so the observer
        // has to go before the fixture does.
        foundation::NotificationCenter::defaultCenter().removeObserver(observer);
        foundation::RunLoop::main().settle(10);
    }

    // y is in the table's coordinates; at 22 points a row, 220 puts row 10 at the top.
    void scrollTo(double y) { scroll->contentView()->scrollToPoint({0, y}); }
    // Reads just the rows that have views. A cell whose value was cleared and not set again makes
    // any_cast throw, so a forgotten refill fails the test.
    std::vector<std::string> shownNames() {
        std::vector<std::string> shown;
        for (int row : table->rowsWithViews()) {
            auto cell = foundation::dynamicCast<TableCellView>(table->viewAt(0, row, false));
            shown.push_back(cell ? std::any_cast<std::string>(cell->objectValue()) : "<no cell>");
        }
        return shown;
    }

    Ref<Names> source;
    Ref<TableView> table;
    Ref<ScrollView> scroll;
    Ref<Window> window;
    Ref<foundation::ObserverToken> observer;
    int cellsMade{0};
    int posted{0};
};

} // namespace

TEST_F(TableViewTest, onlyVisibleRowsHaveViewsAndCellsScrolledOutAreReused) {
    // Scrolling a long list makes no new cells: the ones that left the view come back, cleared first.
    source->names = numbered(100);
    table->reloadData();
    // 110 points of clip at 22 a row gives five rows, 0 to 4.
    EXPECT_EQ(table->rowsWithViews(), range(0, 5));
    EXPECT_EQ(cellsMade, 5);
    EXPECT_EQ(table->viewAt(0, 7, false), nullptr);

    scrollTo(220); // row 10 at the top
    EXPECT_EQ(table->rowsWithViews(), range(10, 15));
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"row 10", "row 11", "row 12", "row 13", "row 14"}));
    // Rows 0 to 4 left and 10 to 14 came, so the five old cells were enough and each was reused
    // once.
    EXPECT_EQ(cellsMade, 5);
    for (int row : table->rowsWithViews()) {
        auto cell = foundation::dynamicCast<CountingCell>(table->viewAt(0, row, false));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->reuses, 1) << "row " << row;
    }
    EXPECT_EQ(table->rowViewAt(2, false), nullptr);

    // A reload hands the same cells out again for the same rows.
    table->reloadData();
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"row 10", "row 11", "row 12", "row 13", "row 14"}));
    EXPECT_EQ(cellsMade, 5);
}

TEST_F(TableViewTest, makeViewWithoutPrototypeGivesNoneAndRowViewsReflectSelection) {
    EXPECT_EQ(table->makeView("NoSuchCell", nullptr), nullptr);
    EXPECT_EQ(table->registeredIdentifiers(), std::vector<std::string>{"NameCell"});

    source->names = numbered(3);
    table->reloadData();
    table->selectRowIndexes(IndexSet{1}, false);
    ASSERT_TRUE(table->rowViewAt(1, false));
    EXPECT_TRUE(table->rowViewAt(1, false)->isSelected());
    EXPECT_FALSE(table->rowViewAt(0, false)->isSelected());
    // Not the first responder of a key window: selected rows are not emphasized.
    EXPECT_FALSE(table->rowViewAt(1, false)->isEmphasized());
    // The row view passes its state on as a background style; without emphasis it stays normal
    // although the row is selected.
    EXPECT_EQ(table->rowViewAt(1, false)->interiorBackgroundStyle(), BackgroundStyle::normal);
}

TEST_F(TableViewTest, aClickOnTheLabelOfARowSelectsTheRow) {
    // Regression: the label under the pointer took the click for itself, so that on the screen a click on
    // a row's name selected nothing.
    table->registerViewFactory("NameCell", [](const Ref<foundation::Object>&) {
        auto cell = make<CountingCell>(graphics::Rect{0, 0, 180, 20});
        auto label = TextField::labelWithString("name");
        label->setFrame({0, 0, 180, 20});
        cell->addSubview(label);
        return Ref<View>(cell);
    });
    source->names = numbered(3);
    auto window =
        make<Window>(graphics::Rect{0, 0, 200, 110 + TableHeaderView::defaultHeight}, windowStyle::titled);
    window->setContentView(scroll);
    window->makeKeyAndOrderFront();
    table->reloadData();
    const auto cell = table->viewAt(0, 2, false);
    ASSERT_TRUE(cell && !cell->subviews().empty());
    auto label = foundation::dynamicCast<TextField>(cell->subviews().front());
    ASSERT_TRUE(label);
    const auto point = label->convertPointTo({90, 10}, nullptr);
    // Makes sure the label is really what the pointer hits; otherwise the test could pass without
    // showing that the click gets through to the table.
    ASSERT_EQ(window->viewAt(point), label);
    // A click is a press and a release at the same point, sent through the window so that its hit
    // testing takes part.
    for (auto type : {EventType::leftMouseDown, EventType::leftMouseUp}) {
        auto event = Event::mouse(type, point, 0, 1);
        event.window = window;
        window->sendEvent(event);
    }
    EXPECT_EQ(table->selectedRowIndexes(), IndexSet{2});
    EXPECT_EQ(window->firstResponder(), table);
}

TEST_F(TableViewTest, aSelectedRowOfTheKeyWindowDrawsItsLabelsAndSymbolsLight) {
    // On the emphasized selection a label in its label colour and a tinted symbol are drawn light, so the
    // person can read them (they were black and blue on blue); a colour given on purpose stays.
    table->registerViewFactory("NameCell", [](const Ref<foundation::Object>&) {
        auto cell = make<CountingCell>(graphics::Rect{0, 0, 180, 20});
        auto mark = make<ImageView>(graphics::Rect{0, 0, 20, 20});
        mark->setImage(graphics::Image::systemSymbol("checkmark.circle"));
        mark->setContentTintColor(graphics::Color::controlAccentColor());
        auto label = TextField::labelWithString("name");
        label->setFrame({20, 0, 100, 20});
        auto warning = TextField::labelWithString("warning");
        warning->setFrame({120, 0, 60, 20});
        warning->setTextColor(graphics::Color::systemRedColor());
        for (const auto& view : std::vector<Ref<View>>{mark, label, warning})
            cell->addSubview(view);
        return Ref<View>(cell);
    });
    source->names = numbered(2);
    auto window =
        make<Window>(graphics::Rect{0, 0, 200, 110 + TableHeaderView::defaultHeight}, windowStyle::titled);
    window->setContentView(scroll);
    window->makeKeyAndOrderFront();
    table->reloadData();
    // The selection is emphasized when the table is first responder in the key window, so both are
    // set up before drawing.
    window->makeFirstResponder(table);
    table->selectRowIndexes(IndexSet{1}, false);

    auto drawn = [&](int row) {
        graphics::RecordingContext context;
        const auto cell = table->viewAt(0, row, false);
        // ASSERT_TRUE returns without a value and would not compile in a lambda that returns
        // items, so a missing cell is reported with ADD_FAILURE and gives an empty list.
        if (!cell) {
            ADD_FAILURE() << "row " << row << " shows no cell";
            return context.items();
        }
        cell->displayHierarchy(context);
        return context.items();
    };
    auto ofKind = [](const std::vector<graphics::DisplayItem>& items, graphics::DisplayItem::Kind kind) {
        std::vector<graphics::DisplayItem> found;
        std::copy_if(items.begin(), items.end(), std::back_inserter(found),
                     [&](const auto& item) { return item.kind == kind; });
        return found;
    };
    const auto light = graphics::Color::alternateSelectedControlTextColor();
    const auto selected = drawn(1);
    const auto texts = ofKind(selected, graphics::DisplayItem::Kind::text);
    // Two texts, in the order the views were added: the label, then the warning. The image is
    // recorded under its own kind.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].textColor(), light);
    EXPECT_EQ(texts[1].textColor(), graphics::Color::systemRedColor());
    const auto images = ofKind(selected, graphics::DisplayItem::Kind::image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].tint, light);

    const auto other = drawn(0);
    EXPECT_NE(ofKind(other, graphics::DisplayItem::Kind::text).at(0).textColor(), light);
    EXPECT_EQ(ofKind(other, graphics::DisplayItem::Kind::image).at(0).tint,
              graphics::Color::controlAccentColor());
}

TEST_F(TableViewTest, everyRealChangeOfTheSelectionNotifiesOnceAndReloadDropsMissingRows) {
    source->names = numbered(6);
    table->setAllowsMultipleSelection(true);
    table->reloadData();

    // notices is the running total after the step, not the step's own count, and each step starts
    // from the selection the one before left.
    struct Step {
        const char* what;
        std::function<void()> act;
        IndexSet selection;
        int notices;
    };
    const std::vector<Step> steps{
        {"code selects rows",
         [&] {
             table->selectRowIndexes(IndexSet{1, 4}, false);
         },
         IndexSet{1, 4}, 1},
        {"the same selection again",
         [&] {
             table->selectRowIndexes(IndexSet{1, 4}, false);
         },
         IndexSet{1, 4}, 1},
        {"extending", [&] { table->selectRowIndexes(IndexSet{5}, true); }, IndexSet{1, 4, 5}, 2},
        {"rows past the end are left out",
         [&] {
             // Row 40 is dropped as there are six rows; row 2 is new, so this still counts as one
             // change.
             table->selectRowIndexes(IndexSet{2, 40}, true);
         },
         IndexSet{1, 2, 4, 5}, 3},
        {"a reload with the same rows", [&] { table->reloadData(); }, IndexSet{1, 2, 4, 5}, 3},
        {"a reload with fewer rows",
         [&] {
             // Rows 4 and 5 no longer exist, so the reload itself changes the selection and sends
             // a notice.
             source->names = numbered(3);
             table->reloadData();
         },
         IndexSet{1, 2}, 4},
        {"removing an unselected row shifts without notice",
         [&] {
             // The source changes first: outside a batch the table compares counts inside
             // removeRows and stops the program if they differ. Rows 1 and 2 become 0 and 1, the
             // same rows under new indexes, hence no notice.
             source->names.erase(source->names.begin());
             table->removeRows(IndexSet{0});
         },
         IndexSet{0, 1}, 4},
        {"inserting shifts without notice",
         [&] {
             source->names.insert(source->names.begin(), "new");
             table->insertRows(IndexSet{0});
         },
         IndexSet{1, 2}, 4},
        {"removing a selected row",
         [&] {
             // Row 1 leaves the selection, which is a real change; row 2 moves up to 1 and stays
             // selected.
             source->names.erase(source->names.begin() + 1);
             table->removeRows(IndexSet{1});
         },
         IndexSet{1}, 5},
        {"deselecting all", [&] { table->deselectAll(); }, IndexSet{}, 6},
        {"deselecting nothing", [&] { table->deselectAll(); }, IndexSet{}, 6},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(table->selectedRowIndexes(), step.selection) << step.what;
        EXPECT_EQ(source->selectionNotices, step.notices) << step.what;
        EXPECT_EQ(posted, step.notices) << step.what;
    }
}

TEST_F(TableViewTest, arrowKeysStepOverRowsTheDelegateRefuses) {
    // Rows 0 and 3 are headers that cannot be selected; the arrows skip them and stop at the ends.
    source->names = numbered(6);
    source->unselectable = {0, 3};
    table->reloadData();
    struct Step {
        const char* key;
        int selected;
    };
    // From no selection the first step lands on 1, since 0 is refused; 2 to 4 passes over 3. Past
    // 5 and below 1 there is no row to go to, and the selection stays.
    const Step steps[] = {{"moveDown:", 1}, {"moveDown:", 2}, {"moveDown:", 4},
                          {"moveDown:", 5}, {"moveDown:", 5}, {"moveUp:", 4},
                          {"moveUp:", 2},   {"moveUp:", 1},   {"moveUp:", 1}};
    int notices = 0;
    for (const auto& step : steps) {
        int before = table->selectedRow();
        // perform reports the key as handled at the ends too, where the selection does not move.
        ASSERT_TRUE(table->perform(step.key));
        EXPECT_EQ(table->selectedRow(), step.selected) << step.key << " from " << before;
        if (step.selected != before) ++notices;
        EXPECT_EQ(source->selectionNotices, notices);
    }
}

TEST_F(TableViewTest, arrowKeysScrollTheNewRowIntoView) {
    source->names = numbered(30);
    table->reloadData();
    table->selectRowIndexes(IndexSet{4}, false);
    // Row 5 ends at 6 * 22 = 132, 22 points below the clip's 110, so the table scrolls by one row
    // and row 1 becomes the first in sight.
    table->moveDown(nullptr);
    EXPECT_EQ(table->selectedRow(), 5);
    auto rows = table->rowsWithViews();
    EXPECT_NE(std::find(rows.begin(), rows.end(), 5), rows.end());
    EXPECT_EQ(rows.front(), 1);
}

namespace {

std::vector<int> selectedRows(const TableView& table) {
    std::vector<int> rows;
    const auto& selection = table.selectedRowIndexes();
    for (auto index = selection.first(); index; index = selection.indexGreaterThan(*index))
        rows.push_back(static_cast<int>(*index));
    return rows;
}

Event pressed(std::uint16_t keyCode, ModifierFlags flags = 0, std::string characters = {}) {
    auto event = Event::key(keyCode, characters, flags);
    return event;
}

} // namespace

TEST_F(TableViewTest, shiftWithTheArrowsPagesAndEndsExtendsFromTheAnchorOverSelectableRows) {
    // Rows 0 and 3 are headers. The keys go to the table as a person types them, in a window; a page is
    // the five rows in sight less one.
    source->names = numbered(12);
    source->unselectable = {0, 3};
    table->setAllowsMultipleSelection(true);
    table->reloadData();
    auto window = make<Window>(graphics::Rect(0, 0, 200, scroll->frame().height()), windowStyle::standard);
    window->contentView()->addSubview(scroll);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(window->makeFirstResponder(table));
    // Steps build on each other, as the anchor and the moving end live on between keys. Row 1 is
    // the anchor up to Shift-End: Page Down goes four rows, from 1 to 5. Plain Down at the last
    // row then collapses the selection to 11 and makes that the new anchor, from which Shift-Home
    // reaches back to 1, row 0 being refused.
    struct Step {
        const char* name;
        Event event;
        std::vector<int> selected;
    } steps[] = {
        {"Down from nothing", pressed(keycode::downArrow), {1}},
        {"Shift-Down", pressed(keycode::downArrow, modifier::shift), {1, 2}},
        {"Shift-Down over a header", pressed(keycode::downArrow, modifier::shift), {1, 2, 4}},
        {"Shift-Up shrinks back", pressed(keycode::upArrow, modifier::shift), {1, 2}},
        {"Shift-Up to the anchor", pressed(keycode::upArrow, modifier::shift), {1}},
        {"Shift-Up at the first selectable row", pressed(keycode::upArrow, modifier::shift), {1}},
        {"Shift-Page Down", pressed(keycode::pageDown, modifier::shift), {1, 2, 4, 5}},
        {"Shift-End", pressed(keycode::end, modifier::shift), {1, 2, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"Shift-Down at the last row",
         pressed(keycode::downArrow, modifier::shift),
         {1, 2, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"Down leaves one row", pressed(keycode::downArrow), {11}},
        {"Shift-Home", pressed(keycode::home, modifier::shift), {1, 2, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"Ctrl-A: every row but the headers",
         pressed(KeyBinding::noKeyCode, modifier::command, "a"),
         {1, 2, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (auto& step : steps) {
        window->sendEvent(step.event);
        EXPECT_EQ(selectedRows(*table), step.selected) << step.name;
    }
}

TEST_F(TableViewTest, inAOneChoiceTableShiftMovesAndThePageKeysScroll) {
    source->names = numbered(30);
    table->reloadData();
    auto window = make<Window>(graphics::Rect(0, 0, 200, scroll->frame().height()), windowStyle::standard);
    window->contentView()->addSubview(scroll);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(window->makeFirstResponder(table));
    table->selectRowIndexes(IndexSet{4}, false);
    // Multiple selection was not turned on, so Shift has nothing to extend and the arrow moves the
    // one selected row.
    window->sendEvent(pressed(keycode::downArrow, modifier::shift));
    EXPECT_EQ(selectedRows(*table), std::vector<int>{5});
    window->sendEvent(pressed(keycode::upArrow, modifier::shift));
    EXPECT_EQ(selectedRows(*table), std::vector<int>{4});

    // The clip shows 110 points; a page is that less about a line, and the ends are the document's.
    auto clip = scroll->contentView();
    // The clip is asked for its own limits with origins far outside the document, so the steps
    // below need no assumption about where the document starts or ends.
    const double top = clip->constrainBoundsOrigin({0, -1e9}).y;
    const double bottom = clip->constrainBoundsOrigin({0, 1e9}).y;
    struct Step {
        const char* name;
        Event event;
        // Expected top edge of the clip after the key. The 90 in the steps is the 110 points shown
        // less 20.
        double y;
    } steps[] = {
        {"Home", pressed(keycode::home), top},
        {"Page Down", pressed(keycode::pageDown), top + 90},
        {"Shift-Page Down scrolls as well", pressed(keycode::pageDown, modifier::shift), top + 180},
        {"End", pressed(keycode::end), bottom},
        {"Page Down at the end", pressed(keycode::pageDown), bottom},
        {"Page Up", pressed(keycode::pageUp), bottom - 90},
        {"Home", pressed(keycode::home), top},
        {"Page Up at the top", pressed(keycode::pageUp), top},
    };
    for (auto& step : steps) {
        window->sendEvent(step.event);
        EXPECT_DOUBLE_EQ(clip->bounds().minY(), step.y) << step.name;
    }
    EXPECT_EQ(selectedRows(*table), std::vector<int>{4}) << "scrolling leaves the selection";
}

TEST_F(TableViewTest, heightChangesMoveTheRowsBelow) {
    source->names = numbered(4);
    table->reloadData();
    EXPECT_EQ(table->rectOfRow(2), (graphics::Rect{0, 44, 200, 22}));
    // The 2 points of spacing belong to the row above them: row 1 reaches from 22 up to, not
    // including, 44.
    EXPECT_EQ(table->rowAt({10, 43.9}), 1);
    EXPECT_EQ(table->rowAt({10, 44}), 2);
    EXPECT_EQ(table->rowAt({10, 200}), -1);

    source->height = 40;
    // Heights are kept until the table is told otherwise. The delegate now answers 40 for any row,
    // but just row 0 is named, so the others stay at 22 and row 2 starts at 42 + 22 = 64.
    table->noteHeightOfRowsWithIndexesChanged(IndexSet{0});
    EXPECT_EQ(table->rectOfRow(0).height(), 42);
    EXPECT_EQ(table->rectOfRow(2), (graphics::Rect{0, 64, 200, 22}));
    // y from 50 to 80 touches row 1 (42 to 64) and row 2 (64 to 86): first row 1, two rows.
    EXPECT_EQ(table->rowsInRect({0, 50, 10, 30}), (foundation::Range{1, 2}));
    EXPECT_EQ(table->rowViewAt(2, false)->frame(), table->rectOfRow(2));
}

TEST(TableRowLayout, findsRowsOfMixedHeights) {
    TableRowLayout layout;
    // With 2 points after each row the tops are 0, 12, 44 and 46, and the end is 68. Row 2 has no
    // height but still owns its spacing, so a y from 44 up to 46 finds it.
    layout.reset({10, 30, 0, 20}, 2);
    struct Case {
        double y;
        std::optional<std::size_t> row;
    };
    const Case cases[] = {{-1, std::nullopt}, {0, 0},  {11.9, 0}, {12, 1},           {43.9, 1}, {44, 2},
                          {45.9, 2},          {46, 3}, {67.9, 3}, {68, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(layout.row(c.y), c.row) << "y = " << c.y;
    EXPECT_EQ(layout.totalHeight(), 68);
    // The end is exclusive: row 2 starts at 44 and is left out. A span beyond the rows is cut to
    // them, and one that starts at the end gives an empty range.
    EXPECT_EQ(layout.rows(12, 44), (foundation::Range{1, 1}));
    EXPECT_EQ(layout.rows(-50, 500), (foundation::Range{0, 4}));
    EXPECT_EQ(layout.rows(68, 90), (foundation::Range{}));

    // Heights become 30, 0, 20, 10, so the last row starts at 32 + 2 + 22 = 56.
    layout.move(0, 3);
    EXPECT_EQ(layout.height(3), 10);
    EXPECT_EQ(layout.top(3), 56);
    layout.remove(1);
    // After the removal the heights are 30, 20, 10; with 5 in front, row 1 starts at 5 + 2 = 7.
    layout.insert(0, {5});
    EXPECT_EQ(layout.count(), 4u);
    EXPECT_EQ(layout.top(1), 7);
}

TEST_F(TableViewTest, cellBasedRowsShowTheDataSourceValuesAndEditInPlace) {
    source->names = {"Section", "- Title", "Keywords"};
    table->setCellBased(true);
    table->reloadData();
    EXPECT_EQ(table->rowViewAt(0, true), nullptr);

    auto cell = foundation::dynamicCast<TableTextFieldCell>(table->preparedCell(0, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->stringValue(), "Section");
    EXPECT_TRUE(cell->font().isBold());
    EXPECT_FALSE(foundation::dynamicCast<TableTextFieldCell>(table->preparedCell(0, 1))->font().isBold());
    EXPECT_EQ(table->preparedCell(0, 3), nullptr);

    // Only rows the delegate allows are edited, and the edit ends in the data source.
    EXPECT_FALSE(table->editColumn(0, 1));
    // Row 1 was refused by shouldEdit as odd; row 2 is accepted, and starting the edit selects it
    // too.
    ASSERT_TRUE(table->editColumn(0, 2));
    EXPECT_EQ(table->editedRow(), 2);
    EXPECT_EQ(table->selectedRow(), 2);
    table->commitEditing(std::string("Subjects"));
    EXPECT_EQ(source->edits, (std::vector<std::pair<int, std::string>>{{2, "Subjects"}}));
    EXPECT_EQ(table->editedRow(), -1);
    // The column's own setting is enough to refuse: shouldEdit would allow row 0.
    table->tableColumns()[0]->setEditable(false);
    EXPECT_FALSE(table->editColumn(0, 0));
}

// A cell-based table has no row views: it draws its visible rows itself, each row's selection under its
// cells' values, and nothing of the rows scrolled out.
TEST_F(TableViewTest, cellBasedRowsAreDrawnWithTheirSelection) {
    source->names = numbered(40);
    source->names[2] = "a value far too long for the column, which the cell cuts at its edge";
    table->setCellBased(true);
    table->reloadData();
    table->selectRowIndexes(IndexSet{1}, false);
    scrollTo(0);

    graphics::RecordingContext context;
    scroll->displayHierarchy(context);
    EXPECT_EQ(context.texts(),
              (std::vector<std::string>{"row 0", "row 1", source->names[2], "row 3", "row 4"}));
    const auto texts = context.items(graphics::DisplayItem::Kind::text);
    ASSERT_EQ(texts.size(), 5u);
    ASSERT_TRUE(texts[2].paragraphStyle());
    EXPECT_EQ(texts[2].paragraphStyle()->lineBreakMode, graphics::LineBreakMode::byTruncatingTail);
    EXPECT_TRUE(texts[0].font() && texts[0].font()->isBold()) << "as the delegate's willDisplayCell set it";
    for (const auto& text : texts)
        EXPECT_LE(text.baseRect().width(), table->tableColumns()[0]->width())
            << text.text() << " stays in its column";

    // One selection, under the second row, the width of the table.
    std::vector<graphics::Rect> selections;
    // The table was not made first responder, so the selection has the unemphasized colour, by
    // which its fill is told from other fills.
    for (const auto& fill : context.items(graphics::DisplayItem::Kind::fill))
        if (fill.color == graphics::Color::unemphasizedSelectedContentBackgroundColor())
            selections.push_back(fill.baseRect());
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_DOUBLE_EQ(selections[0].width(), table->rectOfRow(1).width());
    EXPECT_DOUBLE_EQ(selections[0].height(), table->rectOfRow(1).height());

    scrollTo(22 * 30);
    // The context adds up what is drawn into it, so the first drawing is cleared before the second
    // is recorded.
    context.clear();
    scroll->displayHierarchy(context);
    EXPECT_EQ(context.texts(), (std::vector<std::string>{"row 30", "row 31", "row 32", "row 33", "row 34"}));
}

TEST_F(TableViewTest, moveRowCarriesItsSelectionAndView) {
    source->names = numbered(4);
    table->reloadData();
    table->selectRowIndexes(IndexSet{0}, false);
    // Kept to show that the same row view travels along and no new one is made.
    auto moved = table->rowViewAt(0, false);
    // Turns the first three names once to the left, 0 1 2 3 into 1 2 0 3, which is what moving row
    // 0 to 2 does.
    std::rotate(source->names.begin(), source->names.begin() + 1, source->names.begin() + 3);
    table->moveRow(0, 2);
    EXPECT_EQ(table->selectedRowIndexes(), IndexSet{2});
    EXPECT_EQ(table->rowViewAt(2, false), moved);
    EXPECT_EQ(moved->frame(), table->rectOfRow(2));
    // The one notice is from selecting row 0; the move changes the index and not the selected row.
    EXPECT_EQ(source->selectionNotices, 1);
}

TEST_F(TableViewTest, sizeToFitFillsTheVisibleWidth) {
    auto second = make<TableColumn>("Value");
    second->setWidth(60);
    table->addTableColumn(second);
    table->tableColumns()[0]->setWidth(60);
    table->sizeToFit();
    double total = 0;
    for (const auto& column : table->tableColumns())
        total += column->width() + table->intercellSpacing().width;
    EXPECT_DOUBLE_EQ(total, 200);
    EXPECT_DOUBLE_EQ(table->tableColumns()[0]->width(), table->tableColumns()[1]->width());
    EXPECT_EQ(table->column("Value"), 1);
    EXPECT_EQ(table->column("Nothing"), -1);
}

TEST_F(TableViewTest, updatesThatDisagreeWithTheDataSourceStopTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    source->names = numbered(3);
    table->reloadData();
    // Outside a batch the counts are compared at once: 3 rows and one inserted make 4, while the
    // source still says 3.
    EXPECT_DEATH(table->insertRows(IndexSet{1}), "the data source has 3 rows but the table expected 4");
    EXPECT_DEATH(table->removeRows(IndexSet{7}), "cannot remove rows past the end");
}

TEST_F(TableViewTest, columnsFollowTheWidthTheTableShowsByTheirAutoresizingStyle) {
    // Two columns filling the 200 points the table shows; its window grows 100 points wider.
    using Style = TableViewColumnAutoresizingStyle;
    // A firstMax or lastMax of 1e6 acts as no limit. At 300 points, with 3 of spacing for each
    // column, the two share 294: 147 each, or 120 for a capped last column and 174 for the first.
    // In the sequential styles the column that goes first takes what it can, 130, and the other
    // gets the remaining 164.
    struct Case {
        const char* name;
        Style style;
        double firstMax;
        double lastMax;
        double first;
        double last;
    } cases[] = {
        {"uniform", Style::uniform, 1e6, 1e6, 147, 147},
        {"uniform, the last column at its limit", Style::uniform, 1e6, 120, 174, 120},
        {"last column only", Style::lastColumnOnly, 1e6, 1e6, 97, 197},
        {"first column only", Style::firstColumnOnly, 1e6, 1e6, 197, 97},
        {"sequential, from the last", Style::sequential, 1e6, 130, 164, 130},
        {"reverse sequential, from the first", Style::reverseSequential, 130, 1e6, 130, 164},
        {"none", Style::none, 1e6, 1e6, 97, 97},
    };
    for (const auto& c : cases) {
        auto first = make<TableColumn>("First");
        auto last = make<TableColumn>("Last");
        // Twice 97 plus twice the 3 points of spacing is 200, so the table starts exactly full.
        first->setWidth(97);
        first->setMaxWidth(c.firstMax);
        last->setWidth(97);
        last->setMaxWidth(c.lastMax);
        table->setTableColumns({first, last});
        table->setColumnAutoresizingStyle(c.style);
        source->names = numbered(3);
        table->reloadData();
        auto window =
            make<Window>(graphics::Rect{0, 0, 200, scroll->frame().height()}, windowStyle::standard);
        scroll->setAutoresizingMask(autoresizing::widthSizable | autoresizing::heightSizable);
        window->contentView()->addSubview(scroll);
        window->contentView()->layoutSubtreeIfNeeded();
        ASSERT_DOUBLE_EQ(first->width(), 97) << c.name;
        window->setFrame({0, 0, 300, scroll->frame().height()});
        EXPECT_DOUBLE_EQ(first->width(), c.first) << c.name;
        EXPECT_DOUBLE_EQ(last->width(), c.last) << c.name;
        // The cells take their columns' widths.
        auto cell = table->viewAt(1, 0, true);
        ASSERT_TRUE(cell) << c.name;
        EXPECT_DOUBLE_EQ(cell->frame().width(), c.last) << c.name;
        // The next case uses the same scroll view in a new window and needs it back at 200 points
        // wide.
        scroll->removeFromSuperview();
        scroll->setFrame({0, 0, 200, scroll->frame().height()});
    }
}

TEST_F(TableViewTest, anOnlyColumnFillsItsTableAndNarrowsWithIt) {
    // A column narrower than the table it shows in fills it once the table is on a window, and follows
    // it both ways, never below its least width.
    table->tableColumns()[0]->setMinWidth(60);
    source->names = numbered(3);
    table->reloadData();
    auto window = make<Window>(graphics::Rect{0, 0, 200, scroll->frame().height()}, windowStyle::standard);
    scroll->setAutoresizingMask(autoresizing::widthSizable | autoresizing::heightSizable);
    window->contentView()->addSubview(scroll);
    window->contentView()->layoutSubtreeIfNeeded();
    const auto& column = table->tableColumns()[0];
    EXPECT_DOUBLE_EQ(column->width(), 200 - table->intercellSpacing().width);
    window->setFrame({0, 0, 500, scroll->frame().height()});
    EXPECT_DOUBLE_EQ(column->width(), 500 - table->intercellSpacing().width);
    EXPECT_DOUBLE_EQ(table->frame().width(), 500);
    window->setFrame({0, 0, 150, scroll->frame().height()});
    EXPECT_DOUBLE_EQ(column->width(), 150 - table->intercellSpacing().width);
    EXPECT_DOUBLE_EQ(table->frame().width(), 150);
    // A width a person gives it holds until the window's width changes.
    column->setWidth(90);
    window->contentView()->layoutSubtreeIfNeeded();
    EXPECT_DOUBLE_EQ(column->width(), 90);
    window->setFrame({0, 0, 40, scroll->frame().height()});
    // 40 points less the spacing would be under the least width of 60, so the column stops there.
    EXPECT_DOUBLE_EQ(column->width(), 60);
}

TEST_F(TableViewTest, aWiderColumnMeasuresItsRowsAgainOnceAFrameAndKeepsTheFirstVisibleRow) {
    // Rows whose text wraps at the column's width: two lines at 180 points, one at 360. The window is
    // dragged wider over three frames while row 30 is at the top, five points into it.
    source->wrappedTextWidth = 300;
    source->names = numbered(100);
    table->reloadData();
    auto window = make<Window>(graphics::Rect{0, 0, 200, scroll->frame().height()}, windowStyle::standard);
    scroll->setAutoresizingMask(autoresizing::widthSizable | autoresizing::heightSizable);
    window->contentView()->addSubview(scroll);
    window->contentView()->layoutSubtreeIfNeeded();
    // Each row also takes the 2 points of spacing below it.
    ASSERT_DOUBLE_EQ(table->rectOfRow(30).height(), 42);
    // Starts five points inside row 30, so that the check at the end also catches a table that
    // snaps to the row's top edge.
    scrollTo(table->rectOfRow(30).minY() + 5);
    ASSERT_EQ(table->rowAt({10, table->visibleRect().minY()}), 30);
    source->heightAsks = 0;
    const double height = scroll->frame().height();
    // The column gets 257, 317 and 377 points in turn, so text of 300 needs two lines in the first
    // frame and one in the others.
    window->performLiveResize(
        std::vector<graphics::Rect>{{0, 0, 260, height}, {0, 0, 320, height}, {0, 0, 380, height}});
    EXPECT_EQ(source->heightAsks, 3 * 100) << "each frame measures every row once";
    EXPECT_DOUBLE_EQ(table->rectOfRow(30).height(), 22);
    // The 30 rows above shrank from 42 to 22 points each, moving row 30 up by 600; the scroll
    // position has to follow it to keep the same five points.
    EXPECT_DOUBLE_EQ(table->visibleRect().minY(), table->rectOfRow(30).minY() + 5);
}

} // namespace table_view_tests
