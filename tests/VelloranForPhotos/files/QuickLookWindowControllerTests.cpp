/*
 * Runs a panel controller on a list of six files and checks what it previews, shows and plays as
 * the selection, the keys, its buttons and the pin change. A selection change puts a preview on
 * the controller's loading queue, where the maker is called off the main thread, so the tests pump
 * the run loop until the queue is empty before they look. The hand-made pictures have a height
 * that tells their file. A gate can hold one preview in the worker, which makes the order of
 * running, waiting and dropped previews repeatable.
 */
#include <VelloranForPhotos/files/FilesRegistration.h>
#include <VelloranForPhotos/files/MetadataFileList.h>
#include <VelloranForPhotos/files/QuickLookWindowController.h>
#include <VelloranForPhotos/kit/UserDefaultsKeys.h>

#include "../kit/MetadataFileFixtures.h"
#include "platform/foundation/TempFolder.h"
#include "platform/graphics/MovieFixtures.h"

#include <ledgerine/model/EditionManager.h>
#include <ledgerine/tasks/EditionTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <quillet/TypedUserDefaults.h>

#include <avkit/Player.h>
#include <avkit/PlayerItem.h>
#include <avkit/PlayerView.h>

#include <testkit/Gate.h>
#include <testkit/UITest.h>

#include <appkit/Application.h>
#include <appkit/Button.h>
#include <appkit/Event.h>
#include <appkit/Layer.h>
#include <appkit/MenuItem.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>
#include <appkit/Workspace.h>

#include <foundation/NotificationCenter.h>
#include <foundation/OperationQueue.h>
#include <foundation/RunLoop.h>

#include <graphics/RecordingContext.h>

#include <tagwright/TagItem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using foundation::make;
using foundation::Ref;
using velloran::FileThumbnailer;
using velloran::MetadataFile;
using velloran::QuickLookWindowController;
namespace fixtures = velloran::fixtures;

namespace {

using velloran::fixtures::orientationTag;

// Previews made by hand: written down, and held at a gate for one file when the test says so. Each file's
// picture has a height of its own (6 for f0, 7 for f1, ...), so that what shows tells whose it is.
int heightFor(const MetadataFile& file) {
    // Reads the digit after the f, so f0 gives 6 and f5 gives 11. It holds for names of that form
    // with a single digit, which is what the fixture makes.
    return 6 + (file.filename()[1] - '0');
}

// The maker runs on the loading queue's thread while the test reads from its own, so made is
// guarded by the mutex. gate, gated and video are read without it: a test sets them while no
// preview is running.
struct Previews {
    std::mutex mutex;
    std::vector<std::string> made;
    std::shared_ptr<testkit::Gate> gate;
    std::string gated;
    bool video{false};

