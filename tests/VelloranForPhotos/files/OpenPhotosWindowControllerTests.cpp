/*
 * Runs the photo picker window against a real folder of small dated JPEGs and checks its grid,
 * zoom, selection and import. The fixture points the shared photo library at a test folder with
 * watching off, so the tests change files and then ask for a rescan themselves. Opening shows the
 * picker as a sheet on a host window, and the codes with which the sheet ends are collected for
 * the tests to read. Imports and the first read of a folder finish later, so those tests pump the
 * event loop until a condition holds.
 */
#include <VelloranForPhotos/files/FilesRegistration.h>
#include <VelloranForPhotos/files/OpenPhotosWindowController.h>
#include <VelloranForPhotos/files/PhotoCollectionViewItem.h>
#include <VelloranForPhotos/kit/UserDefaultsKeys.h>

#include "platform/graphics/TiffFixtures.h"

#include <photos/FetchResult.h>
#include <photos/PhotoLibrary.h>

#include <quillet/TypedUserDefaults.h>
#include <quillet/ui/DynamicTouchBar.h>
#include <quillet/ui/TrackingSlider.h>

#include <testkit/UITest.h>

#include <appkit/Application.h>
#include <appkit/Button.h>
#include <appkit/CollectionViewFlowLayout.h>
#include <appkit/Event.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <graphics/ImageCodec.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

using appkit::IndexPath;
using foundation::make;
using foundation::Ref;
using velloran::OpenPhotosWindowController;
using Mode = OpenPhotosWindowController::ItemSizeMode;

namespace {

// Owns the folder, the library, the picker and its host window for one test. A test adds its
// photos first if it wants them there at opening, and then calls open.
class OpenPhotosWindowControllerTest : public testkit::UITest {
public:
    // The base class comes first because the library's folder lies inside the test folder. The UI
    // classes are registered before a test can create the controller.
    void SetUp() override {
        UITest::SetUp();
        quillet::registerUIClasses();
        velloran::registerFilesClasses();
        root = testFolder() / "library";
        std::filesystem::create_directories(root);
        library = photos::PhotoLibrary::useFolder(root.string(), photos::PhotoLibrary::Watching::off);
    }
    // The window is closed and the controller released, with pending work settled, before the
    // shared library is pointed at another folder. The base class is torn down last, as testFolder
    // is still used here.
    void TearDown() override {
        if (host) host->close();
        controller = nullptr;
        settle();
        photos::PhotoLibrary::useFolder((testFolder() / "none").string(),
                                        photos::PhotoLibrary::Watching::off);
        library = nullptr;
        UITest::TearDown();
    }

    // A photo taken on day `day` of January 2020: the larger the day, the newer.
    void addPhoto(const std::string& name, int day) {
        // The day is padded to two digits, as an EXIF date needs: 5 gives "2020:01:05 10:00:00".
        // Calling this again with the same name overwrites the file with a new date, which is how
        // the tests make a photo change its place.
        std::string date = "2020:01:" + std::string(day < 10 ? "0" : "") + std::to_string(day) + " 10:00:00";
        graphics::writeImageData((root / name).string(),
                                 tiff_fixtures::withExif(graphics::encodeJPEG(graphics::Bitmap(8, 8)),
                                                         tiff_fixtures::exifFields(1, date)));
    }
    // The zoom is stored before the controller is created, so that the controller finds it there.
    // Without an argument the setting is left as it is.
    void open(std::optional<double> zoom = std::nullopt) {
        if (zoom) quillet::standardUserDefaults()[quillet::UserDefaultsKeys::photoCollectionZoom()] = *zoom;
        controller = make<OpenPhotosWindowController>();
        host = make<appkit::Window>(graphics::Rect{0, 0, 900, 700}, appkit::windowStyle::standard);
        host->makeKeyAndOrderFront();
        // Collects the codes in order, so a test can tell a sheet that ended twice from one that
        // ended once.
        host->beginSheet(controller->window(), [this](appkit::ModalResponse code) { ended.push_back(code); });
        pump();
    }
    // The fetched photos in the order the grid shows them, newest first. The result is also empty
    // while there is no fetch result, so an empty answer alone does not prove an empty library.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        if (auto fetched = controller->fetchedPhotos())
            for (const auto& asset : fetched->objects())
                out.push_back(asset->localIdentifier());
        return out;
    }
    Ref<appkit::TextField> emptyLabel() {
        return foundation::dynamicCast<appkit::TextField>(
            driver().view(controller->window()->contentView(), "emptyLibrary"));
    }
    Ref<appkit::Button> button(const std::string& identifier) {
        return foundation::dynamicCast<appkit::Button>(
            driver().view(controller->window()->contentView(), identifier));
    }
    // Reads the stored setting itself, not the controller's zoom factor, because some tests need
    // to see the two differ.
    double zoomSetting() const {
        return quillet::standardUserDefaults()[quillet::UserDefaultsKeys::photoCollectionZoom()];
    }

