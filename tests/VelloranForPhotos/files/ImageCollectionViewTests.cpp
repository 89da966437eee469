/*
 * Checks a grid whose items count by the picture they show and not by their cell: hit tests,
 * clicks, drags and rubber bands all go by the fitted picture rectangle. PictureGrid hands out
 * PictureItems with a size from its table, and from that size an item works out where its image
 * layer and its border layer lie. The later tests drive single items directly, through content
 * updates, selection, focus and reuse, and read the result from those two layers.
 */
#include <VelloranForPhotos/files/ImageCollectionView.h>
#include <VelloranForPhotos/files/ImageCollectionViewItem.h>

#include <testkit/UITest.h>

#include <appkit/ClipView.h>
#include <appkit/CollectionViewFlowLayout.h>
#include <appkit/Event.h>
#include <appkit/ScrollView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <graphics/Color.h>
#include <graphics/RecordingContext.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <vector>

using appkit::IndexPath;
using foundation::make;
using foundation::Ref;
using velloran::ImageCollectionView;
using velloran::ImageCollectionViewItem;

namespace {

// An item showing a picture of a given size, or none.
class PictureItem : public ImageCollectionViewItem {
    VL_OBJECT(PictureItem, ImageCollectionViewItem)
public:
    // Size and picture are set apart from each other, so a test can have a size without a picture
    // or a picture without a size.
    std::optional<graphics::Size> size;
    std::optional<graphics::Image> picture;
    bool fills{false};

    std::optional<graphics::Image> displayedContents() const override { return picture; }
    std::optional<graphics::Size> displayedContentsSize() const override { return size; }
    bool imageShouldFillContent() const override { return fills; }

protected:
    PictureItem() = default;
};

// Overrides none of the picture methods, so calls to them reach the base class.
class BareItem : public ImageCollectionViewItem {
    VL_OBJECT(BareItem, ImageCollectionViewItem)
protected:
    BareItem() = default;
};

// Items of 100 x 100 in rows of three, each showing a wide picture (2:1) fitted into its cell.
class PictureGrid : public foundation::Object, public appkit::CollectionViewDataSource {
    VL_OBJECT(PictureGrid, foundation::Object)
public:
    int count{30};
    // An index that isn't listed gets the usual 200 x 100, while one listed with std::nullopt has
    // no size at all. The grid sets sizes only; a test that needs a picture gives it to the item
    // itself.
    std::map<int, std::optional<graphics::Size>> sizes;
    int numberOfItemsInSection(appkit::CollectionView&, int) override { return count; }
    Ref<appkit::CollectionViewItem> itemForRepresentedObjectAt(appkit::CollectionView& view,
                                                               const IndexPath& path) override {
        auto item = foundation::dynamicCast<PictureItem>(view.makeItem("Picture", path));
        auto found = sizes.find(path.item);
        item->size = found == sizes.end() ? std::optional(graphics::Size{200, 100}) : found->second;
        return item;
    }

protected:
    PictureGrid() = default;
};

class ImageCollectionViewTest : public testkit::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        grid = make<PictureGrid>();
        view = make<ImageCollectionView>(graphics::Rect{0, 0, 300, 0});
        view->registerItemFactory("Picture",
                                  [] { return Ref<appkit::CollectionViewItem>(make<PictureItem>()); });
        // With no spacing and no insets, item i lies at (100 * (i % 3), 100 * (i / 3)): item 4 at
        // (100, 100), and item 25 at (100, 800), far below the 300 points the window shows.
        auto layout = view->collectionViewLayout();
        layout->setItemSize({100, 100});
        layout->setMinimumInteritemSpacing(0);
        layout->setMinimumLineSpacing(0);
        layout->setSectionInset({0, 0, 0, 0});
        view->setDataSource(grid);
        view->setSelectable(true);
        view->setAllowsMultipleSelection(true);
        auto scroll = make<appkit::ScrollView>(graphics::Rect{0, 0, 300, 300});
        scroll->setDocumentView(view);
        window = make<appkit::Window>(graphics::Rect{0, 0, 300, 300}, appkit::windowStyle::standard);
        window->setContentView(scroll);
        window->makeKeyAndOrderFront();
        view->reloadData();
    }

    Ref<PictureItem> item(int index) {
        return foundation::dynamicCast<PictureItem>(view->itemAt({0, index}));
    }
    // Takes a point in the grid's coordinates. The event carries it in window coordinates, so a
    // grid that has scrolled or moved still gets the point meant.
    appkit::Event mouse(appkit::EventType type, graphics::Point point, appkit::ModifierFlags flags = 0) {
        auto event = appkit::Event::mouse(type, view->convertPointTo(point, nullptr), flags, 1);
        event.window = window;
        return event;
    }
    std::set<int> selected() const {
        std::set<int> items;
        for (const auto& path : view->selectionIndexPaths())
            items.insert(path.item);
        return items;
    }

    Ref<PictureGrid> grid;
    Ref<ImageCollectionView> view;
    Ref<appkit::Window> window;
};

} // namespace