    // The function keeps a pointer to this object, which therefore has to outlive the work on the
    // loading queue; TearDown waits for that queue to empty.
    QuickLookWindowController::PreviewMaker maker() {
        return [this](const Ref<MetadataFile>& file) -> std::optional<FileThumbnailer::Content> {
            {
                // The lock ends before the gate. Held across it, a waiting preview would block
                // calls(), which the tests poll from the main thread while the gate is shut.
                std::lock_guard lock(mutex);
                // Noted before the wait, so a name in made means the preview has started, not that
                // it is finished.
                made.push_back(file->filename());
            }
            if (gate && file->filename() == gated) gate->enterAndWait();
            if (video) return FileThumbnailer::Content::video(make<avkit::Player>(file->url()));
            return FileThumbnailer::Content::image(graphics::Image(graphics::Bitmap(4, heightFor(*file))));
        };
    }
    std::vector<std::string> calls() {
        std::lock_guard lock(mutex);
        return made;
    }
};

class QuickLookWindowControllerTest : public testkit::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        velloran::registerFilesClasses();
        list = make<velloran::MetadataFileList>();
        for (int i = 0; i < 6; ++i)
            files.push_back(
                fixtures::file("/photos/f" + std::to_string(i) + ".jpg", {{orientationTag(), "1"}}));
        select({});
        controller = make<QuickLookWindowController>(list);
        controller->setPreviewMaker(previews.maker());
        ASSERT_TRUE(controller->window());
    }
    void TearDown() override {
        // Opened first: a preview still held at the gate would keep the queue from emptying, and
        // the wait below would fail.
        if (previews.gate) previews.gate->open();
        ASSERT_TRUE(driver().pumpUntil([&] { return controller->loadingQueue()->operationCount() == 0; }));
        controller->window()->close();
        settle();
        // The shared workspace outlives the test, while the function set by the reveal test refers
        // to that test's local variables.
        appkit::Workspace::shared().setFileViewerForTesting({});
        controller = nullptr;
        UITest::TearDown();
    }

    // Replaces the entries with files as it stands now, each paired with its selected flag: {2, 5}
    // marks f2 and f5. selectOnly moves the selection and leaves the entries as they are.
    void select(const std::vector<std::size_t>& positions) {
        std::vector<velloran::MetadataFileList::Entry> entries;
        for (std::size_t i = 0; i < files.size(); ++i)
            entries.push_back(
                {std::find(positions.begin(), positions.end(), i) != positions.end(), files[i]});
        list->setFileEntries(entries);
    }
    void selectOnly(std::size_t position) { list->setSelection(foundation::IndexSet(position)); }
    // Waits until the panel shows the file and nothing is being made.
    void waitForShown(std::size_t position) {
        // The loaded file alone doesn't prove the panel is done: it may match already while
        // another preview is queued or running. A failed wait ends just this helper, and the test
        // goes on.
        ASSERT_TRUE(driver().pumpUntil([&] {
            return controller->loadedFile() == files[position] && controller->processingCount() == 0 &&
                   controller->loadingQueue()->operationCount() == 0;
        }));
    }
    Ref<appkit::Button> button(const std::string& identifier) {
        return foundation::dynamicCast<appkit::Button>(
            driver().view(controller->window()->contentView(), identifier));
    }
    std::string title() {
        return foundation::dynamicCast<appkit::TextField>(
                   driver().view(controller->window()->contentView(), "filename"))
            ->stringValue();
    }
    void setPinned(bool pinned) {
        quillet::standardUserDefaults()[quillet::UserDefaultsKeys::quickLookIsPinned()] = pinned;
    }

    Ref<velloran::MetadataFileList> list;
    std::vector<Ref<MetadataFile>> files;
    Previews previews;
    // Declared after previews, so it would be destroyed before it even if TearDown had not
    // released it; its queue calls into previews.
    Ref<QuickLookWindowController> controller;
};

} // namespace

TEST_F(QuickLookWindowControllerTest, showsTheFirstSelectedFileAndStepsThroughTheList) {
    select({2, 5});
    controller->enableQuickLook();
    waitForShown(2);
    EXPECT_EQ(title(), "f2.jpg");
    EXPECT_TRUE(controller->imageLayer()->contents());
    // The highest selected position is the last one already: the button is off, the step still goes.
    EXPECT_FALSE(button("next")->isEnabled());
    // Steps from the highest selected position, 5, and stops at the list's end, so {2, 5} becomes
    // {5}.
    controller->selectNextFile();
    EXPECT_EQ(list->selection(), foundation::IndexSet(5));
    waitForShown(5);
    EXPECT_FALSE(controller->canSelectNextFile());
    EXPECT_FALSE(button("next")->isEnabled());

    selectOnly(0);
    waitForShown(0);
    EXPECT_FALSE(controller->canSelectPreviousFile());
    controller->keyDown(appkit::Event::key(appkit::keycode::leftArrow, ""));
    EXPECT_EQ(list->selection(), foundation::IndexSet(0));
    controller->keyDown(appkit::Event::key(appkit::keycode::downArrow, ""));
    EXPECT_EQ(list->selection(), foundation::IndexSet(1));

    // Nothing selected: the title says so and the last preview goes.
    select({});
    // waitForShown needs a file to compare with, so the empty state is awaited here by hand.
    ASSERT_TRUE(
        driver().pumpUntil([&] { return !controller->loadedFile() && controller->processingCount() == 0; }));
    EXPECT_EQ(title(), "No File Selected");
    EXPECT_FALSE(controller->imageLayer()->contents());
}

TEST_F(QuickLookWindowControllerTest, backToTheShownFileWhileAnotherWaitsShowsTheShownFile) {
    selectOnly(0);
    controller->enableQuickLook();
    waitForShown(0);
    // A is being made (held), B waits behind it, and the user goes back to A.
    previews.gate = std::make_shared<testkit::Gate>();
    previews.gated = "f1.jpg";
    selectOnly(1);
    // Two calls, f0 and f1, mean that f1 has reached the worker. Only then is f2 chosen, so it
    // queues up behind f1 instead of racing it.
    ASSERT_TRUE(driver().pumpUntil([&] { return previews.calls().size() == 2; }));
    selectOnly(2);
    selectOnly(1);
    // Opened after both changes, so f1 finishes when it is the selected file again.
    previews.gate->open();
    waitForShown(1);
    EXPECT_EQ(previews.calls(), (std::vector<std::string>{"f0.jpg", "f1.jpg"})) << "f2 is never made";
    EXPECT_EQ(title(), "f1.jpg");
}

