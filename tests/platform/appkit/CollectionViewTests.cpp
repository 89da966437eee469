/*
 * Drives a collection view with a flow layout through layout, item reuse, selection, batch
 * updates, scrolling and prefetching, against frames worked out by hand. The data source and
 * delegate are small recording objects: the view asks them for counts and items, they call back
 * into makeItem, and the test then reads their logs. The first test and the death test build their
 * own view; the others share a fixture that wires grid, view and scroll view in SetUp. Mouse
 * events are handed straight to the view's handlers, not sent through a window.
 */
#include <appkit/Application.h>
#include <appkit/ClipView.h>
#include <appkit/CollectionView.h>
#include <appkit/CollectionViewFlowLayout.h>
#include <appkit/CollectionViewItem.h>
#include <appkit/Event.h>
#include <appkit/Layer.h>
#include <appkit/ScrollView.h>

#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace collection_view_tests {

using namespace appkit;
using foundation::make;

namespace {

// Counts how often the view hands this instance out again. A freshly made item stays at 0, so a
// sum above 0 proves reuse.
class CountingItem : public CollectionViewItem {
    VL_OBJECT(CountingItem, CollectionViewItem)
public:
    int reuses{0};
    void prepareForReuse() override { ++reuses; }

protected:
    CountingItem() = default;
};

class Grid : public foundation::Object, public CollectionViewDataSource, public CollectionViewDelegate {
    VL_OBJECT(Grid, foundation::Object)
public:
    // One entry per section: ten items in section 0 and three in section 1. The length of the list
    // is the number of sections.
    std::vector<int> counts{10, 3};
    std::set<IndexPath> refused;
    // One set per didSelectItemsAt call, in order of arrival; an empty list means that the
    // delegate was not told of a selection.
    std::vector<std::set<IndexPath>> selected;

    int numberOfSections(CollectionView&) override { return static_cast<int>(counts.size()); }
    int numberOfItemsInSection(CollectionView&, int section) override {
        // A section outside the list, a negative one included, makes at() throw instead of reading
        // past the end.
        return counts.at(static_cast<std::size_t>(section));
    }
    Ref<CollectionViewItem> itemForRepresentedObjectAt(CollectionView& view, const IndexPath& path) override {
        // The name must match the one given to registerItemFactory. The view then either reuses an
        // idle item or calls the factory.
        return view.makeItem("Thumb", path);
    }
    std::set<IndexPath> shouldSelectItemsAt(CollectionView&, const std::set<IndexPath>& proposed) override {
        std::set<IndexPath> allowed;
        for (const auto& path : proposed) {
            if (!refused.count(path)) allowed.insert(path);
        }
        return allowed;
    }
    void didSelectItemsAt(CollectionView&, const std::set<IndexPath>& paths) override {
        selected.push_back(paths);
    }

protected:
    Grid() = default;
};

} // namespace

