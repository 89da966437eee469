/*
 * Runs the test driver's verbs for collection views, live window resizes and library rescans
 * against real views, and checks what the application's side hears of them. The fixture shows a
 * selectable grid of 30 items in a small scrolling window; small classes stand in for the
 * application and record the calls that reach them. A verb returns whether it succeeded, and a
 * target that cannot be reached must also report a test failure, which EXPECT_NONFATAL_FAILURE
 * catches. The library test needs the fixture just for its driver and its folder.
 */
#include <testkit/UITest.h>

#include <photos/Change.h>
#include <photos/FetchResult.h>
#include <photos/PhotoLibrary.h>

#include <appkit/CollectionView.h>
#include <appkit/CollectionViewFlowLayout.h>
#include <appkit/CollectionViewItem.h>
#include <appkit/ScrollView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace driver_grid_tests {

using namespace appkit;
using foundation::make;

namespace {

// Counts the double clicks it receives, which shows that the event got as far as the item and not
// just to the grid.
class GridItem : public CollectionViewItem {
    VL_OBJECT(GridItem, CollectionViewItem)
public:
    int doubleClicks{0};
    void doubleClicked(const Event&) override { ++doubleClicks; }

protected:
    GridItem() = default;
};

class GridSource : public foundation::Object, public CollectionViewDataSource, public CollectionViewDelegate {
    VL_OBJECT(GridSource, foundation::Object)
public:
    int numberOfItemsInSection(CollectionView&, int) override { return 30; }
    Ref<CollectionViewItem> itemForRepresentedObjectAt(CollectionView& view, const IndexPath& path) override {
        return view.makeItem("Grid", path);
    }

protected:
    GridSource() = default;
};

class DriverGridTest : public testkit::UITest {
protected:
    // The item factory is registered and the source set before reloadData(), since the source
    // makes its items through the factory named "Grid".
    void SetUp() override {
        UITest::SetUp();
        window = make<Window>(graphics::Rect{0, 0, 250, 120}, windowStyle::standard);
        auto scroll = make<ScrollView>(graphics::Rect{0, 0, 250, 120});
        window->setContentView(scroll);
        grid->registerItemFactory("Grid", [] { return Ref<CollectionViewItem>(make<GridItem>()); });
        auto layout = grid->collectionViewLayout();
        // With a width of 250 and insets of 5, 240 remain: five items of 40 and four gaps of 10
        // fill it exactly. Items therefore start at x 5, 55, 105, 155 and 205, and rows at y 5, 55
        // and so on.
        layout->setItemSize({40, 40});
        layout->setMinimumInteritemSpacing(10);
        layout->setMinimumLineSpacing(10);
        layout->setSectionInset({5, 5, 5, 5});
        grid->setDataSource(source);
        grid->setDelegate(source);
        grid->setSelectable(true);
        grid->setAllowsMultipleSelection(true);
        scroll->setDocumentView(grid);
        window->makeKeyAndOrderFront();
        grid->reloadData();
    }

    Ref<Window> window;
    Ref<GridSource> source = make<GridSource>();
    Ref<CollectionView> grid = make<CollectionView>(graphics::Rect{0, 0, 250, 0});
};

} // namespace

TEST_F(DriverGridTest, clicksShiftClicksAndDoubleClicksReachTheItems) {
    ASSERT_TRUE(driver().clickItem(grid, {0, 1}));
    ASSERT_TRUE(driver().shiftClickItem(grid, {0, 2}));
    EXPECT_EQ(grid->selectionIndexPaths(), (std::set<IndexPath>{{0, 1}, {0, 2}}));
    EXPECT_EQ(window->firstResponder(), grid);
    // An item far down is scrolled into view first.
    ASSERT_TRUE(driver().doubleClickItem(grid, {0, 27}));
    EXPECT_EQ(grid->selectionIndexPaths(), (std::set<IndexPath>{{0, 27}}));
    const auto item = foundation::dynamicCast<GridItem>(grid->itemAt({0, 27}));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->doubleClicks, 1);
    // The source has 30 items, so the last path is {0, 29} and {0, 30} is the first that does not
    // exist.
    EXPECT_NONFATAL_FAILURE(driver().clickItem(grid, {0, 30}), "no item");
}