TEST_F(QuickLookWindowControllerTest, backToTheShownFileWhileAnotherStartsShowsTheShownFilesPicture) {
    // A shows; the user steps to B and straight back to A. B's preview may already have started, its
    // first step waiting for the main thread that handles the keys: the panel still ends on A's picture,
    // under A's name. Each round gives the race another chance; nothing may ever show B.
    selectOnly(0);
    controller->enableQuickLook();
    waitForShown(0);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        // No pumping between the two changes: the main thread can't serve B's preview until A is
        // selected again.
        selectOnly(1);
        selectOnly(0);
        ASSERT_TRUE(driver().pumpUntil([&] {
            return controller->processingCount() == 0 && controller->loadingQueue()->operationCount() == 0;
        }));
        EXPECT_EQ(title(), "f0.jpg");
        ASSERT_EQ(controller->loadedFile(), files[0]);
        ASSERT_TRUE(controller->orientedContent());
        // Height 6 is f0's, 7 would be f1's: the title and the loaded file could be right over the
        // wrong picture.
        ASSERT_EQ(controller->orientedContent()->picture().pixelHeight(), 6) << "B's picture under A's name";
    }
    // How often f1 was made depends on the race, so just f0 is counted.
    const auto made = previews.calls();
    EXPECT_EQ(std::count(made.begin(), made.end(), "f0.jpg"), 1)
        << "the file already shown is never made again";
}

TEST_F(QuickLookWindowControllerTest, closingCancelsWaitingPreviewsAndPlaysNothing) {
    previews.video = true;
    selectOnly(0);
    controller->enableQuickLook();
    waitForShown(0);
    // Kept by the test, because the view gives up its player on closing and the rate has to be
    // read afterwards.
    auto player = controller->playerView()->player();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->rate(), 1.0) << "a shown video plays";

    // Its end starts it again from zero.
    player->currentItem()->playToEnd();
    EXPECT_EQ(player->rate(), 1.0);
    EXPECT_EQ(player->currentTime(), 0.0);

    previews.gate = std::make_shared<testkit::Gate>();
    previews.gated = "f1.jpg";
    selectOnly(1);
    ASSERT_TRUE(driver().pumpUntil([&] { return previews.calls().size() == 2; }));
    selectOnly(2); // waits behind f1
    controller->window()->close();
    // Read with no pumping since the close, so the pause has to happen within close() itself.
    EXPECT_EQ(player->rate(), 0.0);
    EXPECT_FALSE(controller->playerView()->player());
    previews.gate->open();
    ASSERT_TRUE(driver().pumpUntil([&] { return controller->loadingQueue()->operationCount() == 0; }));
    // An empty queue may still leave work posted to the main thread; one more pump lets it run
    // before the checks.
    pump();
    EXPECT_EQ(previews.calls(), (std::vector<std::string>{"f0.jpg", "f1.jpg"}));
    ASSERT_TRUE(controller->orientedContent()) << "the running preview still stores what it made";
    EXPECT_EQ(controller->orientedContent()->player()->rate(), 0.0) << "but a closed panel plays nothing";

    // Closed: selection changes make no preview.
    selectOnly(3);
    settle();
    EXPECT_EQ(previews.calls().size(), 2u);
}

TEST_F(QuickLookWindowControllerTest, itsMovieHasFloatingControlsAndNeverTakesThePanelsKeys) {
    // The person pauses the panel's movie with its floating play button: the movie pauses, and the
    // panel's keys (Space and Escape) stay the panel's.
    previews.video = true;
    selectOnly(0);
    controller->enableQuickLook();
    waitForShown(0);
    auto view = controller->playerView();
    auto bar = view->viewWithIdentifier("playerControls");
    ASSERT_TRUE(bar);
    EXPECT_GT(bar->frame().minY(), view->bounds().minY()) << "not floating above the bottom edge";
    EXPECT_LT(bar->frame().width(), view->bounds().width());
    EXPECT_FALSE(view->viewWithIdentifier("fullScreen"));
    auto button = view->viewWithIdentifier("playPause");
    ASSERT_TRUE(button);
    const auto before = controller->window()->firstResponder();
    // With no target view the point comes out in window coordinates, which is what a mouse event
    // carries.
    const auto at = button->convertPointTo(button->bounds().center(), nullptr);
    // Sent through the application as a press and a release, so the click takes the usual way to
    // the view under the point and could move the first responder on its way.
    for (auto type : {appkit::EventType::leftMouseDown, appkit::EventType::leftMouseUp}) {
        auto event = appkit::Event::mouse(type, at);
        event.window = controller->window();
        appkit::Application::shared()->sendEvent(event);
    }
    EXPECT_EQ(view->player()->rate(), 0.0);
    EXPECT_EQ(controller->window()->firstResponder(), before) << "the player took the panel's keys";
}

