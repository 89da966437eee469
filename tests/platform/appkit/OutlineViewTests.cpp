#include <appkit/Application.h>
#include <appkit/OutlineView.h>
#include <appkit/TableColumn.h>

#include <foundation/NotificationCenter.h>
#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace appkit;
using foundation::IndexSet;
using foundation::make;

namespace {

class Node : public foundation::Object {
    VL_OBJECT(Node, foundation::Object)
public:
    std::string name;
    std::vector<Ref<Node>> children;

protected:
    explicit Node(std::string n, std::vector<Ref<Node>> kids = {})
        : name(std::move(n)), children(std::move(kids)) {}
};

class Tree : public foundation::Object, public OutlineViewDataSource, public OutlineViewDelegate {
    VL_OBJECT(Tree, foundation::Object)
public:
    std::vector<Ref<Node>> roots;
    std::string refusedExpansion;
    std::vector<std::string> expanded;
    int selectionNotices{0};

    static Ref<Node> nodeOf(const OutlineItem& item) { return foundation::dynamicCast<Node>(item); }
    const std::vector<Ref<Node>>& childrenOf(const OutlineItem& item) const {
        return item ? nodeOf(item)->children : roots;
    }
    int numberOfChildrenOfItem(OutlineView&, const OutlineItem& item) override {
        return static_cast<int>(childrenOf(item).size());
    }
    OutlineItem child(OutlineView&, int index, const OutlineItem& item) override {
        return childrenOf(item).at(static_cast<std::size_t>(index));
    }
    bool isItemExpandable(OutlineView&, const OutlineItem& item) override {
        return !nodeOf(item)->children.empty();
    }
    bool shouldExpandItem(OutlineView&, const OutlineItem& item) override {
        return nodeOf(item)->name != refusedExpansion;
    }
    void outlineViewItemDidExpand(const foundation::Notification& note) override {
        expanded.push_back(nodeOf(*note.value<OutlineItem>(OutlineView::itemKey))->name);
    }
    void outlineViewSelectionDidChange(const foundation::Notification&) override { ++selectionNotices; }

protected:
    Tree() = default;
};

class OutlineViewTest : public ::testing::Test {
protected:
    void SetUp() override {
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
        outline->reloadData();
    }

    std::vector<std::string> rows() const {
        std::vector<std::string> names;
        for (int row = 0; row < outline->numberOfRows(); ++row)
            names.push_back(std::string(static_cast<std::size_t>(outline->levelForRow(row)) * 2, ' ') +
                            Tree::nodeOf(outline->itemAtRow(row))->name);
        return names;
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
    EXPECT_EQ(outline->rowForItem(friends->children[0]), -1);
    EXPECT_TRUE(outline->isItemExpanded(family));
    EXPECT_FALSE(outline->isItemExpanded(friends));

    // Collapsing a parent keeps what was open inside it for the next time.
    outline->collapseItem(people);
    EXPECT_EQ(rows(), (std::vector<std::string>{"People", "Places"}));
    outline->expandItem(people);
    EXPECT_EQ(rows().size(), 6u);
    EXPECT_EQ(outline->indentationPerLevel() * 2, 32);
}

TEST_F(OutlineViewTest, theSelectionFollowsItsItemsAndLosesHiddenOnes) {
    outline->setAllowsMultipleSelection(true);
    outline->selectRowIndexes(IndexSet{1}, false); // Places
    EXPECT_EQ(tree->selectionNotices, 1);
    outline->expandItem(people);
    EXPECT_EQ(outline->selectedRowIndexes(), IndexSet{3});
    EXPECT_EQ(outline->itemAtRow(outline->selectedRow()), places);
    EXPECT_EQ(tree->selectionNotices, 1) << "the same item stays selected";

    outline->expandItem(family);
    outline->selectRowIndexes(IndexSet{2, 5}, false); // Anna, Places
    int notices = tree->selectionNotices;
    outline->collapseItem(family);
    EXPECT_EQ(outline->selectedRowIndexes(), IndexSet{3});
    EXPECT_EQ(outline->itemAtRow(3), places);
    EXPECT_EQ(tree->selectionNotices, notices + 1);
}

TEST_F(OutlineViewTest, expandingEverythingStopsWhereTheDelegateRefuses) {
    tree->refusedExpansion = "Friends";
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
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(tree->selectionNotices, 1);
}