TEST_F(ImageCollectionViewTest, thePictureIsFittedOrFilledInsideAFourPointMarginAndTheFrameFollowsIt) {
    struct Case {
        graphics::Size contents;
        bool fills;
        graphics::Rect image;
    };
    // The host is 100 x 100: the drawing rectangle is (4, 4, 92, 92).
    for (const auto& test : std::vector<Case>{{{200, 100}, false, {4, 27, 92, 46}},
                                              {{100, 200}, false, {27, 4, 46, 92}},
                                              {{50, 50}, false, {4, 4, 92, 92}},
                                              {{200, 100}, true, {4, 4, 92, 92}}}) {
        SCOPED_TRACE(std::to_string(test.contents.width) + "x" + std::to_string(test.contents.height));
        auto cell = item(0);
        cell->fills = test.fills;
        EXPECT_EQ(cell->drawRect(test.contents), (graphics::Rect{4, 4, 92, 92}));
        // Fitting scales by the smaller ratio: for 200 x 100 that is 92 / 200, giving 92 x 46,
        // centred at y 4 + (92 - 46) / 2 = 27. A picture smaller than the rectangle is scaled up
        // as well, and filling takes the whole rectangle.
        EXPECT_EQ(cell->imageRect(test.contents), test.image);
        // The border lies 4 points outside the picture on each side: (4, 27, 92, 46) has the
        // border (0, 23, 100, 54), which is narrower than the cell in height.
        auto border = cell->borderRect(test.contents);
        EXPECT_EQ(border, (graphics::Rect{test.image.x() - 4, test.image.y() - 4, test.image.width() + 8,
                                          test.image.height() + 8}));
    }
}

TEST_F(ImageCollectionViewTest, hitsCountByThePictureNotByTheCell) {
    struct Case {
        graphics::Point point; // in the grid
        std::optional<int> item;
    };
    grid->sizes[4] = std::nullopt; // the middle of the second row shows nothing yet
    // Sizes are read when the grid is asked for an item, so a change to the table needs a reload
    // to show.
    view->reloadData();
    // Item 1's cell is (100, 0, 100, 100) and its fitted picture (104, 27, 92, 46).
    for (const auto& test : std::vector<Case>{{{150, 50}, 1},
                                              {{102, 50}, std::nullopt}, // on the margin
                                              {{150, 10}, std::nullopt}, // above the letterboxed picture
                                              {{150, 28}, 1},
                                              {{150, 150}, std::nullopt}, // an item without a picture
                                              {{50, 150}, 3}}) {
        SCOPED_TRACE(std::to_string(test.point.x) + "," + std::to_string(test.point.y));
        IndexPath hit;
        // The last point, (50, 150), lies in item 3, whose picture is (4, 127, 92, 46). The path
        // in hit is looked at only when something was found.
        bool found = view->indexPathForItemAt(test.point, hit);
        ASSERT_EQ(found, test.item.has_value());
        if (found) {
            EXPECT_EQ(hit.item, *test.item);
        }
    }
    // A click on a margin is a click on empty space: it deselects.
    view->setSelectionIndexPaths({{0, 1}});
    view->mouseDown(mouse(appkit::EventType::leftMouseDown, {102, 50}));
    view->mouseUp(mouse(appkit::EventType::leftMouseUp, {102, 50}));
    EXPECT_TRUE(selected().empty());
    ASSERT_TRUE(driver().clickItem(view, {0, 1}));
    EXPECT_EQ(selected(), (std::set<int>{1}));
}

