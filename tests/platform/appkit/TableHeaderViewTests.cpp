/*
 * Checks how a table's column titles draw, scroll, show sorting and take clicks, with the table
 * inside a real scroll view and window. The fixture builds that hierarchy and loads the rows
 * before a test body runs. Tests then change the table, the scroll position or the mouse state and
 * draw again into a recording context. The helpers search the recorded items by text, colour and
 * place, in the scroll view's coordinates, so geometry from the views can be compared directly
 * with what was drawn. A drawing is a snapshot: after a change, a test needs a fresh one.
 */
#include <appkit/TableHeaderView.h>

#include "AppKitFixture.h"

#include <appkit/ClipView.h>
#include <appkit/Event.h>
#include <appkit/ScrollView.h>
#include <appkit/StylePainter.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <graphics/Color.h>
#include <graphics/Font.h>
#include <graphics/RecordingContext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace table_header_view_tests {

using namespace appkit;
using foundation::make;
using graphics::DisplayItem;
using graphics::Rect;

namespace {

// Cell-based rows "name N" / "N kB", so that a drawing holds their texts beside the titles.
class Files : public foundation::Object, public TableViewDataSource {
    VL_OBJECT(Files, foundation::Object)
public:
    // Forty rows leave thirty below row 10, so that row can be scrolled to the top of the
    // 110-point clip.
    int count{40};
    int numberOfRows(TableView&) override { return count; }
    std::any objectValueFor(TableView&, const Ref<TableColumn>& column, int row) override {
        return column->identifier() == "Name" ? "name " + std::to_string(row) : std::to_string(row) + " kB";
    }

protected:
    Files() = default;
};

// Holds one table of two columns, wider than its clip, and the helpers that draw it, find items in
// the drawing and send it mouse events.
class TableHeaderViewTest : public AppKitTest {
protected:
    // The base fixture is set up first, and the rows are loaded last, once the columns, the data
    // source and the window are in place.
    void SetUp() override {
        AppKitTest::SetUp();
        files = make<Files>();
        table = make<TableView>(Rect{0, 0, 200, 0});
        table->setCellBased(true);
        for (const char* name : {"Name", "Size"}) {
            auto column = make<TableColumn>(name);
            column->setTitle(name);
            column->setWidth(137);
            // The sort key is the same string as the identifier and title, so a test can name the
            // expected descriptor by the title it clicked. A first click on "Size" should give
            // {"Size", true}.
            column->setSortDescriptorPrototype(foundation::SortDescriptor{name, true});
            table->addTableColumn(column);
        }
        table->setDataSource(files);
        // Two columns of 140 points in a clip 200 wide: the rows scroll sideways as well.
        scroll = make<ScrollView>(Rect{0, 0, 200, 110 + TableHeaderView::defaultHeight});
        scroll->setHasHorizontalScroller(true);
        scroll->setDocumentView(table);
        window = make<Window>(Rect{0, 0, 200, scroll->frame().height()}, windowStyle::standard);
        auto content = make<View>(Rect{0, 0, 200, scroll->frame().height()});
        content->addSubview(scroll);
        window->setContentView(content);
        table->reloadData();
    }

    // Records into a new context on each call, so the result holds one pass only and nothing from
    // earlier drawings.
    std::vector<DisplayItem> draw() {
        graphics::RecordingContext context;
        scroll->displayHierarchy(context);
        return context.items();
    }
    // Returns a copy of the first text item that matches in full, so the result outlives a
    // temporary drawing, and "name 1" does not match "name 10". An empty result means the text was
    // not drawn.
    static std::optional<DisplayItem> textItem(const std::vector<DisplayItem>& items,
                                               const std::string& text) {
        for (const auto& item : items)
            if (item.kind == DisplayItem::Kind::text && item.text() == text) return item;
        return std::nullopt;
    }
    // The column's title cell in the scroll view's coordinates, as the drawing's base space has them.
    Rect titleCell(int column) const {
        // The header is asked for anew each time because a test may replace it, and its conversion
        // takes in the current sideways scroll.
        auto header = table->headerView();
        return header->convertRectTo(header->headerRectOfColumn(column), scroll.get());
    }
    // The chevrons drawn in the column's title cell.
    std::vector<DisplayItem> indicatorsIn(const std::vector<DisplayItem>& items, int column) const {
        // Column separators are strokes as well; the colour tells the chevrons from them, and the
        // containment test ties a chevron to its column.
        std::vector<DisplayItem> found;
        for (const auto& item : items)
            if (item.kind == DisplayItem::Kind::stroke &&
                item.color == graphics::Color::secondaryLabelColor() &&
                titleCell(column).contains(item.baseRect()))
                found.push_back(item);
        return found;
    }
    // Aims at the middle of the visible part of the title, moved sideways by dx, and passes the
    // event through the window so that the usual dispatch finds the view.
    void send(EventType type, int column, double dx = 0) {
        auto header = table->headerView();
        // The second column runs from 140 to 280 but the clip ends at 200. Its visible part is 140
        // to 200, so the event lands at 170 and not at 210, which is outside the window.
        auto cell = header->headerRectOfColumn(column).intersection(header->visibleRect());
        auto event =
            Event::mouse(type, header->convertPointTo({cell.midX() + dx, cell.midY()}, nullptr), 0, 1);
        event.window = window;
        window->sendEvent(event);
    }

