/*
 * Drives an OutlineView over a small tree of named nodes and checks its rows, selection,
 * notifications, mouse and key handling, and drawing. Tree serves as both data source and
 * delegate: the outline asks it for children and permissions, and it logs the notices that come
 * back. The fixture rebuilds nodes, Tree and outline for each test, and its helpers turn visible
 * rows into names so that expectations read as text. Table-driven tests reuse one outline across
 * their cases, so each round first closes everything, opens what the case needs and only then
 * acts.
 */
#include <appkit/Application.h>
#include <appkit/OutlineView.h>
#include <appkit/ScrollView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableRowView.h>
#include <appkit/Window.h>

#include <foundation/NotificationCenter.h>
#include <foundation/RunLoop.h>

#include <graphics/RecordingContext.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace outline_view_tests {

using namespace appkit;
using foundation::IndexSet;
using foundation::make;

namespace {

// The outline's items are these objects themselves. Tests compare them by reference, so two nodes
// with equal names would still be different items, though the name-based helpers would confuse
// them.
class Node : public foundation::Object {
    VL_OBJECT(Node, foundation::Object)
public:
    std::string name;
    std::vector<Ref<Node>> children;

protected:
    explicit Node(std::string n, std::vector<Ref<Node>> kids = {})
        : name(std::move(n)), children(std::move(kids)) {}
};

// Answers from the nodes and from a few switches that tests set by name or flag, and appends each
// notice in the order it arrives. The logs are cleared only by the tests, so one that acts in
// several rounds has to empty them itself.
class Tree : public foundation::Object, public OutlineViewDataSource, public OutlineViewDelegate {
    VL_OBJECT(Tree, foundation::Object)
public:
    std::vector<Ref<Node>> roots;
    std::string refusedExpansion;
    std::string refusedCollapse;
    std::string withoutTriangle;
    std::vector<std::string> expanded;
    std::vector<std::string> collapsed;
    bool makesCells{false};
    int selectionNotices{0};