TEST_F(ImageCollectionViewTest, aDragTrimsTheSelectionToThePicturesItTouchesAClickLeavesIt) {
    struct Case {
        graphics::Point end; // the press is at (50, 50)
        std::set<int> kept;
    };
    // Less than half a point away, then 0.6 point away.
    for (const auto& test : std::vector<Case>{{{50.3, 50.3}, {0, 1, 2, 25}}, {{50.36, 50.48}, {0}}}) {
        SCOPED_TRACE(test.end.x);
        // Item 25 lies far below, not made.
        view->setSelectionIndexPaths({{0, 0}, {0, 1}, {0, 2}, {0, 25}});
        // The distance decides: (0.3, 0.3) is about 0.42 points and counts as a click, while
        // (0.36, 0.48) is 0.6 and counts as a drag. Shift is held so that the press doesn't
        // replace the selection.
        view->mouseDown(mouse(appkit::EventType::leftMouseDown, {50, 50}, appkit::modifier::shift));
        view->mouseUp(mouse(appkit::EventType::leftMouseUp, test.end, appkit::modifier::shift));
        // As a drag, the tiny rectangle touches the picture of item 0 and no other, so 1 and 2 are
        // dropped, and so is 25, which has no live item to ask for its picture.
        EXPECT_EQ(selected(), test.kept);
    }
}

TEST_F(ImageCollectionViewTest, aRubberBandOverTheMarginsOnlyKeepsNothing) {
    // Across the top of the first row, above the letterboxed pictures (which start at y 27).
    ASSERT_TRUE(driver().dragRubberBand(view, {10, 5}, {290, 20}));
    // The band crosses the cells of items 0 to 2 but ends at y 20; going by cells would have
    // selected all three.
    EXPECT_TRUE(selected().empty());
    // Down into the pictures of the first row.
    ASSERT_TRUE(driver().dragRubberBand(view, {10, 5}, {290, 40}));
    EXPECT_EQ(selected(), (std::set<int>{0, 1, 2}));
}

TEST_F(ImageCollectionViewTest, contentsReloadOnlyForAnotherPictureAndNoneKeepsTheBorder) {
    auto cell = item(0);
    cell->picture = graphics::Image(graphics::Bitmap(20, 10));
    // The bitmap is 20 x 10 but has the same 2:1 shape as the size from the grid, so the frame is
    // the one for 200 x 100.
    cell->updateLayerContents(false);
    ASSERT_TRUE(cell->imageLayer()->contents());
    EXPECT_EQ(cell->imageLayer()->frame(), (graphics::Rect{4, 27, 92, 46}));
    EXPECT_FALSE(cell->imageLayer()->lastChangeAnimated());

    // The same picture again: no layout, even when the size changed meanwhile.
    cell->size = graphics::Size{100, 200};
    // A layout would give (27, 4, 46, 92) for the tall size, so the old frame shows that an
    // unchanged picture skips it, even with animation asked for.
    cell->updateLayerContents(true);
    EXPECT_EQ(cell->imageLayer()->frame(), (graphics::Rect{4, 27, 92, 46}));

    // The wide size is put back first, so the border keeps its place whether or not a layout runs
    // when the picture goes.
    cell->size = graphics::Size{200, 100};
    auto border = cell->borderLayer()->frame();
    cell->picture = std::nullopt;
    cell->updateLayerContents(false);
    EXPECT_FALSE(cell->imageLayer()->contents());
    EXPECT_EQ(cell->borderLayer()->frame(), border);

    // Without a size nothing moves.
    cell->size = std::nullopt;
    cell->picture = graphics::Image(graphics::Bitmap(10, 10));
    // The new picture is square, but without a size there is no rectangle to lay it out in, nor
    // one to drag it from.
    cell->updateLayerContents(false);
    EXPECT_EQ(cell->borderLayer()->frame(), border);
    EXPECT_TRUE(cell->draggingImageComponents().empty());
}