TEST_F(QuickLookWindowControllerTest, aMovieShowsItsFramesAsItPlaysLoopsAndStopsDecodingWhenThePanelCloses) {
    // A person opens the panel on a movie: it plays, each moment showing its frame, starts again at its
    // end, and once the panel is closed nothing of it is decoded any more.
    TempFolder folder;
    auto movie = movie_fixtures::makeCounter(folder.file("counter.mp4"));
    files[0] = fixtures::file(movie);
    // Selecting again rebuilds the entries; without it the list would keep the former f0.
    select({0});
    // The real thumbnailer takes the place of the hand-made previews, before the panel opens and
    // asks for one.
    controller->setPreviewMaker(
        [](const Ref<MetadataFile>& file) { return FileThumbnailer(file).generatePreview(); });
    controller->enableQuickLook();
    waitForShown(0);
    auto player = controller->playerView()->player();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->rate(), 1.0);
    // Draws the window into a recording and returns the frame number read from the first bitmap
    // drawn by the player view, or -1 when it drew none.
    auto shownFrame = [&] {
        graphics::RecordingContext context;
        controller->window()->contentView()->displayHierarchy(context);
        for (const auto& item : context.drawingItems("QuickLookPlayerView"))
            if (item.kind == graphics::DisplayItem::Kind::image && item.image.bitmap())
                return movie_fixtures::counterFrame(*item.image.bitmap());
        return -1;
    };
    // Shown, it waits for its first frame before its time runs.
    EXPECT_EQ(shownFrame(), -1);
    EXPECT_EQ(player->timeControlStatus(), avkit::TimeControlStatus::waitingToPlayAtSpecifiedRate);
    ASSERT_TRUE(settle());
    EXPECT_EQ(player->timeControlStatus(), avkit::TimeControlStatus::playing);
    auto& loop = foundation::RunLoop::main();
    // The run loop's moment at which the movie stood at 0. Each step below aims at start + time,
    // so time spent in settle doesn't add up from one step to the next.
    const double start = loop.now() - player->currentTime();
    // Ten frames a second: 0.3 shows frame 3, 1.25 frame 12, 1.95 frame 19, and 2.05 wraps to
    // 0.05, frame 0. The added 1e-9 keeps a product that rounds to just under a whole number from
    // falling to the frame before.
    for (double time : {0.3, 1.25, 1.95, 2.05}) {
        SCOPED_TRACE(time);
        advance(start + time - loop.now());
        ASSERT_TRUE(settle());
        // Past its end of 2 s it plays again from its start.
        EXPECT_EQ(shownFrame(), int(std::floor(std::fmod(time, 2.0) * 10 + 1e-9)));
    }
    EXPECT_EQ(player->rate(), 1.0);
    EXPECT_TRUE(movie_fixtures::isOpenHere(movie));

    foundation::Weak<avkit::PlayerItem> item = player->currentItem();
    // The test's own reference would keep the item alive, and the weak one could not expire.
    player = nullptr;
    controller->window()->close();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(item.expired());
    EXPECT_FALSE(movie_fixtures::isOpenHere(movie));
}

TEST_F(QuickLookWindowControllerTest, theButtonsFollowThePinAndAnUnpinnedPanelClosesWhenItLosesTheKey) {
    selectOnly(0);
    controller->enableQuickLook();
    waitForShown(0);
    EXPECT_TRUE(button("pin")->isHidden()) << "pinned by default";
    EXPECT_FALSE(button("unpin")->isHidden());

    auto other = make<appkit::Window>(graphics::Rect{0, 0, 200, 200}, appkit::windowStyle::standard);
    other->makeKeyAndOrderFront();
    EXPECT_TRUE(controller->isQuickLookEnabled()) << "a pinned panel stays";

    setPinned(false);
    EXPECT_FALSE(button("pin")->isHidden());
    EXPECT_TRUE(button("unpin")->isHidden());
    // The panel lost the key to the other window above, so it needs it back before it can lose it
    // again, this time unpinned.
    controller->window()->makeKeyAndOrderFront();
    other->makeKeyAndOrderFront();
    EXPECT_FALSE(controller->isQuickLookEnabled());
    other->close();

    // The space bar closes the panel, and so do escape and its close button.
    setPinned(true);
    // Pinned again, so from here on a close comes from the key or button used, not from a lost
    // key.
    controller->enableQuickLook();
    ASSERT_TRUE(driver().pressKey(controller->window(), appkit::keycode::space, " "));
    EXPECT_FALSE(controller->isQuickLookEnabled());
    controller->enableQuickLook();
    controller->keyDown(appkit::Event::key(appkit::keycode::escape, ""));
    EXPECT_FALSE(controller->isQuickLookEnabled());
    controller->enableQuickLook();
    ASSERT_TRUE(driver().click(button("close")));
    EXPECT_FALSE(controller->isQuickLookEnabled());
}