TEST(CollectionView, itemsFillRowsOfTheWidthAndOnlyVisibleOnesExist) {
    foundation::RunLoop::main().resetWithVirtualClock();
    Application::resetForTesting();
    auto grid = make<Grid>();
    auto view = make<CollectionView>(graphics::Rect{0, 0, 230, 0});
    int made = 0;
    view->registerItemFactory("Thumb", [&] {
        // Counts new items, not requests for items, so it stands still while the view reuses.
        ++made;
        return Ref<CollectionViewItem>(make<CountingItem>());
    });
    auto layout = view->collectionViewLayout();
    layout->setItemSize({50, 40});
    layout->setMinimumInteritemSpacing(10);
    layout->setMinimumLineSpacing(5);
    layout->setSectionInset({10, 10, 10, 10});
    view->setDataSource(grid);
    view->setDelegate(grid);
    view->setSelectable(true);
    auto scroll = make<ScrollView>(graphics::Rect{0, 0, 230, 100});
    scroll->setDocumentView(view);
    view->reloadData();

    // 230 wide with insets of 10: three columns of 50 with 10 between them.
    EXPECT_EQ(layout->columns(), 3);
    // Item 4 is in row 1, column 1: x = 10 + 60 = 70 and y = 10 + 45 = 55.
    EXPECT_EQ(view->frameForItem({0, 4}), (graphics::Rect{70, 55, 50, 40}));
    // Ten items in three columns take four rows with three gaps. The bottom inset of section 0 and
    // the top inset of section 1 follow, which makes 205.
    EXPECT_EQ(view->frameForItem({1, 0}).y(), 10 + 4 * 40 + 3 * 5 + 10 + 10);
    EXPECT_TRUE(view->frameForItem({0, 10}).isNull());
    // The first 100 points show the first two rows.
    EXPECT_EQ(view->indexPathsForVisibleItems().size(), 6u);
    // The third row starts at y = 100, just on the lower edge, and does not count as visible.
    EXPECT_EQ(made, 6);

    // From y = 100 to 200 rows 2 and 3 show, which are items 6 to 9; section 1 begins at 205. Four
    // items are needed and six exist, so the factory is not called.
    scroll->contentView()->scrollToPoint({0, 100});
    auto visible = view->indexPathsForVisibleItems();
    ASSERT_FALSE(visible.empty());
    EXPECT_EQ(visible.front(), (IndexPath{0, 6}));
    EXPECT_EQ(made, 6) << "items scrolled out are reused";
    int reuses = 0;
    for (const auto& item : view->visibleItems())
        reuses += foundation::dynamicCast<CountingItem>(item)->reuses;
    EXPECT_GT(reuses, 0);

    IndexPath hit;
    // Row 2 covers y from 100 to 140 and its middle column x from 70 to 120, so the point is in
    // item 7. The column to the left ends at x = 60, which puts 65 in the gap.
    ASSERT_TRUE(view->indexPathForItemAt({75, 120}, hit));
    EXPECT_EQ(hit, (IndexPath{0, 7}));
    EXPECT_FALSE(view->indexPathForItemAt({65, 120}, hit)) << "the gap between items";

    // Selection by code does not ask the delegate; rows past the end are left out.
    grid->refused = {{0, 7}};
    view->setSelectionIndexPaths({{0, 7}, {0, 99}});
    EXPECT_EQ(view->selectionIndexPaths(), (std::set<IndexPath>{{0, 7}}));
    ASSERT_TRUE(view->itemAt({0, 7}));
    EXPECT_TRUE(view->itemAt({0, 7})->isSelected());
    // The delegate is not told afterwards either.
    EXPECT_TRUE(grid->selected.empty());
}