    Ref<Files> files;
    Ref<TableView> table;
    Ref<ScrollView> scroll;
    Ref<Window> window;
};

} // namespace

TEST_F(TableHeaderViewTest, titlesStandAboveTheRowsAndFollowThemSidewaysButNotDown) {
    // The clip view's frame is in the scroll view's coordinates, the same space as the drawn
    // items, and y grows up there, so above the rows means at or beyond maxY.
    const auto rows = scroll->contentView()->frame();
    EXPECT_DOUBLE_EQ(rows.height(), 110) << "the header takes its own room above the rows";
    const auto first = draw();
    for (int column = 0; column < 2; ++column) {
        const auto title = textItem(first, table->tableColumns()[column]->title());
        ASSERT_TRUE(title) << column;
        EXPECT_TRUE(titleCell(column).contains(title->baseRect())) << title->text();
        EXPECT_GE(title->baseRect().minY(), rows.maxY()) << title->text() << " is above the rows";
        ASSERT_TRUE(title->font());
        EXPECT_EQ(*title->font(), StylePainter::tableHeaderFont());
        EXPECT_EQ(title->textColor(), graphics::Color::headerTextColor());
        // The separator on the cell's right edge.
        bool separated = false;
        // One match is enough. The line is expected half a point inside the edge, so a cell ending
        // at 140 needs a stroke at 139.5.
        for (const auto& item : first)
            separated |= item.kind == DisplayItem::Kind::stroke &&
                         item.color == graphics::Color::gridColor() &&
                         std::abs(item.baseRect().minX() - (titleCell(column).maxX() - 0.5)) < 0.01;
        EXPECT_TRUE(separated) << title->text();
    }
    // Shows that the first row is drawn before scrolling, so that its absence afterwards means
    // something.
    ASSERT_TRUE(textItem(first, "name 0"));

    // Down: the rows move under the titles, which stay put.
    const double tenth = table->rectOfRow(10).minY();
    scroll->contentView()->scrollToPoint({0, tenth});
    const auto down = draw();
    EXPECT_FALSE(textItem(down, "name 0"));
    ASSERT_TRUE(textItem(down, "name 10"));
    EXPECT_EQ(textItem(down, "Name")->baseRect(), textItem(first, "Name")->baseRect());

    // Sideways: the titles move with their columns.
    scroll->contentView()->scrollToPoint({40, tenth});
    // The columns are 280 wide in a clip of 200, so offsets up to 80 are possible and 40 must not
    // be cut short. The differences below count on exactly 40.
    ASSERT_DOUBLE_EQ(scroll->contentView()->bounds().x(), 40);
    const auto aside = draw();
    for (const char* title : {"Name", "Size"}) {
        auto moved = textItem(aside, title)->baseRect();
        auto before = textItem(first, title)->baseRect();
        EXPECT_DOUBLE_EQ(moved.minX(), before.minX() - 40) << title;
        EXPECT_DOUBLE_EQ(moved.minY(), before.minY()) << title;
    }
    EXPECT_DOUBLE_EQ(textItem(aside, "name 10")->baseRect().minX(),
                     textItem(down, "name 10")->baseRect().minX() - 40);
}