TEST_F(QuickLookWindowControllerTest, rotatingTheSelectionIsOneTaskAndOnlyTheShownPictureTurns) {
    select({0, 1, 2});
    controller->enableQuickLook();
    waitForShown(0);
    std::vector<Ref<ledgerine::AbstractTask>> added;
    auto observer = foundation::NotificationCenter::defaultCenter().addObserver(
        ledgerine::TaskManager::didAddTaskNotification, nullptr, nullptr,
        [&](const foundation::Notification& note) { added.push_back(ledgerine::TaskManager::task(note)); });
    // The photos exist only in the list: the edit stays in memory, and the write is told below.
    ledgerine::EditionManager::shared().setWritesDisabled(true);
    ASSERT_TRUE(driver().clickControl(controller->window(), "exifRotateRight:"));
    settle();
    // Taken off as soon as the click is handled: the function writes to a local vector, and tasks
    // added later don't count.
    foundation::NotificationCenter::defaultCenter().removeObserver(observer);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(foundation::dynamicCast<ledgerine::EditionTask>(added[0]));

    // Runs the waiting task here; the edit turns orientation 1 into 6, a quarter turn clockwise,
    // for the three selected files, and leaves f3 at 1.
    ledgerine::TaskManager::shared().runNow();
    ledgerine::EditionManager::shared().setWritesDisabled(false);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(files[i]->editor()->exifOrientation(), 6);
    EXPECT_EQ(files[3]->editor()->exifOrientation(), 1);

    // Written: the shown picture turns a quarter, without a new preview.
    auto history = std::make_shared<ledgerine::EditionHistory>();
    for (std::size_t i = 0; i < 3; ++i)
        history->add(files[i]->editor(), {fixtures::tagName(orientationTag())});
    foundation::NotificationCenter::defaultCenter().post(
        ledgerine::EditionManager::didFlushHistoryNotification, nullptr,
        {{"history", std::shared_ptr<const ledgerine::EditionHistory>(history)}});
    pump();
    ASSERT_TRUE(controller->orientedContent());
    // The picture is 4 wide and 6 high, so a quarter turn makes it 6 wide. The thumbnail content
    // keeps its 4: the turn shows in the oriented content alone.
    EXPECT_EQ(controller->orientedContent()->picture().pixelWidth(), 6);
    EXPECT_EQ(controller->thumbnailContent()->picture().pixelWidth(), 4);
    EXPECT_EQ(previews.calls().size(), 1u);
}

TEST_F(QuickLookWindowControllerTest, revealShowsTheLoadedFileOnlyAndOtherItemsAreTheHostsToJudge) {
    std::vector<std::string> revealed;
    appkit::Workspace::shared().setFileViewerForTesting([&](const std::vector<foundation::URL>& urls) {
        for (const auto& url : urls)
            revealed.push_back(url.path());
    });
    controller->revealFileInFinder();
    EXPECT_TRUE(revealed.empty());
    EXPECT_FALSE(controller->canRevealFileInFinder());

    selectOnly(4);
    controller->enableQuickLook();
    waitForShown(4);
    ASSERT_TRUE(controller->canRevealFileInFinder());
    controller->revealFileInFinder();
    EXPECT_EQ(revealed, (std::vector<std::string>{"/photos/f4.jpg"}));

    // Menu items: the panel answers for its own actions and leaves the others to the host.
    struct Case {
        const char* action;
        std::optional<bool> answer;
    };
    // f4 has f3 before it and f5 after it, so both steps are possible. The pin action is off
    // because the panel is pinned by default.
    for (const auto& test : std::vector<Case>{{"selectNextFile:", true},
                                              {"selectPreviousFile:", true},
                                              {"pinWindow:", false},
                                              {"exifRotateLeft:", true},
                                              {"performClose:", std::nullopt},
                                              {"", std::nullopt}}) {
        SCOPED_TRACE(test.action);
        auto item = make<appkit::MenuItem>();
        if (*test.action) item->setAction(test.action);
        EXPECT_EQ(controller->validateMetadataAction(item), test.answer);
    }
}