TEST_F(DriverGridTest, aRubberBandSelectsWhatItCrosses) {
    // The band starts at x 47, in the gap after item 0, which ends at 45, and reaches into the
    // columns at 55 and 105. Its lower edge at 60 passes the second row's top at 55, which adds
    // items 6 and 7.
    ASSERT_TRUE(driver().dragRubberBand(grid, {47, 2}, {140, 60}));
    EXPECT_EQ(grid->selectionIndexPaths(), (std::set<IndexPath>{{0, 1}, {0, 2}, {0, 6}, {0, 7}}));
}

namespace {

// Writes the delegate's calls as short texts with the window's width at that moment, so one
// comparison checks their order, their sizes and whether the live flag was set.
class ResizeWatcher : public foundation::Object, public WindowDelegate {
    VL_OBJECT(ResizeWatcher, foundation::Object)
public:
    std::vector<std::string> log;
    void windowWillStartLiveResize(Window& window) override { log.push_back("start " + width(window)); }
    void windowDidResize(Window& window) override {
        log.push_back(width(window) + (window.inLiveResize() ? " live" : ""));
    }
    void windowDidEndLiveResize(Window& window) override { log.push_back("end " + width(window)); }
    static std::string width(Window& window) { return std::to_string(int(window.frame().width())); }

protected:
    ResizeWatcher() = default;
};

} // namespace

TEST_F(DriverGridTest, aLiveResizePassesEachFrame) {
    auto watcher = make<ResizeWatcher>();
    window->setDelegate(watcher);
    // The start is logged at the old width of 250, before the first frame applies. Both frames
    // then count as live, and the end comes once, at the last width.
    ASSERT_TRUE(driver().liveResize(window, {{0, 0, 300, 120}, {0, 0, 400, 120}}));
    EXPECT_EQ(watcher->log, (std::vector<std::string>{"start 250", "300 live", "400 live", "end 400"}));
    window->orderOut();
    EXPECT_NONFATAL_FAILURE(driver().liveResize(window, {{0, 0, 500, 120}}), "hidden window");
}

namespace {

// The counter is atomic, so it can be read whichever thread the change arrives on.
class LibraryFollower : public foundation::Object, public photos::PhotoLibraryChangeObserver {
    VL_OBJECT(LibraryFollower, foundation::Object)
public:
    std::atomic<int> changes{0};
    void photoLibraryDidChange(const Ref<photos::Change>&) override { ++changes; }

protected:
    LibraryFollower() = default;
};

} // namespace

TEST_F(DriverGridTest, aLibraryRescanIsHeardBeforeTheVerbReturns) {
    auto root = testFolder() / "library";
    std::filesystem::create_directories(root);
    // With watching off, the new file is noticed through the driver's rescan alone, which is what
    // makes a count of exactly 1 dependable.
    auto library = photos::PhotoLibrary::useFolder(root.string(), photos::PhotoLibrary::Watching::off);
    auto follower = make<LibraryFollower>();
    library->registerChangeObserver(follower);
    EXPECT_EQ(library->fetchAssets({})->count(), 0u);
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the rescan looks for it.
    std::ofstream(root / "clip.mov") << "not really a movie";
    ASSERT_TRUE(driver().rescanLibrary());
    EXPECT_EQ(follower->changes.load(), 1);
    // The follower is taken off the library while it is still alive, and the library is then
    // pointed at another folder.
    library->unregisterChangeObserver(follower.get());
    photos::PhotoLibrary::useFolder((testFolder() / "none").string(), photos::PhotoLibrary::Watching::off);
}

} // namespace driver_grid_tests