    static Ref<Node> nodeOf(const OutlineItem& item) { return foundation::dynamicCast<Node>(item); }
    // A null item stands for the invisible root, whose children are the top-level nodes. The
    // returned reference points into the node or into roots, not into the temporary Ref, so it
    // holds as long as the tree keeps that node and its list unchanged.
    const std::vector<Ref<Node>>& childrenOf(const OutlineItem& item) const {
        return item ? nodeOf(item)->children : roots;
    }
    int numberOfChildrenOfItem(OutlineView&, const OutlineItem& item) override {
        return static_cast<int>(childrenOf(item).size());
    }
    OutlineItem child(OutlineView&, int index, const OutlineItem& item) override {
        // at() throws on an index outside the child list, so a bad request from the outline fails
        // the test instead of reading past the end.
        return childrenOf(item).at(static_cast<std::size_t>(index));
    }
    bool isItemExpandable(OutlineView&, const OutlineItem& item) override {
        // Unlike childrenOf, this and the permission answers below dereference the node at once,
        // so they need a real item and cannot be asked about the root.
        return !nodeOf(item)->children.empty();
    }
    bool shouldExpandItem(OutlineView&, const OutlineItem& item) override {
        return nodeOf(item)->name != refusedExpansion;
    }
    Ref<View> viewFor(OutlineView&, const Ref<TableColumn>&, const OutlineItem&) override {
        // Cells are made only for the test that measures their frames; the others work from rows
        // and items alone.
        return makesCells ? Ref<View>(make<TableCellView>()) : nullptr;
    }
    bool shouldCollapseItem(OutlineView&, const OutlineItem& item) override {
        return nodeOf(item)->name != refusedCollapse;
    }
    bool shouldShowOutlineCellForItem(OutlineView&, const OutlineItem& item) override {
        return nodeOf(item)->name != withoutTriangle;
    }
    void outlineViewItemDidExpand(const foundation::Notification& note) override {
        // The item travels in the notification under itemKey. It is dereferenced unchecked, so a
        // notice posted without it would crash here.
        expanded.push_back(nodeOf(*note.value<OutlineItem>(OutlineView::itemKey))->name);
    }
    void outlineViewItemDidCollapse(const foundation::Notification& note) override {
        collapsed.push_back(nodeOf(*note.value<OutlineItem>(OutlineView::itemKey))->name);
    }
    void outlineViewSelectionDidChange(const foundation::Notification&) override { ++selectionNotices; }

protected:
    Tree() = default;
};

class OutlineViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The run loop and the application are shared by the whole process, so both are reset
        // before any view is created; otherwise state from an earlier test could leak into this
        // one.
        foundation::RunLoop::main().resetWithVirtualClock();
        Application::resetForTesting();
        // People (Family (Anna, Ben), Friends (Carl)), Places (Paris)
        family = make<Node>("Family", std::vector<Ref<Node>>{make<Node>("Anna"), make<Node>("Ben")});
        friends = make<Node>("Friends", std::vector<Ref<Node>>{make<Node>("Carl")});
        people = make<Node>("People", std::vector<Ref<Node>>{family, friends});
        places = make<Node>("Places", std::vector<Ref<Node>>{make<Node>("Paris")});
        tree = make<Tree>();
        tree->roots = {people, places};
        outline = make<OutlineView>(graphics::Rect{0, 0, 200, 0});
        outline->addTableColumn(make<TableColumn>("Keyword"));
        outline->setDataSource(tree);
        outline->setDelegate(tree);
        // The rows are loaded once the column, data source and delegate are all in place. Every
        // test thus starts with both top-level items closed: People in row 0 and Places in row 1.
        outline->reloadData();
    }

    // Two spaces per level go before each name, so one comparison covers order, visibility and
    // depth: Anna, at level 2 inside Family inside People, reads as four spaces and her name.
    std::vector<std::string> rows() const {
        std::vector<std::string> names;
        for (int row = 0; row < outline->numberOfRows(); ++row)
            names.push_back(std::string(static_cast<std::size_t>(outline->levelForRow(row)) * 2, ' ') +
                            Tree::nodeOf(outline->itemAtRow(row))->name);
        return names;
    }

    // Only visible rows are searched, so an item inside a closed parent gives null. Callers that
    // open several items by name must list parents first, as in People, then Family.
    OutlineItem item(const std::string& name) const {
        for (int row = 0; row < outline->numberOfRows(); ++row) {
            if (Tree::nodeOf(outline->itemAtRow(row))->name == name) return outline->itemAtRow(row);
        }
        return nullptr;
    }
    std::string selectedName() const {
        auto selected = outline->itemAtRow(outline->selectedRow());
        return selected ? Tree::nodeOf(selected)->name : "";
    }
    // The point is given in the outline's own coordinates, while events carry a window location,
    // hence the conversion with a null view. Press and release fall on the same point, which makes
    // a plain click.
    void clickAt(graphics::Point point, ModifierFlags flags = 0) {
        outline->mouseDown(
            Event::mouse(EventType::leftMouseDown, outline->convertPointTo(point, nullptr), flags));
        outline->mouseUp(
            Event::mouse(EventType::leftMouseUp, outline->convertPointTo(point, nullptr), flags));
    }

    Ref<Node> family, friends, people, places;
    Ref<Tree> tree;
    Ref<OutlineView> outline;
};

} // namespace

TEST_F(OutlineViewTest, expandingShowsChildrenBelowTheirParentWithLevelsAndParents) {
    EXPECT_EQ(rows(), (std::vector<std::string>{"People", "Places"}));
    outline->expandItem(people);
    outline->expandItem(family);
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"People", "  Family", "    Anna", "    Ben", "  Friends", "Places"}));
    EXPECT_EQ(tree->expanded, (std::vector<std::string>{"People", "Family"}));
    EXPECT_EQ(outline->rowForItem(family), 1);
    EXPECT_EQ(outline->parentForItem(family->children[1]), family);
    EXPECT_EQ(outline->parentForItem(people), nullptr);
    EXPECT_EQ(outline->levelForItem(family->children[0]), 2);
    EXPECT_EQ(outline->childIndexForItem(friends), 1);
    // Carl exists in the tree, but Friends is still closed, so he has no row and the answer is -1.
    EXPECT_EQ(outline->rowForItem(friends->children[0]), -1);
    EXPECT_TRUE(outline->isItemExpanded(family));
    EXPECT_FALSE(outline->isItemExpanded(friends));

    // Collapsing a parent keeps what was open inside it for the next time.
    outline->collapseItem(people);
    EXPECT_EQ(rows(), (std::vector<std::string>{"People", "Places"}));
    outline->expandItem(people);
    // The six rows are the two top items, Family and Friends, and Anna and Ben. Had Family been
    // closed along with People, there would be four.
    EXPECT_EQ(rows().size(), 6u);
    EXPECT_EQ(outline->indentationPerLevel() * 2, 32);
}

