#include <appkit/Application.h>
#include <appkit/ClipView.h>
#include <appkit/CollectionView.h>
#include <appkit/CollectionViewFlowLayout.h>
#include <appkit/CollectionViewItem.h>
#include <appkit/ScrollView.h>

#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace appkit;
using foundation::make;

namespace {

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
    std::vector<int> counts{10, 3};
    std::set<IndexPath> refused;
    std::vector<std::set<IndexPath>> selected;

    int numberOfSections(CollectionView&) override { return static_cast<int>(counts.size()); }
    int numberOfItemsInSection(CollectionView&, int section) override {
        return counts.at(static_cast<std::size_t>(section));
    }
    Ref<CollectionViewItem> itemForRepresentedObjectAt(CollectionView& view, const IndexPath& path) override {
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
    EXPECT_EQ(view->frameForItem({0, 4}), (graphics::Rect{70, 55, 50, 40}));
    EXPECT_EQ(view->frameForItem({1, 0}).y(), 10 + 4 * 40 + 3 * 5 + 10 + 10);
    EXPECT_TRUE(view->frameForItem({0, 10}).isNull());
    // The first 100 points show the first two rows.
    EXPECT_EQ(view->indexPathsForVisibleItems().size(), 6u);
    EXPECT_EQ(made, 6);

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
    ASSERT_TRUE(view->indexPathForItemAt({75, 120}, hit));
    EXPECT_EQ(hit, (IndexPath{0, 7}));
    EXPECT_FALSE(view->indexPathForItemAt({65, 120}, hit)) << "the gap between items";

    // Selection by code does not ask the delegate; rows past the end are left out.
    grid->refused = {{0, 7}};
    view->setSelectionIndexPaths({{0, 7}, {0, 99}});
    EXPECT_EQ(view->selectionIndexPaths(), (std::set<IndexPath>{{0, 7}}));
    EXPECT_TRUE(view->itemAt({0, 7})->isSelected());
    EXPECT_TRUE(grid->selected.empty());
}