TEST_F(ImageCollectionViewTest, theFrameShowsTheSelectionInTheAccentColourOnlyWhileTheGridHasTheFocus) {
    auto cell = item(1);
    cell->picture = graphics::Image(graphics::Bitmap(20, 10));
    // The focus is taken away first, because the colour of the border depends on it.
    window->makeFirstResponder(nullptr);
    view->setSelectionIndexPaths({{0, 1}});
    cell->updateLayerLayout(false);
    EXPECT_EQ(cell->borderLayer()->opacity(), 1.0f);
    EXPECT_EQ(cell->borderLayer()->borderColor(), graphics::Color::secondaryLabelColor());
    EXPECT_EQ(cell->borderLayer()->borderWidth(), 3.0);
    EXPECT_EQ(cell->imageLayer()->contentsGravity(), appkit::kCAGravityResizeAspect);

    ASSERT_TRUE(window->makeFirstResponder(view));
    // No update is called by hand: the grid taking the focus is enough to recolour the border of
    // its selected item.
    EXPECT_EQ(cell->borderLayer()->borderColor(), graphics::Color::controlAccentColor());
    EXPECT_TRUE(cell->borderLayer()->lastChangeAnimated());

    // The selection alone fades, outside any transaction.
    view->setSelectionIndexPaths({});
    // Deselecting hides the border through its opacity; the layer itself stays.
    EXPECT_EQ(cell->borderLayer()->opacity(), 0.0f);
    EXPECT_TRUE(cell->borderLayer()->lastChangeAnimated());

    // The drag shows the picture alone, at its rectangle.
    auto components = cell->draggingImageComponents();
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(components[0].key, appkit::DraggingImageComponent::iconKey);
    EXPECT_EQ(components[0].frame, (graphics::Rect{4, 27, 92, 46}));
    EXPECT_EQ(components[0].contents, *cell->picture);
}

TEST_F(ImageCollectionViewTest, anItemOutsideAWindowUsesScaleOneAndReuseClearsIt) {
    auto loose = make<PictureItem>();
    EXPECT_EQ(loose->backingScaleFactor(), 1.0);
    ASSERT_TRUE(loose->view()->layer());
    // One layer is for the picture and one for the border. The border comes last, so it is drawn
    // over the picture.
    EXPECT_EQ(loose->view()->layer()->sublayers().size(), 2u);
    loose->setupCollectionViewItem();
    EXPECT_EQ(loose->view()->layer()->sublayers().size(), 2u) << "a second set-up adds nothing twice";
    EXPECT_EQ(loose->view()->layer()->sublayers().back(), loose->borderLayer());

    loose->setRepresentedObject(make<PictureGrid>());
    loose->setSelected(true);
    // Reuse has to clear the object and the selection, or the next object shown by this item would
    // start out with the old frame.
    loose->prepareForReuse();
    EXPECT_FALSE(loose->representedObject());
    EXPECT_FALSE(loose->isSelected());
    EXPECT_EQ(loose->borderLayer()->opacity(), 0.0f);
}

TEST_F(ImageCollectionViewTest, theBaseItemHasNoPictureOfItsOwn) {
    // The threadsafe style runs the test binary again for each death check instead of only
    // forking, which matters when other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The text is matched as a regular expression against the error output of the dying process,
    // so it has to follow the message letter by letter.
    EXPECT_DEATH(make<BareItem>()->displayedContents(), "Should be overwriten by subclasses");
    EXPECT_DEATH(make<BareItem>()->displayedContentsSize(), "Should be overwriten by subclasses");
}

TEST_F(ImageCollectionViewTest, theItemDrawsItsPictureAndSelectionFrameFromItsLayers) {
    auto cell = item(1);
    cell->picture = graphics::Image(graphics::Bitmap(20, 10));
    // Hands the picture to the image layer, since the drawing below goes by the layers.
    cell->updateLayerContents(false);
    struct Case {
        bool selected;
        std::size_t strokes;
    };
    for (const auto& test : std::vector<Case>{{false, 0}, {true, 1}}) {
        SCOPED_TRACE(test.selected);
        cell->setSelected(test.selected);
        graphics::RecordingContext context;
        cell->view()->displayHierarchy(context);
        auto images = context.items(graphics::DisplayItem::Kind::image);
        ASSERT_EQ(images.size(), 1u);
        // The layer's translation holds the picture's origin; the picture fills the layer.
        EXPECT_EQ(images[0].rect.size, (graphics::Size{92, 46}));
        // The border is recorded as a stroke and leaves none when the item isn't selected, while
        // the picture is drawn either way. Each case has its own context, so the counts don't add
        // up.
        EXPECT_EQ(context.items(graphics::DisplayItem::Kind::stroke).size(), test.strokes);
    }
}