TEST_F(OutlineViewTest, theSelectionFollowsItsItemsAndLosesHiddenOnes) {
    outline->setAllowsMultipleSelection(true);
    outline->selectRowIndexes(IndexSet{1}, false); // Places
    EXPECT_EQ(tree->selectionNotices, 1);
    outline->expandItem(people);
    // Family and Friends slide in between People and Places, so Places moves from row 1 to row 3
    // and the selected index has to move with it.
    EXPECT_EQ(outline->selectedRowIndexes(), IndexSet{3});
    EXPECT_EQ(outline->itemAtRow(outline->selectedRow()), places);
    EXPECT_EQ(tree->selectionNotices, 1) << "the same item stays selected";

    outline->expandItem(family);
    outline->selectRowIndexes(IndexSet{2, 5}, false); // Anna, Places
    // Selecting two rows has just sent notices of its own, so the count is taken here and only the
    // change made by the collapse is measured.
    int notices = tree->selectionNotices;
    outline->collapseItem(family);
    // Closing Family removes rows 2 and 3. Anna's selection goes with her row, and Places moves up
    // from 5 to 3. Since the set of selected items has changed, a notice is due this time.
    EXPECT_EQ(outline->selectedRowIndexes(), IndexSet{3});
    EXPECT_EQ(outline->itemAtRow(3), places);
    EXPECT_EQ(tree->selectionNotices, notices + 1);
}

TEST_F(OutlineViewTest, expandingEverythingStopsWhereTheDelegateRefuses) {
    tree->refusedExpansion = "Friends";
    // Null with true means the root and everything below it. The refusal keeps only Friends shut,
    // so Carl stays hidden while Places, which comes after it, still opens.
    outline->expandItem(nullptr, true);
    EXPECT_EQ(rows(), (std::vector<std::string>{"People", "  Family", "    Anna", "    Ben", "  Friends",
                                                "Places", "  Paris"}));
    outline->collapseItem(nullptr, true);
    EXPECT_EQ(rows(), (std::vector<std::string>{"People", "Places"}));
}

TEST_F(OutlineViewTest, outlineSelectionPostsItsOwnNotification) {
    int posted = 0;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        OutlineView::selectionDidChangeNotification, outline, nullptr,
        [&](const foundation::Notification&) { ++posted; });
    outline->selectRowIndexes(IndexSet{0}, false);
    // The observer's closure holds a reference to the local counter, and the default centre
    // outlives this test, so it has to be removed before the function returns.
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(tree->selectionNotices, 1);
}