namespace {

// Counts the callbacks on the instance itself, so a test that holds a reference can still read
// them once the view no longer shows the item.
class WatchedItem : public CollectionViewItem {
    VL_OBJECT(WatchedItem, CollectionViewItem)
public:
    int appeared{0};
    int disappeared{0};
    int doubleClicks{0};
    void viewDidAppear() override { ++appeared; }
    void viewDidDisappear() override { ++disappeared; }
    void doubleClicked(const Event&) override { ++doubleClicks; }

protected:
    WatchedItem() = default;
};

// A grid whose delegate answers "the current selection with the proposed items", as the photo picker
// does, and records what it was told.
class AddingGrid : public foundation::Object,
                   public CollectionViewDataSource,
                   public CollectionViewDelegate,
                   public CollectionViewPrefetching {
    VL_OBJECT(AddingGrid, foundation::Object)
public:
    int count{40};
    // Counts requests for an item, whether makeItem then reuses one or makes one.
    int made{0};
    std::vector<std::vector<IndexPath>> prefetched, cancelled;
    std::vector<std::set<IndexPath>> deselected;

    int numberOfItemsInSection(CollectionView&, int) override { return count; }
    Ref<CollectionViewItem> itemForRepresentedObjectAt(CollectionView& view, const IndexPath& path) override {
        ++made;
        return view.makeItem("Watched", path);
    }
    std::set<IndexPath> shouldSelectItemsAt(CollectionView& view,
                                            const std::set<IndexPath>& proposed) override {
        // The answer depends on what is selected at the moment of the call. With {1, 3} still
        // selected and 2 proposed it would be {1, 2, 3}, so this delegate reveals whether the view
        // deselects before it asks.
        auto answer = view.selectionIndexPaths();
        answer.insert(proposed.begin(), proposed.end());
        return answer;
    }
    void didDeselectItemsAt(CollectionView&, const std::set<IndexPath>& paths) override {
        deselected.push_back(paths);
    }
    void prefetchItemsAt(CollectionView&, const std::vector<IndexPath>& paths) override {
        prefetched.push_back(paths);
    }
    void cancelPrefetchingForItemsAt(CollectionView&, const std::vector<IndexPath>& paths) override {
        cancelled.push_back(paths);
    }

protected:
    AddingGrid() = default;
};

// Five columns of 40 x 40 with 10 between, in a scroll view 250 wide and 100 high (two rows).
class CollectionViewBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Members are initialised before SetUp runs, so grid, view and scroll view already exist
        // when the run loop and the application are reset.
        foundation::RunLoop::main().resetWithVirtualClock();
        Application::resetForTesting();
        view->registerItemFactory("Watched", [] { return Ref<CollectionViewItem>(make<WatchedItem>()); });
        auto layout = view->collectionViewLayout();
        layout->setItemSize({40, 40});
        layout->setMinimumInteritemSpacing(10);
        layout->setMinimumLineSpacing(10);
        layout->setSectionInset({5, 5, 5, 5});
        view->setDataSource(grid);
        view->setDelegate(grid);
        // Connected before reloadData, because a test expects the first layout to have prefetched
        // already.
        view->setPrefetchDataSource(grid);
        view->setSelectable(true);
        view->setAllowsMultipleSelection(true);
        scroll->setDocumentView(view);
        view->reloadData();
    }
    void TearDown() override { Application::resetForTesting(); }

    Event mouse(EventType type, graphics::Point inView, ModifierFlags flags = 0, int clicks = 1) {
        // The null target converts out of the view's own coordinates into those an event carries.
        return Event::mouse(type, view->convertPointTo(inView, nullptr), flags, clicks);
    }
    // Presses and releases at the middle of the item. Both events carry the same click count, so a
    // double click takes two calls, the first with 1 and the second with 2.
    void click(const IndexPath& path, ModifierFlags flags = 0, int clicks = 1) {
        auto center = view->frameForItem(path).center();
        view->mouseDown(mouse(EventType::leftMouseDown, center, flags, clicks));
        view->mouseUp(mouse(EventType::leftMouseUp, center, flags, clicks));
    }
    Ref<WatchedItem> item(const IndexPath& path) {
        return foundation::dynamicCast<WatchedItem>(view->itemAt(path));
    }

    Ref<AddingGrid> grid = make<AddingGrid>();
    // A height of 0 is enough, as the layout gives the view the height of its content: 40 items in
    // eight rows make 5 + 8 * 40 + 7 * 10 + 5 = 400.
    Ref<CollectionView> view = make<CollectionView>(graphics::Rect{0, 0, 250, 0});
    Ref<ScrollView> scroll = make<ScrollView>(graphics::Rect{0, 0, 250, 100});
};

} // namespace

TEST_F(CollectionViewBehaviourTest, aPlainClickDeselectsTheOthersBeforeTheDelegateIsAsked) {
    click({0, 1});
    // Shift adds the clicked item alone; item 2, between the two, stays unselected.
    click({0, 3}, modifier::shift);
    ASSERT_EQ(view->selectionIndexPaths(), (std::set<IndexPath>{{0, 1}, {0, 3}}));
    // The delegate adds the proposed item to the selection it sees; the others are gone by then.
    click({0, 2});
    EXPECT_EQ(view->selectionIndexPaths(), (std::set<IndexPath>{{0, 2}}));
    ASSERT_FALSE(grid->deselected.empty());
    // Both earlier items are reported in a single call.
    EXPECT_EQ(grid->deselected.back(), (std::set<IndexPath>{{0, 1}, {0, 3}}));
    EXPECT_EQ(view->selectionIndexes(), foundation::IndexSet({2}));
    view->setSelectionIndexes(foundation::IndexSet({4, 6}));
    EXPECT_EQ(view->selectionIndexPaths(), (std::set<IndexPath>{{0, 4}, {0, 6}}));
}

