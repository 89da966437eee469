/*
 * Tests a grid item that shows a file's name, location badge and thumbnail, and the grid's answer
 * to the space key. A test hands the item a file, an operation on the shared thumbnail queue calls
 * a hand-made maker, and the result returns through the main queue, so the tests pump the run loop
 * until the item has its content. Gates and a suspended queue fix the order in which requests and
 * results meet. Written edits are imitated by posting the flush notification by hand.
 */
#include <VelloranForPhotos/files/FileCollectionView.h>
#include <VelloranForPhotos/files/FileCollectionViewItem.h>
#include <VelloranForPhotos/files/FilesRegistration.h>

#include "../kit/MetadataFileFixtures.h"

#include <ledgerine/model/EditionManager.h>

#include <avkit/Player.h>

#include <testkit/Gate.h>
#include <testkit/UITest.h>

#include <appkit/Application.h>
#include <appkit/Button.h>
#include <appkit/Event.h>
#include <appkit/ProgressIndicator.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

#include <foundation/NotificationCenter.h>
#include <foundation/OperationQueue.h>

#include <tagwright/TagItem.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using foundation::make;
using foundation::Ref;
using velloran::FileCollectionView;
using velloran::FileCollectionViewItem;
using velloran::FileThumbnailer;
using velloran::MetadataFile;
namespace fixtures = velloran::fixtures;