    std::filesystem::path root;
    Ref<photos::PhotoLibrary> library;
    Ref<OpenPhotosWindowController> controller;
    Ref<appkit::Window> host;
    // Choosing ends the sheet with 1 and cancelling with 0; it stays empty as long as the picker
    // is open.
    std::vector<appkit::ModalResponse> ended;
};

} // namespace

// In the settled mode the side fills whole columns: (800 - 2 (c - 1)) / c - 0.1. Five columns give
// 792 / 5 - 0.1 = 158.3, ten give 78.1 and four give 198.4. The other two modes give different
// sides for the same zoom.
TEST_F(OpenPhotosWindowControllerTest, theItemSideFollowsTheZoomTheModeAndTheWidth) {
    struct Case {
        double zoom;
        Mode mode;
        double side;
    };
    // Zooms outside 0 to 1 produce the same sides as the nearest end, although the controller
    // reports the stored number unchanged.
    for (const auto& test : std::vector<Case>{{0.8, Mode::settled, 158.3},
                                              {0.8, Mode::liveResizing, 144},
                                              {0.8, Mode::sliding, 152.13},
                                              {0, Mode::settled, 78.1},
                                              {1, Mode::settled, 198.4},
                                              {1.5, Mode::settled, 198.4},
                                              {-0.5, Mode::settled, 78.1}}) {
        SCOPED_TRACE(std::to_string(test.zoom) + " mode " + std::to_string(int(test.mode)));
        open(test.zoom);
        EXPECT_EQ(controller->collectionZoomFactor(), test.zoom) << "the stored zoom is taken as it is";
        // The side depends on the width, so the grid is set to exactly 800, the width behind the
        // expected numbers.
        controller->collectionView()->setFrameSize({800, controller->collectionView()->frame().height()});
        auto size = controller->itemSize(test.mode);
        EXPECT_NEAR(size.width, test.side, 0.005);
        EXPECT_EQ(size.width, size.height);
        // The next case opens a new controller and host, so this sheet is ended first.
        host->endSheet(controller->window(), 0);
        pump();
    }
}