// Takes the header away and gives a new one back, checking the layout as well as the drawing both
// times.
TEST_F(TableHeaderViewTest, aTableWithoutAHeaderDrawsNoTitlesAndGivesTheRowsTheRoom) {
    table->setHeaderView(nullptr);
    EXPECT_DOUBLE_EQ(scroll->contentView()->frame().height(), scroll->frame().height());
    // The titles have a clip view of their own beside the rows' one, so a second one still here
    // would be a leftover of the removed header.
    EXPECT_EQ(
        std::count_if(scroll->subviews().begin(), scroll->subviews().end(),
                      [](const auto& view) { return foundation::dynamicCast<ClipView>(view) != nullptr; }),
        1)
        << "only the rows' clip view is left";
    const auto items = draw();
    EXPECT_FALSE(textItem(items, "Name"));
    EXPECT_FALSE(textItem(items, "Size"));
    EXPECT_TRUE(textItem(items, "name 0"));

    // Given a header again, the scroll view makes room for it.
    table->setHeaderView(make<TableHeaderView>());
    EXPECT_DOUBLE_EQ(scroll->contentView()->frame().height(), 110);
    EXPECT_TRUE(textItem(draw(), "Name"));
}

TEST_F(TableHeaderViewTest, theSortingColumnShowsItsDirectionAndNoOtherColumnDoes) {
    EXPECT_TRUE(indicatorsIn(draw(), 0).empty());
    EXPECT_TRUE(indicatorsIn(draw(), 1).empty());

    struct Case {
        const char* what;
        bool ascending;
    };
    for (const auto& [what, ascending] : {Case{"ascending", true}, Case{"descending", false}}) {
        // "Name" is in the list too, but second, so an indicator on column 0 would mean the header
        // looks beyond the first descriptor.
        table->setSortDescriptors({{"Size", ascending}, {"Name", true}});
        const auto items = draw();
        EXPECT_TRUE(indicatorsIn(items, 0).empty()) << what << ": only the first descriptor's column";
        const auto chevrons = indicatorsIn(items, 1);
        // Stops the test here if there is no chevron, since the lines below index into the list.
        ASSERT_EQ(chevrons.size(), 1u) << what;
        // The chevron's middle point is its tip: above its ends when ascending (y grows up here).
        const auto& points = chevrons[0].path.elements();
        ASSERT_EQ(points.size(), 3u);
        // Path points are in the coordinates of the view that drew them. The matrix takes them to
        // the base space, where a greater y is higher whichever way that view's own y runs.
        const double tip = chevrons[0].ctm.apply(points[1].points[0]).y;
        const double end = chevrons[0].ctm.apply(points[0].points[0]).y;
        // One comparison serves both cases: ascending needs the tip above the end, descending
        // needs it not above.
        EXPECT_EQ(tip > end, ascending) << what;
        // The title keeps clear of the indicator.
        EXPECT_LE(textItem(items, "Size")->baseRect().maxX(), chevrons[0].baseRect().minX()) << what;
    }
}

TEST_F(TableHeaderViewTest, aPressShowsOnItsTitleAndSortsOnlyWhenReleasedOverIt) {
    // Draws again on each call, so the count reflects the press state at that moment.
    const auto pressedFills = [&](int column) {
        int fills = 0;
        for (const auto& item : draw())
            fills += item.kind == DisplayItem::Kind::fill &&
                     item.color == graphics::Color::unemphasizedSelectedContentBackgroundColor() &&
                     titleCell(column).contains(item.baseRect());
        return fills;
    };
    send(EventType::leftMouseDown, 0);
    EXPECT_EQ(table->headerView()->pressedColumn(), 0);
    EXPECT_EQ(pressedFills(0), 1);
    EXPECT_EQ(pressedFills(1), 0);
    // Let go over the next title: no click.
    send(EventType::leftMouseDragged, 0, 137);
    // The offset of 137 from the middle of a title about 140 wide goes well past its right edge,
    // so the release is outside the pressed column.
    send(EventType::leftMouseUp, 0, 137);
    EXPECT_EQ(table->headerView()->pressedColumn(), -1);
    EXPECT_EQ(pressedFills(0), 0);
    // The fixture sets only prototypes on the columns, so the list starts empty and stays so
    // unless a click is accepted.
    EXPECT_TRUE(table->sortDescriptors().empty());

    send(EventType::leftMouseDown, 1);
    send(EventType::leftMouseUp, 1);
    // The whole list is compared: the click must take the second column's prototype, ascending,
    // and the earlier abandoned press must have left nothing behind.
    EXPECT_EQ(table->sortDescriptors(), (std::vector<foundation::SortDescriptor>{{"Size", true}}));
    EXPECT_TRUE(table->selectedRowIndexes().isEmpty()) << "a click on a title selects no row";
}

} // namespace table_header_view_tests