TEST_F(CollectionViewBehaviourTest, aDoubleClickReachesTheItemOnceSelected) {
    click({0, 2});
    // The count of 2 is what reaches doubleClicked; the click before it only selected the item.
    click({0, 2}, 0, 2);
    EXPECT_EQ(item({0, 2})->doubleClicks, 1);
    EXPECT_EQ(view->selectionIndexPaths(), (std::set<IndexPath>{{0, 2}}));
    EXPECT_EQ(item({0, 1})->doubleClicks, 0);
}

TEST_F(CollectionViewBehaviourTest, aRubberBandFromEmptySpaceSelectsTheItemsItMeets) {
    click({0, 0});
    // From the gap left of item 1 down across items 1, 2, 6 and 7.
    graphics::Point start{47, 2}, end{140, 60};
    // Columns start at x = 5, 55, 105, 155 and 205, rows at y = 5, 55 and so on, and items are 40
    // x 40. The band covers x 47 to 140 and y 2 to 60, so it meets columns 1 and 2 in rows 0 and
    // 1. Item 2 reaches to x = 145: meeting a part of an item is enough.
    view->mouseDown(mouse(EventType::leftMouseDown, start));
    EXPECT_TRUE(view->selectionIndexPaths().empty()) << "a press on empty space deselects";
    view->mouseDragged(mouse(EventType::leftMouseDragged, end));
    EXPECT_EQ(view->rubberBandRect(), graphics::Rect::spanning(start, end));
    view->mouseUp(mouse(EventType::leftMouseUp, end));
    EXPECT_EQ(view->selectionIndexPaths(), (std::set<IndexPath>{{0, 1}, {0, 2}, {0, 6}, {0, 7}}));
    EXPECT_TRUE(view->rubberBandRect().isNull());

    // With Shift the band adds to the selection; shrinking it gives back what it took.
    view->mouseDown(mouse(EventType::leftMouseDown, {247, 2}, modifier::shift));
    // This band covers x 190 to 247 and meets columns 3 and 4 in two rows, so items 3, 4, 8 and 9
    // join the four already selected.
    view->mouseDragged(mouse(EventType::leftMouseDragged, {190, 60}, modifier::shift));
    EXPECT_EQ(view->selectionIndexPaths().size(), 8u);
    // Now the band covers x 246 to 247, right of the last column's end at 245, and meets nothing.
    // The selection falls back to what it was at the press.
    view->mouseDragged(mouse(EventType::leftMouseDragged, {246, 3}, modifier::shift));
    view->mouseUp(mouse(EventType::leftMouseUp, {246, 3}, modifier::shift));
    EXPECT_EQ(view->selectionIndexPaths(), (std::set<IndexPath>{{0, 1}, {0, 2}, {0, 6}, {0, 7}}));
}

TEST_F(CollectionViewBehaviourTest, batchUpdatesDeleteByOldIndexAndInsertAndReloadByNew) {
    // Held so that the test can compare instances and not just paths: an item that moves must keep
    // its object.
    auto first = item({0, 0});
    auto sixth = item({0, 6});
    auto fourth = item({0, 4});
    view->setSelectionIndexes(foundation::IndexSet({2, 5, 7}));
    // Changed before the updates, since the view checks the new count against its own: 40 - 2 + 1
    // = 39.
    grid->count = 39;
    int made = grid->made;
    view->performBatchUpdates([&] {
        view->deleteItems({{0, 1}, {0, 5}});
        view->insertItems({{0, 0}});
        view->reloadItems({{0, 3}});
    });
    // Old 0 → new 1, old 6 → new 5; old 4 → new 3, which was reloaded; old 2 → 2, old 7 → 6.
    EXPECT_EQ(item({0, 1}), first);
    EXPECT_EQ(item({0, 5}), sixth);
    EXPECT_NE(item({0, 3}), fourth);
    // Item 2 loses one item before it and gains one, so it stays at 2. Item 5 is deleted and
    // leaves the selection. Item 7 loses two and gains one, which makes 6.
    EXPECT_EQ(view->selectionIndexes(), foundation::IndexSet({2, 6}));
    // Ten places show. Eight of the ten items shown before survive and one is inserted, so the
    // item that was at 10 moves up to fill place 9.
    EXPECT_EQ(grid->made - made, 3) << "only the inserted, the reloaded and the one that moved into view";
    EXPECT_EQ(view->numberOfItemsInSection(0), 39);
    EXPECT_TRUE(item({0, 0}));
    EXPECT_FALSE(item({0, 0})->isSelected());
}