// Checks stepping and dragging, and above all when the setting is written: on a real change, but
// not on a step that is refused at an end.
TEST_F(OpenPhotosWindowControllerTest, zoomStepsWriteTheSettingUntilTheEnd) {
    open(0.8);
    controller->collectionView()->setFrameSize({800, controller->collectionView()->frame().height()});
    // Recovers the column count from the side: 802 / (158.3 + 2.1) is 5. Rounding takes up the
    // small floating-point error.
    auto columns = [&] {
        // side = (800 - 2 (c - 1)) / c - 0.1, so c = 802 / (side + 2.1).
        return std::lround(802 / (controller->itemSize(Mode::settled).width + 2.1));
    };
    EXPECT_EQ(columns(), 5);
    struct Step {
        double zoom;
        long columns;
    };
    // The long decimals are what repeated subtraction of 0.2 from 0.8 leaves in a double, and they
    // are compared exactly. The fourth step lands just above 0, not on it, so a fifth one is
    // needed to reach the end.
    for (const auto& step : std::vector<Step>{{0.6000000000000001, 6},
                                              {0.4000000000000001, 7},
                                              {0.20000000000000007, 8},
                                              {5.551115123125783e-17, 10},
                                              {0, 10}}) {
        SCOPED_TRACE(step.zoom);
        controller->zoomOut(nullptr);
        EXPECT_EQ(controller->collectionZoomFactor(), step.zoom);
        EXPECT_EQ(zoomSetting(), step.zoom);
        EXPECT_EQ(columns(), step.columns);
    }
    // At the end nothing is written.
    quillet::standardUserDefaults()[quillet::UserDefaultsKeys::photoCollectionZoom()] = 0.25;
    // The 0.25 stored just before serves as a marker. If this step wrote anything, the marker
    // would be gone.
    controller->zoomOut(nullptr);
    EXPECT_EQ(zoomSetting(), 0.25);

    // Every step of a drag writes the setting.
    auto slider = foundation::dynamicCast<quillet::TrackingSlider>(
        driver().view(controller->window()->contentView(), "zoom"));
    ASSERT_TRUE(slider);
    std::vector<double> written;
    // The drag passes through 0.3 and ends at 0.9, and the controller and the setting must both
    // agree with the last position.
    ASSERT_TRUE(driver().dragSlider(slider, {0.3, 0.9}));
    EXPECT_EQ(controller->collectionZoomFactor(), 0.9);
    EXPECT_EQ(zoomSetting(), 0.9);
    EXPECT_FALSE(controller->saveTopLeftIndexPath());
    // A full step would give 1.1, so the zoom stops at 1. The second zoomIn then has nowhere to go
    // and must leave the marker alone.
    controller->zoomIn(nullptr);
    EXPECT_EQ(controller->collectionZoomFactor(), 1.0);
    quillet::standardUserDefaults()[quillet::UserDefaultsKeys::photoCollectionZoom()] = 0.25;
    controller->zoomIn(nullptr);
    EXPECT_EQ(zoomSetting(), 0.25);
}

// First asks the controller directly which items it would select, then goes through real clicks to
// see the same rule at work in the grid.
TEST_F(OpenPhotosWindowControllerTest, shiftExtendsTheSelectionOverARange) {
    for (int day = 1; day <= 12; ++day)
        addPhoto("p" + std::to_string(day) + ".jpg", day);
    open();
    auto grid = controller->collectionView();
    // The paths come from a std::set and are therefore in ascending order, so the expected lists
    // can be written that way.
    auto indexes = [](const std::set<IndexPath>& paths) {
        std::vector<int> out;
        for (const auto& path : paths)
            out.push_back(path.item);
        return out;
    };
    struct Case {
        bool shift;
        std::vector<int> selected;
        int proposed;
        std::vector<int> answer;
    };
    // The answer is the complete new selection. With Shift it fills the gap: 2 proposed with 5 to
    // 7 selected gives 2 to 7, and 10 gives 5 to 10. An item inside the range adds nothing, and an
    // empty selection yields just the proposed item. Without Shift the item is added and no gap is
    // filled.
    for (const auto& test : std::vector<Case>{{true, {5, 6, 7}, 2, {2, 3, 4, 5, 6, 7}},
                                              {true, {5, 6, 7}, 10, {5, 6, 7, 8, 9, 10}},
                                              {true, {5, 6, 7}, 6, {5, 6, 7}},
                                              {true, {}, 4, {4}},
                                              {false, {5, 7}, 10, {5, 7, 10}}}) {
        SCOPED_TRACE(test.proposed);
        std::set<IndexPath> selection;
        for (int item : test.selected)
            selection.insert({0, item});
        grid->setSelectionIndexPaths(selection);
        // The call has no argument for modifier keys, so Shift is supplied through the
        // application's current event. It has to be set before the call and is cleared afterwards
        // so it cannot affect later steps.
        appkit::Application::shared()->setCurrentEvent(appkit::Event::mouse(
            appkit::EventType::leftMouseDown, {1, 1}, test.shift ? appkit::modifier::shift : 0, 1));
        EXPECT_EQ(indexes(controller->shouldSelectItemsAt(*grid, {{0, test.proposed}})), test.answer);
        appkit::Application::shared()->setCurrentEvent(std::nullopt);
    }
    // A plain click replaces the selection; a Shift-click extends it.
    grid->setSelectionIndexPaths({});
    ASSERT_TRUE(driver().clickItem(grid, {0, 1}));
    ASSERT_TRUE(driver().clickItem(grid, {0, 3}));
    EXPECT_EQ(indexes(grid->selectionIndexPaths()), (std::vector<int>{3}));
    // The plain clicks left item 3 selected, so extending to 5 also brings in item 4.
    ASSERT_TRUE(driver().shiftClickItem(grid, {0, 5}));
    EXPECT_EQ(indexes(grid->selectionIndexPaths()), (std::vector<int>{3, 4, 5}));
}