namespace {

std::string orientationTag() {
    return tagwright::TagItem::itemEXIFOrientation().name().rawValue();
}

// 4 x 6 stored pixels, the top half red.
graphics::Bitmap stored() {
    // The unequal sides let a test read the turn from the size alone: 4 x 6 is upright, 6 x 4 is
    // turned by a quarter.
    graphics::Bitmap bitmap(4, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            bitmap.setRGBA(x, y, y < 3 ? 0xFF0000FF : 0x0000FFFF);
    return bitmap;
}

// Thumbnails made by hand: each call is written down, and a gate may hold the calls for one file.
struct Thumbnails {
    std::mutex mutex;
    // File names in the order of the calls, one entry a call, so a thumbnail made twice shows up
    // twice. The mutex guards it because makers run on the queue while the test reads from its own
    // thread.
    std::vector<std::string> made;
    // Null lets every call through. The maker reads gate, gated and video without the mutex, so a
    // test sets them before it gives the item a file.
    std::shared_ptr<testkit::Gate> gate;
    std::string gated;
    bool video{false};

    FileCollectionViewItem::ThumbnailMaker maker() {
        // The lambda captures this object by pointer, so the object must outlive every operation
        // that may still call the maker.
        return [this](const Ref<MetadataFile>& file) -> std::optional<FileThumbnailer::Content> {
            {
                // The lock covers only the note. If it were held at the gate below, calls() would
                // block for as long as the gate stays closed. The name is written before the wait,
                // so a held call already counts.
                std::lock_guard lock(mutex);
                made.push_back(file->filename());
            }
            if (gate && file->filename() == gated) gate->enterAndWait();
            if (video) return FileThumbnailer::Content::video(make<avkit::Player>(file->url()));
            return FileThumbnailer::Content::image(graphics::Image(stored()));
        };
    }
    std::vector<std::string> calls() {
        std::lock_guard lock(mutex);
        return made;
    }
};

// Counts the quickLook: actions that reach it. The action is found by name through the table
// filled in registerActions, so the name there has to match the one the grid sends.
class QuickLookController : public appkit::WindowController {
    VL_OBJECT(QuickLookController, appkit::WindowController)
public:
    int requests{0};
    void quickLook(const Ref<foundation::Object>&) { ++requests; }
    static void registerActions(foundation::ActionTable& table) {
        table.add("quickLook:", &QuickLookController::quickLook);
    }

protected:
    QuickLookController() = default;
};

class FileCollectionViewTest : public testkit::UITest {
public:
    // The maker is set before the item gets its first file, so each thumbnail a test causes is
    // written down in thumbnails.
    void SetUp() override {
        UITest::SetUp();
        velloran::registerFilesClasses();
        item = make<FileCollectionViewItem>(FileCollectionViewItem::defaultIdentifier());
        item->view()->setFrame({0, 0, 200, 200});
        item->setThumbnailMaker(thumbnails.maker());
    }
    void TearDown() override {
        // The order matters: operations may hold a maker that points into this fixture, so the
        // queue is drained first, settle() then runs what they left on the main queue, and only
        // after that is the item released.
        ASSERT_TRUE(FileCollectionViewItem::thumbnailQueue()->waitUntilAllOperationsAreFinished(10));
        settle();
        item = nullptr;
        UITest::TearDown();
    }

    // Shows the file and waits for its thumbnail to be applied.
    void show(const Ref<MetadataFile>& file) {
        item->setRepresentedObject(FileCollectionViewItem::representing(file));
        ASSERT_TRUE(driver().pumpUntil([&] { return item->thumbnailContent().has_value(); }));
    }
    std::optional<graphics::Size> shownSize() const { return item->displayedContentsSize(); }
    // Tells the item that the named tags of this file were written. It posts only the names and
    // changes no value in the editor, so a test that needs a new value sets it on the editor
    // beforehand.
    void flush(const Ref<MetadataFile>& file, const std::vector<std::string>& names) {
        auto history = std::make_shared<ledgerine::EditionHistory>();
        std::vector<tagwright::TagName> written;
        for (const auto& name : names)
            written.push_back(fixtures::tagName(name));
        history->add(file->editor(), written);
        foundation::NotificationCenter::defaultCenter().post(
            ledgerine::EditionManager::didFlushHistoryNotification, nullptr,
            {{"history", std::shared_ptr<const ledgerine::EditionHistory>(history)}});
        pump();
    }

    Thumbnails thumbnails;
    Ref<FileCollectionViewItem> item;
};

} // namespace

TEST_F(FileCollectionViewTest,
       aFileShowsItsNamePathBadgeAndTurnedThumbnailAndTheSameFileAgainChangesNothing) {
    auto file =
        fixtures::file("/photos/a.jpg",
                       {{orientationTag(), "6"}, {"GPS:GPSLatitude", "48.85"}, {"GPS:GPSLongitude", "2.29"}});
    item->setRepresentedObject(FileCollectionViewItem::representing(file));
    ASSERT_TRUE(item->progressIndicator() && item->gpsIndicator() && item->textField());
    // The result arrives through the main queue, which has not run since the file was set, so the
    // spinner must still show even if the thumbnail is already made.
    EXPECT_FALSE(item->progressIndicator()->isHidden());
    EXPECT_TRUE(item->progressIndicator()->isAnimating());
    ASSERT_TRUE(driver().pumpUntil([&] { return item->thumbnailContent().has_value(); }));

    EXPECT_EQ(item->textField()->stringValue(), "a.jpg");
    EXPECT_EQ(item->textField()->toolTip(), "/photos/a.jpg");
    EXPECT_EQ(item->textField()->textColor(), graphics::Color::labelColor());
    EXPECT_FALSE(item->gpsIndicator()->isHidden());
    EXPECT_TRUE(item->progressIndicator()->isHidden());
    EXPECT_FALSE(item->progressIndicator()->isAnimating());
    // Stored 4 x 6, shown turned a quarter: 6 x 4, with square corners and a rounded frame.
    EXPECT_EQ(shownSize(), (graphics::Size{6, 4}));
    EXPECT_EQ(item->imageLayer()->contents(), item->displayedContents());
    EXPECT_EQ(item->imageLayer()->cornerRadius(), 0.0);
    EXPECT_EQ(item->borderLayer()->cornerRadius(), 4.0);

    // The same file is set a second time. Draining the queue and settling gives an unwanted second
    // request time to reach the maker, where it would make the list a.jpg, a.jpg.
    item->setRepresentedObject(FileCollectionViewItem::representing(file));
    ASSERT_TRUE(FileCollectionViewItem::thumbnailQueue()->waitUntilAllOperationsAreFinished(10));
    settle();
    EXPECT_EQ(thumbnails.calls(), (std::vector<std::string>{"a.jpg"}));
    EXPECT_TRUE(item->thumbnailContent());

    // Reuse empties everything.
    item->prepareForReuse();
    EXPECT_FALSE(item->file());
    EXPECT_FALSE(item->thumbnailContent());
    EXPECT_EQ(item->textField()->stringValue(), "");
    EXPECT_EQ(item->textField()->toolTip(), "");
    EXPECT_TRUE(item->gpsIndicator()->isHidden());
    EXPECT_FALSE(item->imageLayer()->contents());
}

TEST_F(FileCollectionViewTest, aFileReplacedBeforeItsTurnIsNeverMade) {
    auto a = fixtures::file("/photos/a.jpg");
    auto b = fixtures::file("/photos/b.jpg");
    // A suspended queue starts nothing, so A is still waiting when B replaces it. After the queue
    // resumes, the list must be b.jpg alone; if A's request ran as well, a.jpg would be in it.
    FileCollectionViewItem::thumbnailQueue()->setSuspended(true);
    item->setRepresentedObject(FileCollectionViewItem::representing(a));
    item->setRepresentedObject(FileCollectionViewItem::representing(b));
    FileCollectionViewItem::thumbnailQueue()->setSuspended(false);
    ASSERT_TRUE(driver().pumpUntil([&] { return item->thumbnailContent().has_value(); }));
    // B's picture alone does not prove that A was skipped, so the rest of the queue is finished
    // before the calls are read.
    ASSERT_TRUE(FileCollectionViewItem::thumbnailQueue()->waitUntilAllOperationsAreFinished(10));
    EXPECT_EQ(thumbnails.calls(), (std::vector<std::string>{"b.jpg"}));
    EXPECT_EQ(item->file(), b);
}

TEST_F(FileCollectionViewTest, aResultForAFileNoLongerShownIsDroppedAndTheSpinnerWaitsForTheNewOne) {
    auto a = fixtures::file("/photos/a.jpg");
    auto b = fixtures::file("/photos/b.jpg");
    auto gateB = std::make_shared<testkit::Gate>();
    thumbnails.gate = gateB;
    thumbnails.gated = "b.jpg";

    // A is being made when B comes; B is held until A's result has been dropped.
    auto gateA = std::make_shared<testkit::Gate>();
    // One Thumbnails has one gate, so A gets a maker of its own. This object is local to the test,
    // and A's operation has to be over before the test ends.
    Thumbnails slowA;
    slowA.gate = gateA;
    slowA.gated = "a.jpg";
    item->setThumbnailMaker(slowA.maker());
    item->setRepresentedObject(FileCollectionViewItem::representing(a));
    ASSERT_TRUE(gateA->waitUntilEntered());
    item->setThumbnailMaker(thumbnails.maker());
    item->setRepresentedObject(FileCollectionViewItem::representing(b));
    // B's maker is entered while A's is still held, so this passes only if the queue runs two
    // operations at once.
    ASSERT_TRUE(gateB->waitUntilEntered());
    gateA->open();
    // A's operation ends once it has handed its result to the main queue, which then drops it.
    ASSERT_TRUE(
        driver().pumpUntil([&] { return FileCollectionViewItem::thumbnailQueue()->operationCount() == 1; }));
    // Runs the block A left on the main queue. Without it the checks below would pass before the
    // stale result had a chance to be applied.
    pump();
    EXPECT_FALSE(item->thumbnailContent()) << "A's picture is not shown for B";
    EXPECT_FALSE(item->progressIndicator()->isHidden());
    EXPECT_TRUE(item->progressIndicator()->isAnimating());

    gateB->open();
    ASSERT_TRUE(driver().pumpUntil([&] { return item->thumbnailContent().has_value(); }));
    EXPECT_EQ(item->file(), b);
    EXPECT_TRUE(item->progressIndicator()->isHidden());
}

TEST_F(FileCollectionViewTest, writtenEditsRefreshOnlyWhatTheyChanged) {
    auto file =
        fixtures::file("/photos/a.jpg",
                       {{orientationTag(), "6"}, {"GPS:GPSLatitude", "48.85"}, {"GPS:GPSLongitude", "2.29"}});
    // Orientation 6 asks for a quarter turn, so the stored 4 x 6 shows as 6 x 4.
    show(file);
    ASSERT_EQ(shownSize(), (graphics::Size{6, 4}));

    // Another file's flush changes nothing.
    file->editor()->setValue(fixtures::tagName(orientationTag()), "1");
    flush(fixtures::file("/photos/other.jpg"), {orientationTag()});
    EXPECT_EQ(shownSize(), (graphics::Size{6, 4}));
    EXPECT_EQ(item->textField()->textColor(), graphics::Color::labelColor());

    // A keyword: the name takes the accent colour while the editor has edits, the picture stays.
    flush(file, {"IPTC:Keywords"});
    EXPECT_EQ(item->textField()->textColor(), graphics::Color::controlAccentColor());
    EXPECT_EQ(shownSize(), (graphics::Size{6, 4}));
    EXPECT_FALSE(item->gpsIndicator()->isHidden());

    // The orientation: the kept thumbnail turns, animated, and none is made again.
    flush(file, {orientationTag()});
    // Orientation 1 means no turn, so the stored 4 x 6 shows as it is.
    EXPECT_EQ(shownSize(), (graphics::Size{4, 6}));
    EXPECT_TRUE(item->imageLayer()->lastChangeAnimated());
    // The one call is the one from show() at the start; turning works on the content the item
    // kept.
    EXPECT_EQ(thumbnails.calls().size(), 1u);

    // The position removed: the badge goes.
    file->editor()->setValue(fixtures::tagName("GPS:GPSLatitude"), std::nullopt);
    flush(file, {"GPS:GPSLatitude"});
    EXPECT_TRUE(item->gpsIndicator()->isHidden());
}

TEST_F(FileCollectionViewTest, aPlayerAsThumbnailShowsNoPicture) {
    // The content has a value, so show() still returns, but it is a player. The item then has
    // nothing to draw: no displayed contents, no size and an empty layer.
    thumbnails.video = true;
    show(fixtures::file("/photos/a.mov"));
    EXPECT_EQ(item->thumbnailContent()->kind(), FileThumbnailer::Content::Kind::video);
    EXPECT_FALSE(item->displayedContents());
    EXPECT_FALSE(shownSize());
    EXPECT_FALSE(item->imageLayer()->contents());
}

TEST_F(FileCollectionViewTest, spaceAsksTheWindowControllerForQuickLookAndIsAlwaysConsumed) {
    auto grid = make<FileCollectionView>(graphics::Rect{0, 0, 300, 300});
    auto window = make<appkit::Window>(graphics::Rect{0, 0, 300, 300}, appkit::windowStyle::standard);
    window->setContentView(grid);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(window->makeFirstResponder(grid));

    ASSERT_TRUE(driver().pressKey(window, appkit::keycode::space, " "));
    EXPECT_EQ(appkit::Application::shared()->beepCount(), 0) << "no controller: nothing, and no beep";

    auto controller = make<QuickLookController>();
    // The controller is the only thing that changes between the two key presses, so the one
    // request counted below comes from the second press.
    controller->setWindow(window);
    ASSERT_TRUE(driver().pressKey(window, appkit::keycode::space, " "));
    EXPECT_EQ(controller->requests, 1);
    EXPECT_EQ(appkit::Application::shared()->beepCount(), 0);
    controller->setWindow(nullptr);
}