TEST(CollectionViewBatchDeathTest, aCountThatDoesNotAddUpStopsTheProgram) {
    foundation::RunLoop::main().resetWithVirtualClock();
    auto grid = make<AddingGrid>();
    auto view = make<CollectionView>(graphics::Rect{0, 0, 250, 100});
    view->setDataSource(grid);
    view->reloadData();
    grid->count = 40;
    // The grid still answers 40 after one of its 40 items was deleted, while the view expects 39.
    // EXPECT_DEATH runs the call in a child process, so this one lives on, and looks for the text
    // in what the child writes to stderr.
    EXPECT_DEATH(view->deleteItems({{0, 3}}), "after the batch update");
}

TEST_F(CollectionViewBehaviourTest, scrollingToTheTopPutsTheItemAtTheTopEdge) {
    // Item 27 is in row 5, whose top is at 5 + 5 * 50 = 255.
    view->scrollToItems({{0, 27}}, collectionViewScrollPosition::top);
    EXPECT_EQ(scroll->contentView()->bounds().y(), view->frameForItem({0, 27}).minY());
    EXPECT_TRUE(item({0, 27}));
    view->scrollToItems({{0, 5}}, collectionViewScrollPosition::top);
    EXPECT_EQ(scroll->contentView()->bounds().y(), view->frameForItem({0, 5}).minY());
    // Row 7 starts at 355, but with 400 points of content and 100 visible the offset stops at 300.
    view->scrollToItems({{0, 39}}, collectionViewScrollPosition::top);
    EXPECT_EQ(scroll->contentView()->bounds().maxY(), view->frame().height()) << "no further than the end";
}

TEST_F(CollectionViewBehaviourTest, itemsAppearAsTheyComeAndDisappearAsTheyGo) {
    auto shown = item({0, 0});
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->appeared, 1);
    EXPECT_EQ(shown->disappeared, 0);
    scroll->contentView()->scrollToPoint({0, 300});
    // At offset 300 rows 6 and 7 show, so item 0 is gone. The list itself is not used; the view is
    // asked for it before the counter is read.
    view->visibleItems();
    EXPECT_EQ(shown->disappeared, 1);
}

TEST_F(CollectionViewBehaviourTest, itemsNearTheVisibleRowsArePrefetchedAndLetGoOnceFarAway) {
    // Two rows show (items 0 to 9); the next two are prefetched.
    ASSERT_FALSE(grid->prefetched.empty());
    std::set<IndexPath> ahead(grid->prefetched.back().begin(), grid->prefetched.back().end());
    EXPECT_TRUE(ahead.count({0, 10}));
    EXPECT_TRUE(ahead.count({0, 19}));
    EXPECT_FALSE(ahead.count({0, 5})) << "shown items are not prefetched";
    scroll->contentView()->scrollToPoint({0, 400});
    view->visibleItems();
    // Cancellations may arrive in several calls, so they are merged before the lookup.
    std::set<IndexPath> dropped;
    for (const auto& paths : grid->cancelled)
        dropped.insert(paths.begin(), paths.end());
    EXPECT_TRUE(dropped.count({0, 10}));
}

TEST_F(CollectionViewBehaviourTest, aNewLayoutSetThroughAnAnimationKeepsTheSelection) {
    view->setSelectionIndexes(foundation::IndexSet({3}));
    auto bigger = make<CollectionViewFlowLayout>();
    bigger->setItemSize({100, 100});
    bigger->setMinimumInteritemSpacing(10);
    AnimationContext::runAnimationGroup(0.25, [&] { view->setCollectionViewLayout(bigger); });
    EXPECT_EQ(view->collectionViewLayout(), bigger);
    EXPECT_EQ(view->frameForItem({0, 0}).size, (graphics::Size{100, 100}));
    EXPECT_EQ(view->selectionIndexes(), foundation::IndexSet({3}));
    // The item's view has its final size straight after the group, although the animation lasts
    // 0.25 and the test does not advance the virtual clock.
    EXPECT_EQ(item({0, 0})->view()->frame().size, (graphics::Size{100, 100}));
}

} // namespace collection_view_tests