// With nothing to pick, the label is shown and the choose button is off, as is the second Touch
// Bar button, but cancelling still works.
TEST_F(OpenPhotosWindowControllerTest, anEmptyLibraryShowsItsLabelAndOffersNothingToOpen) {
    open();
    EXPECT_TRUE(controller->enableCollection());
    EXPECT_EQ(controller->collectionView()->numberOfItemsInSection(0), 0);
    EXPECT_FALSE(emptyLabel()->isHidden());
    EXPECT_FALSE(button("choose")->isEnabled());
    auto buttons = controller->dynamicTouchBar()->buttons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_TRUE(buttons[0]->isEnabled());
    EXPECT_FALSE(buttons[1]->isEnabled());
    // Called directly, which goes past the disabled button and tests the method's own refusal.
    controller->choose(nullptr);
    EXPECT_TRUE(ended.empty()) << "nothing chosen: the window stays";
    ASSERT_TRUE(driver().clickControl(controller->window(), "cancel:"));
    pump();
    EXPECT_EQ(ended, (std::vector<appkit::ModalResponse>{0}));
}

TEST_F(OpenPhotosWindowControllerTest, theFirstOpenOfALargeLibraryShowsTheWindowAtOnceAndThePhotosWhenRead) {
    // The library has never been read: the window opens without waiting for it, says nothing about an
    // empty library while it reads, and shows every photo once the reading ends.
    for (int day = 1; day <= 12; ++day)
        addPhoto("p" + std::to_string(day) + ".jpg", day);
    // The library is opened again after the photos were written, this time with a kept index, so
    // that the read of the folder is part of what is tested.
    library = photos::PhotoLibrary::useFolder(root.string(), photos::PhotoLibrary::Watching::off,
                                              photos::PhotoLibrary::Index::kept);
    open();
    // The reading may already be over on a fast machine, so the label is checked just while it is
    // still running.
    if (library->isReadingFolder()) {
        EXPECT_TRUE(emptyLabel()->isHidden()) << "no photos yet is not no photos";
    }
    // The photos arrive through the event loop, so the test pumps until twelve are fetched and
    // stops if they do not come.
    ASSERT_TRUE(driver().pumpUntil([&] { return names().size() == 12; }));
    EXPECT_EQ(names().front(), "p12.jpg");
    EXPECT_EQ(controller->collectionView()->numberOfItemsInSection(0), 12);
    EXPECT_TRUE(emptyLabel()->isHidden());

    // A library never read before that holds no photo says so once it has read its folder.
    for (int day = 1; day <= 12; ++day)
        std::filesystem::remove(root / ("p" + std::to_string(day) + ".jpg"));
    // Drops the index kept by the first half. Otherwise the second library would not count as one
    // that was not read before.
    std::filesystem::remove_all(testFolder() / "data" / "velloran" / "LibraryIndex");
    host->endSheet(controller->window(), 0);
    pump();
    library = photos::PhotoLibrary::useFolder(root.string(), photos::PhotoLibrary::Watching::off,
                                              photos::PhotoLibrary::Index::kept);
    open();
    // Waits for both conditions, since the end of the reading and the update of the label need not
    // fall in the same turn of the loop.
    ASSERT_TRUE(driver().pumpUntil([&] { return !library->isReadingFolder() && !emptyLabel()->isHidden(); }));
    EXPECT_TRUE(names().empty());
}