// The user opens and closes items with the triangle; the rest of the row still selects.
TEST_F(OutlineViewTest, aClickOnTheTriangleOpensOrClosesAndAClickBesideItSelects) {
    enum class Where { triangle, cell };
    struct Case {
        const char* name;
        std::vector<std::string> openFirst;
        std::string clicked;
        Where where;
        ModifierFlags flags;
        std::string refused;
        std::vector<std::string> rows;
        std::string selected;
        std::vector<std::string> expanded;
        std::vector<std::string> collapsed;
    };
    // The notice lists are exact, order included. Opening a branch reports People, Family, Friends
    // from the top down, while closing it reports People first and then its children last to
    // first: Friends, Family. Leaves have nothing to open and send no notice.
    const std::vector<Case> cases{
        {"closed item opens",
         {},
         "People",
         Where::triangle,
         0,
         "",
         {"People", "  Family", "  Friends", "Places"},
         "",
         {"People"},
         {}},
        {"open item closes",
         {"People"},
         "People",
         Where::triangle,
         0,
         "",
         {"People", "Places"},
         "",
         {},
         {"People"}},
        {"option opens the whole branch",
         {},
         "People",
         Where::triangle,
         modifier::option,
         "",
         {"People", "  Family", "    Anna", "    Ben", "  Friends", "    Carl", "Places"},
         "",
         {"People", "Family", "Friends"},
         {}},
        {"option closes the whole branch",
         {"People", "Family", "Friends"},
         "People",
         Where::triangle,
         modifier::option,
         "",
         {"People", "Places"},
         "",
         {},
         {"People", "Friends", "Family"}},
        {"a nested triangle",
         {"People"},
         "Friends",
         Where::triangle,
         0,
         "",
         {"People", "  Family", "  Friends", "    Carl", "Places"},
         "",
         {"Friends"},
         {}},
        {"the cell selects and stays closed",
         {},
         "People",
         Where::cell,
         0,
         "",
         {"People", "Places"},
         "People",
         {},
         {}},
        {"a refused item stays closed",
         {},
         "People",
         Where::triangle,
         0,
         "People",
         {"People", "Places"},
         "",
         {},
         {}},
        {"no triangle on a leaf: the click selects",
         {"Places"},
         "Paris",
         Where::triangle,
         0,
         "",
         {"People", "Places", "  Paris"},
         "Paris",
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outline->collapseItem(nullptr, true);
        outline->deselectAll();
        for (const auto& name : c.openFirst)
            outline->expandItem(item(name));
        // The reset and the openings above sent notices as well, so the logs are emptied here to
        // leave only what the click causes.
        tree->expanded.clear();
        tree->collapsed.clear();
        tree->refusedExpansion = c.refused;
        // The row is looked up after the openings, because they shift the rows below them. A name
        // that is not visible gives a negative row and ends the test before any frame is asked
        // for.
        int row = outline->rowForItem(item(c.clicked));
        ASSERT_GE(row, 0);
        auto cell = outline->frameOfCell(0, row);
        // With the default indentation of 16, Friends at level 1 is clicked 16 + 7 = 23 points
        // into the cell for its triangle, and 56 points in would count as its text. Top-level
        // items use 7 and 40.
        double indent = outline->indentationPerLevel() * outline->levelForRow(row);
        // The triangle sits after the level's indentation; the text starts after the triangle.
        graphics::Point point = c.where == Where::triangle
                                    ? graphics::Point{cell.x() + indent + 7, cell.midY()}
                                    : graphics::Point{cell.x() + indent + 40, cell.midY()};
        clickAt(point, c.flags);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(selectedName(), c.selected);
        EXPECT_EQ(tree->expanded, c.expanded);
        EXPECT_EQ(tree->collapsed, c.collapsed);
    }
}

TEST_F(OutlineViewTest, arrowKeysOpenCloseAndClimbToTheParent) {
    struct Case {
        const char* name;
        std::vector<std::string> openFirst;
        std::string selected;
        std::uint16_t key;
        std::string refusedCollapse;
        std::vector<std::string> rows;
        std::string selectedAfter;
    };
    // Left closes an open item, and moves to the parent only from a leaf or an item already
    // closed. A refused close therefore does nothing, rather than climbing, and a closed top-level
    // item has nowhere to go. Right never moves the selection, not even from an open item to its
    // first child.
    const std::vector<Case> cases{
        {"right opens",
         {},
         "People",
         keycode::rightArrow,
         "",
         {"People", "  Family", "  Friends", "Places"},
         "People"},
        {"right on an open item",
         {"People"},
         "People",
         keycode::rightArrow,
         "",
         {"People", "  Family", "  Friends", "Places"},
         "People"},
        {"right on a leaf",
         {"Places"},
         "Paris",
         keycode::rightArrow,
         "",
         {"People", "Places", "  Paris"},
         "Paris"},
        {"left closes",
         {"People", "Family"},
         "Family",
         keycode::leftArrow,
         "",
         {"People", "  Family", "  Friends", "Places"},
         "Family"},
        {"left on a closed item selects its parent",
         {"People"},
         "Friends",
         keycode::leftArrow,
         "",
         {"People", "  Family", "  Friends", "Places"},
         "People"},
        {"left on a leaf selects its parent",
         {"People", "Family"},
         "Ben",
         keycode::leftArrow,
         "",
         {"People", "  Family", "    Anna", "    Ben", "  Friends", "Places"},
         "Family"},
        {"left on a closed top item stays",
         {},
         "Places",
         keycode::leftArrow,
         "",
         {"People", "Places"},
         "Places"},
        {"left on a refused item keeps it open and selected",
         {"People"},
         "People",
         keycode::leftArrow,
         "People",
         {"People", "  Family", "  Friends", "Places"},
         "People"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's refusal must go first, or its item would stay open through the
        // collapse below. This case's own refusal is set after the setup, just before the key
        // press.
        tree->refusedCollapse.clear();
        outline->collapseItem(nullptr, true);
        for (const auto& name : c.openFirst)
            outline->expandItem(item(name));
        outline->selectRowIndexes(IndexSet(static_cast<std::size_t>(outline->rowForItem(item(c.selected)))),
                                  false);
        tree->refusedCollapse = c.refusedCollapse;
        // The event carries no characters, so the outline has to recognise the arrow by its key
        // code.
        outline->keyDown(Event::key(c.key, ""));
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(selectedName(), c.selectedAfter);
    }
}

// What a person sees: a triangle beside each expandable item, right when closed and down when open,
// and the cells moved past it by their level's indentation.
TEST_F(OutlineViewTest, expandableRowsDrawATriangleThatShowsWhetherTheyAreOpen) {
    auto scroll = make<ScrollView>(graphics::Rect{0, 0, 200, 200});
    scroll->setDocumentView(outline);
    auto window = make<Window>(scroll->frame(), windowStyle::titled);
    window->setContentView(scroll);
    outline->tableColumns()[0]->setWidth(180);
    tree->withoutTriangle = "Friends";
    tree->makesCells = true;
    // A step of 20 gives the numbers checked below: Family's triangle lies 20 to the right of
    // People's, and the cell of Anna, two levels down, 40 to the right of People's cell.
    outline->setIndentationPerLevel(20);
    outline->expandItem(people);
    outline->expandItem(family);
    // People, Family, Anna, Ben, Friends, Places
    auto frameOfCellView = [&](int row) {
        // Passing true asks for the view to be created if the row has none yet. A missing view
        // becomes an empty rectangle, so the comparisons below fail instead of dereferencing null.
        auto view = outline->viewAt(0, row, true);
        return view ? view->frame() : graphics::Rect::zero();
    };
    EXPECT_TRUE(outline->frameOfOutlineCellAtRow(2).isEmpty()) << "a leaf has no triangle";
    EXPECT_TRUE(outline->frameOfOutlineCellAtRow(4).isEmpty()) << "the delegate hid it";
    auto familyTriangle = outline->frameOfOutlineCellAtRow(1);
    EXPECT_EQ(familyTriangle.x() - outline->frameOfOutlineCellAtRow(0).x(), 20);
    EXPECT_GT(familyTriangle.width(), 0);

    struct Drawn {
        int row;
        bool open;
    };
    // These are the rows that should show a triangle: People and Family open, Places closed.
    // Friends in row 4 is left out because the delegate hides its triangle.
    for (auto [row, open] : {Drawn{0, true}, Drawn{1, true}, Drawn{5, false}}) {
        SCOPED_TRACE(row);
        auto rowView = outline->rowViewAt(row, true);
        ASSERT_TRUE(rowView);
        graphics::RecordingContext context;
        rowView->displayHierarchy(context);
        std::vector<graphics::DisplayItem> triangles;
        // Rows may fill other shapes too, so only fills of a general path count as triangles, and
        // there must be exactly one for each row.
        for (const auto& drawn : context.items(graphics::DisplayItem::Kind::fill)) {
            if (drawn.shapeKind() == graphics::Path::ShapeKind::general) triangles.push_back(drawn);
        }
        ASSERT_EQ(triangles.size(), 1u);
        auto bounds = triangles[0].path.bounds();
        // Down is wider than tall; right is taller than wide.
        EXPECT_EQ(bounds.width() > bounds.height(), open);
        // Only horizontal extents are compared, because the drawing was recorded from the row view
        // while this frame is given for the whole outline.
        auto triangle = outline->frameOfOutlineCellAtRow(row);
        auto inRow = triangles[0].baseRect();
        EXPECT_GE(inRow.x(), triangle.x());
        EXPECT_LE(inRow.maxX(), triangle.maxX());
    }
    // A leaf's text lines up with its siblings', past the room of the triangle it does not have.
    EXPECT_EQ(frameOfCellView(2).x() - frameOfCellView(0).x(), 40);
    EXPECT_GE(frameOfCellView(0).x(), outline->frameOfOutlineCellAtRow(0).maxX());
}

} // namespace outline_view_tests