// Compares two ways of following a change. Insertions and removals go into the grid as a batch
// that leaves the controls alone, while a move fetches anew and refreshes them, and the empty
// label shows which way was taken.
TEST_F(OpenPhotosWindowControllerTest, theGridFollowsTheLibraryInBatchesAndReloadsOnMoves) {
    open();
    ASSERT_FALSE(emptyLabel()->isHidden());
    addPhoto("a.jpg", 1);
    addPhoto("b.jpg", 2);
    // Watching is off, so the new files become known through this rescan.
    ASSERT_TRUE(driver().rescanLibrary());
    EXPECT_EQ(names(), (std::vector<std::string>{"b.jpg", "a.jpg"}));
    EXPECT_EQ(controller->collectionView()->numberOfItemsInSection(0), 2);
    EXPECT_FALSE(emptyLabel()->isHidden()) << "a batch refreshes no control";
    ASSERT_NE(controller->collectionView()->itemAt({0, 0}), nullptr);

    std::filesystem::remove(root / "b.jpg");
    ASSERT_TRUE(driver().rescanLibrary());
    EXPECT_EQ(names(), (std::vector<std::string>{"a.jpg"}));
    EXPECT_EQ(controller->collectionView()->numberOfItemsInSection(0), 1);
    EXPECT_FALSE(emptyLabel()->isHidden());

    // c comes in newest, then a becomes newer than c: a move, so all is fetched and shown again.
    addPhoto("c.jpg", 5);
    // Rescanning between the two changes keeps them apart: first c is a plain insertion, then the
    // redated a is a move. A single rescan would present both at once.
    ASSERT_TRUE(driver().rescanLibrary());
    addPhoto("a.jpg", 9);
    ASSERT_TRUE(driver().rescanLibrary());
    EXPECT_EQ(names(), (std::vector<std::string>{"a.jpg", "c.jpg"}));
    EXPECT_EQ(controller->collectionView()->numberOfItemsInSection(0), 2);
    // The label that stayed visible through the batches is hidden now, which shows that this
    // change took the reloading way.
    EXPECT_TRUE(emptyLabel()->isHidden());
}

TEST_F(OpenPhotosWindowControllerTest, aLibraryChangeThatMovesPhotosKeepsTheSamePhotosSelected) {
    // The user picks p4 and p2; the library changes under the open window and the photos move. Open
    // imports what the user picked, not what now sits where the picks were.
    for (int day = 1; day <= 4; ++day)
        addPhoto("p" + std::to_string(day) + ".jpg", day);
    open();
    ASSERT_EQ(names(), (std::vector<std::string>{"p4.jpg", "p3.jpg", "p2.jpg", "p1.jpg"}));
    auto grid = controller->collectionView();
    // Items 0 and 2 are p4 and p2, going by the order asserted above.
    grid->setSelectionIndexPaths({{0, 0}, {0, 2}});
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> order;
        std::set<IndexPath> selected;
    };
    // The steps build on each other, and the selection is not set again between them. After the
    // first, p4 and p2 sit at 1 and 3. After the second, p3 has day 12, p1 day 9 and p4 day 4, so
    // p4 is at 2.
    const Step steps[] = {
        {"p1 becomes the newest: every other photo moves down one",
         [&] { addPhoto("p1.jpg", 9); },
         {"p1.jpg", "p4.jpg", "p3.jpg", "p2.jpg"},
         {{0, 1}, {0, 3}}},
        {"p2 goes and p3 becomes the newest: only p4 is left of the picks",
         [&] {
             // Removes a selected photo and moves another in the same rescan, so the selection has
             // to lose one pick and find the other in its new place.
             std::filesystem::remove(root / "p2.jpg");
             addPhoto("p3.jpg", 12);
         },
         {"p3.jpg", "p1.jpg", "p4.jpg"},
         {{0, 2}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        ASSERT_TRUE(driver().rescanLibrary());
        // Asserted before the selection, because the expected indexes mean nothing in a different
        // order.
        ASSERT_EQ(names(), step.order);
        EXPECT_EQ(grid->selectionIndexPaths(), step.selected);
    }
    controller->choose(nullptr);
    ASSERT_TRUE(driver().pumpUntil([&] { return !ended.empty(); }));
    // A single source, and it is p4. Selecting by old position would have imported p3, which now
    // sits at item 0.
    ASSERT_EQ(controller->sources().size(), 1u);
    EXPECT_EQ(controller->sources()[0].url, root / "p4.jpg");
}

// Follows an import from start to end: controls locked while it runs, a second request refused, a
// vanished file skipped and one end code given.
TEST_F(OpenPhotosWindowControllerTest, choosingImportsOneSourcePerFileInTheGridsOrderOnceAndEndsWithOne) {
    for (int day = 1; day <= 4; ++day)
        addPhoto("p" + std::to_string(day) + ".jpg", day);
    open();
    ASSERT_EQ(names(), (std::vector<std::string>{"p4.jpg", "p3.jpg", "p2.jpg", "p1.jpg"}));
    auto grid = controller->collectionView();
    // Written out of order on purpose; the sources must still come out in grid order.
    grid->setSelectionIndexPaths({{0, 3}, {0, 0}, {0, 2}});
    // The selection was set in code, so the controls are brought up to date before the button is
    // read.
    controller->reloadComponents();
    EXPECT_TRUE(button("choose")->isEnabled());
    // p2 (item 2) goes before the import looks for it.
    std::filesystem::remove(root / "p2.jpg");

    controller->choose(nullptr);
    // Read before the event loop runs again, so the removed p2 still counts among the three
    // waiting.
    EXPECT_EQ(controller->waitingImportCount(), 3);
    EXPECT_TRUE(button("choose")->isHidden());
    EXPECT_FALSE(grid->isSelectable());
    controller->choose(nullptr); // refused while the first runs
    ASSERT_TRUE(driver().pumpUntil([&] { return !ended.empty(); }));
    settle();
    // One code and not two, although choose was called twice.
    EXPECT_EQ(ended, (std::vector<appkit::ModalResponse>{1}));
    EXPECT_EQ(controller->waitingImportCount(), 0);
    // Three were chosen and two arrive: p2 leaves no empty entry behind, and p4 stays ahead of p1.
    ASSERT_EQ(controller->sources().size(), 2u);
    EXPECT_EQ(controller->sources()[0].url, root / "p4.jpg");
    EXPECT_EQ(controller->sources()[1].url, root / "p1.jpg");
    for (const auto& source : controller->sources()) {
        EXPECT_TRUE(source.asset);
        EXPECT_FALSE(source.password);
    }
}

// Double-clicking an item takes the same way as the choose button. With its one file gone the
// import brings nothing, and the sheet still ends with 1, so that code does not promise any
// sources.
TEST_F(OpenPhotosWindowControllerTest, anItemsDoubleActionChoosesAndNoFileStillEndsWithOne) {
    addPhoto("a.jpg", 1);
    open();
    auto grid = controller->collectionView();
    auto item = foundation::dynamicCast<velloran::PhotoCollectionViewItem>(grid->itemAt({0, 0}));
    // Checks that the item was found and has an action, since the action is called further down.
    ASSERT_TRUE(item && item->doubleAction());
    EXPECT_EQ(item->asset()->localIdentifier(), "a.jpg");
    grid->setSelectionIndexPaths({{0, 0}});
    // Removed after the item was selected, so the grid still offers a photo whose file can no
    // longer be found.
    std::filesystem::remove(root / "a.jpg");
    item->doubleAction()();
    ASSERT_TRUE(driver().pumpUntil([&] { return !ended.empty(); }));
    EXPECT_EQ(ended, (std::vector<appkit::ModalResponse>{1}));
    EXPECT_TRUE(controller->sources().empty());
}
