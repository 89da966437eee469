// The extension's main road with the real engine: start with a file, the table, map, buttons, copies,
// export and validation, as the photo library and the user drive them.
#include <VelloranForPhotos/SystemRegistration.h>
#include <VelloranForPhotos/kit/ContentHeaderTableCellView.h>
#include <VelloranForPhotos/kit/MetadataFile.h>
#include <VelloranForPhotos/maps/SyncRegionMapView.h>
#include <VelloranForPhotos/viewer/PhotoEditingViewController.h>

#include "ViewerTestSupport.h"

#include <platform/ledgerine/Fixtures.h>

#include <testkit/Driver.h>
#include <testkit/UITest.h>

#include <VelloranForPhotos/viewer/PhotosImageView.h>
#include <VelloranForPhotos/viewer/PhotosRoundBlackView.h>

#include <appkit/Alert.h>
#include <appkit/Application.h>
#include <appkit/Button.h>
#include <appkit/ClipView.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/MenuItem.h>
#include <appkit/PopUpButton.h>
#include <appkit/ScrollView.h>
#include <appkit/StackView.h>
#include <appkit/TableCellView.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <avkit/PlayerView.h>

#include <ledgerine/model/EditionManager.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagPasteboard.h>
#include <ledgerine/tagsets/TagSet.h>
#include <ledgerine/tagsets/TagSetManager.h>
#include <ledgerine/tasks/EditionTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <graphics/Bitmap.h>
#include <graphics/Image.h>
#include <graphics/RecordingContext.h>

#include <photos/ContentEditingInput.h>

#include <foundation/NotificationCenter.h>
#include <foundation/Object.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>

namespace photo_editing_view_controller_tests {

using namespace velloran;
namespace fs = std::filesystem;
namespace fixtures = ledgerine::fixtures;

using viewer_test::PhotoEditingViewControllerTest;

namespace {

// The images tag set stored by an earlier run, which this run cannot read.
class PhotoEditingTagSetFailureTest : public PhotoEditingViewControllerTest {
protected:
    // Goes straight to the general set-up and skips the viewer's own, because the stored tag set
    // has to be on disk before the viewer loads. Each test writes the store, queues the answer and
    // then calls open() itself.
    void SetUp() override {
        testkit::UITest::SetUp();
        registerSystemClasses();
    }
    fs::path store() const { return testFolder() / "data/velloran/TagSets/images.json"; }
    // The folders do not exist in a fresh test folder, so they are made first.
    void writeStore(const std::string& bytes) const {
        fs::create_directories(store().parent_path());
        fixtures::writeFile(store(), bytes);
    }
    // The alert the view load shows, answered with its button at the index.
    void answerTagSetAlert(int button) {
        // Has to be called before open(): the alert is modal and comes up while the view loads, so
        // its answer must already be waiting. The title and buttons are kept for the test to check
        // afterwards.
        driver().answerNext([this, button](const appkit::ModalRequest& request) {
            auto alert = foundation::dynamicCast<appkit::Alert>(request.source);
            ASSERT_TRUE(alert);
            EXPECT_EQ(request.kind, appkit::ModalRequest::Kind::applicationModal);
            shownAlert = alert->messageText();
            for (auto& each : alert->buttons())
                shownButtons.push_back(each->title());
            // Button results count up from alertFirstButtonReturn, so 0 answers with the first
            // button, Quit, and 1 with the second, Reset Tag Set.
            alert->respond(appkit::alertFirstButtonReturn + button);
        });
    }
    static std::string read(const fs::path& path) { return fixtures::readFile(path); }

    std::string shownAlert;
    std::vector<std::string> shownButtons;
};

// Well-formed JSON whose entries are a number where a list belongs, so reading fails on the
// content and not on the syntax.
const std::string unreadableStore = "{\"format\":\"velloran.tagset\",\"version\":1,\"entries\":7}";

} // namespace

TEST_F(PhotoEditingViewControllerTest, showsThePlaceholderUntilAFileIsLoaded) {
    // Before any start the table is empty: the placeholder shows and nothing can be copied.
    EXPECT_FALSE(controller->placeholderTextField->isHidden());
    EXPECT_TRUE(controller->valueTableView->isHidden());
    EXPECT_FALSE(controller->copyCoordinateButton->isEnabled());
    EXPECT_DOUBLE_EQ(controller->copyCoordinateButton->alphaValue(), 0.2);
    EXPECT_FALSE(controller->shouldShowCancelConfirmation());
    // With no sections the menu holds just its title item.
    EXPECT_EQ(jumpTitles(), std::vector<std::string>{"Jump to Section"});
}

TEST_F(PhotoEditingViewControllerTest, loadsThePhotosTagsIntoSectionsWithItsPlaceOnTheMap) {
    start(sample());
    ASSERT_TRUE(controller->metadataFile());
    EXPECT_EQ(controller->metadataFile()->filename(), "Sample.jpg");
    EXPECT_TRUE(controller->placeholderTextField->isHidden());
    EXPECT_FALSE(controller->valueTableView->isHidden());

    auto titles = jumpTitles();
    // The title item comes first, so four items mean at least three sections.
    ASSERT_GE(titles.size(), 4u);
    EXPECT_EQ(titles[0], "Jump to Section");
    EXPECT_NE(std::find(titles.begin(), titles.end(), "GPS"), titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "IPTC"), titles.end());
    EXPECT_GE(rowOf("EXIF:Make"), 0);
    EXPECT_GE(rowOf("IPTC:City"), 0);

    // The coordinate and the IPTC place make both copy buttons available.
    EXPECT_TRUE(controller->copyCoordinateButton->isEnabled());
    EXPECT_DOUBLE_EQ(controller->copyCoordinateButton->alphaValue(), 1.0);
    EXPECT_TRUE(controller->copyLocationButton->isEnabled());
    EXPECT_EQ(controller->mapView()->annotations().size(), 1u);
    EXPECT_TRUE(controller->noLocationView->isHidden());
    // A lower bound on the span: the map shows some of the surroundings and does not close in on
    // the bare point.
    EXPECT_GE(controller->mapView()->region().span.latitudeDelta, 0.2);
    EXPECT_FALSE(controller->shouldShowCancelConfirmation());
}

// The extension never writes a photo: from its start, edits stay in memory.
TEST_F(PhotoEditingViewControllerTest, turnsWritingOffFromItsStart) {
    // No photo is started here, so the switch must already be set once the viewer is open.
    EXPECT_TRUE(ledgerine::EditionManager::shared().writesDisabled());
}

TEST_F(PhotoEditingViewControllerTest, aFileWithoutGPSShowsTheNoLocationView) {
    start(plainJPEG());
    ASSERT_TRUE(controller->metadataFile());
    EXPECT_TRUE(controller->mapView()->annotations().empty());
    // The view takes the place of the annotation: a photo has either a pin on the map or this
    // notice.
    EXPECT_FALSE(controller->noLocationView->isHidden());
    EXPECT_FALSE(controller->copyCoordinateButton->isEnabled());
    EXPECT_FALSE(controller->copyLocationButton->isEnabled());
}

TEST_F(PhotoEditingViewControllerTest, aFailedImportNamesTheFileAndClearsTheEarlierOne) {
    // The path in the alert is abbreviated with a tilde.
    auto home = testFolder() / "home";
    fs::create_directories(home);
    // The old value is stored as the member is initialised, before the constructor's body
    // overwrites HOME, and the destructor puts it back even when an ASSERT leaves the test early.
    struct HomeGuard {
        std::string old = std::getenv("HOME") ? std::getenv("HOME") : "";
        explicit HomeGuard(const fs::path& home) { setenv("HOME", home.c_str(), 1); }
        ~HomeGuard() { setenv("HOME", old.c_str(), 1); }
    } guard(home);
    // A file is loaded first, so that the checks at the end show its tags and its pin being
    // cleared, not just absent from the beginning.
    start(sample());
    ASSERT_TRUE(controller->metadataFile());

    bool alerted = false;
    driver().answerNext([&](const appkit::ModalRequest& request) {
        auto alert = foundation::dynamicCast<appkit::Alert>(request.source);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->messageText(), "The tags of this file could not be read.");
        alerted = true;
        alert->respond(appkit::alertFirstButtonReturn);
    });
    // The file was never created, so the import fails. The alert comes up during this call, which
    // is why its answer is queued above.
    start(home / "gone.jpg");
    EXPECT_TRUE(alerted);
    EXPECT_FALSE(controller->metadataFile());
    EXPECT_TRUE(controller->mapView()->annotations().empty());
    EXPECT_FALSE(controller->shouldShowCancelConfirmation());
    EXPECT_FALSE(controller->placeholderTextField->isHidden());
}

TEST_F(PhotoEditingViewControllerTest, aVideoShowsThePlayerAndStillReadsItsTags) {
    auto movie = testFolder() / "clip.mov";
    fixtures::writeFile(movie, fixtures::bytes(fixtures::quickTimeMovie));
    // The second argument starts the file as a video, which swaps the image view for the player.
    start(movie, true);
    EXPECT_FALSE(controller->playerView->isHidden());
    EXPECT_TRUE(controller->imageView->isHidden());
    EXPECT_TRUE(controller->playerView->player());
    ASSERT_TRUE(controller->metadataFile());
    EXPECT_GE(rowOf("File:FileName"), 0);
}

TEST_F(PhotoEditingViewControllerTest, validatesEachCommandByItsRule) {
    // The first flag is the expected answer before a file is loaded, the second with a file but no
    // selected row. The three panels need neither, the exports and whole-table copies need a file,
    // and the two copies of a selection need selected rows as well, which the end of the test
    // adds.
    struct Case {
        const char* action;
        bool withoutFile;
        bool withFileNoSelection;
    } cases[] = {
        {"copySelectedTableValue:", false, false}, {"copySelectedTags:", false, false},
        {"copyDisplayedTags:", false, true},       {"copyGPSCoordinate:", false, true},
        {"copyIPTCLocation:", false, true},        {"exportSidecarEXIF:", false, true},
        {"exportSidecarJSON:", false, true},       {"showTagSelectPanel:", true, true},
        {"showTagFilterPanel:", true, true},       {"showTagManagePanel:", true, true},
        {"jumpToSection:", false, false},          {"print:", false, false},
    };
    for (auto& c : cases)
        EXPECT_EQ(validates(c.action), c.withoutFile) << c.action << " without a file";
    start(sample());
    for (auto& c : cases)
        EXPECT_EQ(validates(c.action), c.withFileNoSelection) << c.action << " with a file";
    controller->valueTableView->selectRowIndexes(foundation::IndexSet(rowOf("EXIF:Make")), false);
    settle();
    EXPECT_TRUE(validates("copySelectedTableValue:"));
    EXPECT_TRUE(validates("copySelectedTags:"));
}

TEST_F(PhotoEditingViewControllerTest, copiesTheSelectedValueInItsThreeForms) {
    start(sample());
    auto& pasteboard = ledgerine::TagPasteboard::shared();
    // Selects rows by tag name and settles, so that the viewer has taken in the selection before a
    // command runs.
    auto select = [&](std::initializer_list<const char*> names) {
        foundation::IndexSet rows;
        for (auto* name : names)
            rows.insert(rowOf(name));
        controller->valueTableView->selectRowIndexes(rows, false);
        settle();
    };

    select({"EXIF:Make"});
    // This command writes to the pasteboard directly, with no task to run first, unlike the tag
    // copies in the Actions menu.
    controller->perform("copySelectedTableValue:");
    EXPECT_EQ(pasteboard.string(), "Velloran");

    // Different values beep and leave the pasteboard alone.
    int beeps = appkit::Application::shared()->beepCount();
    select({"EXIF:Make", "EXIF:Model"});
    controller->perform("copySelectedTableValue:");
    EXPECT_EQ(appkit::Application::shared()->beepCount(), beeps + 1);
    EXPECT_EQ(pasteboard.string(), "Velloran");

    // A row without a value empties the pasteboard's text.
    ASSERT_GE(rowOf("EXIF:ModifyDate"), 0);
    select({"EXIF:ModifyDate"});
    controller->perform("copySelectedTableValue:");
    EXPECT_EQ(pasteboard.string(), "");
}

TEST_F(PhotoEditingViewControllerTest, selectingAHeaderSelectsNothing) {
    start(sample());
    // Row 0 is a header and row 1 the first value under it. The header's height is fixed, while a
    // value row has only a minimum and may grow.
    EXPECT_FALSE(controller->shouldSelectRow(*controller->valueTableView, 0)); // the first section's header
    EXPECT_TRUE(controller->shouldSelectRow(*controller->valueTableView, 1));
    EXPECT_DOUBLE_EQ(controller->heightOfRow(*controller->valueTableView, 0), 38.0);
    EXPECT_GE(controller->heightOfRow(*controller->valueTableView, 1), 49.0);
}

TEST_F(PhotoEditingViewControllerTest, exportsASidecarIntoTheFolderChosenInThePanel) {
    start(sample());
    auto folder = testFolder() / "out";
    fs::create_directories(folder);
    // The folder is queued before the command, because the panel is answered while the command
    // runs.
    driver().chooseInNextPanel(folder.string());
    controller->perform("exportSidecarJSON:");
    settle();
    // The panel's answer leads to a queued task, and the file appears once that task has run. The
    // steps must keep this order: command, settle, run, settle.
    ledgerine::TaskManager::shared().runNow();
    settle();
    EXPECT_TRUE(fs::exists(folder / "Sample.json"));

    // Cancelling the panel adds no task and writes nothing.
    driver().cancelNextPanel();
    // A different format from the first export, so the file written above cannot be mistaken for a
    // result of this one.
    controller->perform("exportSidecarCSV:");
    settle();
    ledgerine::TaskManager::shared().runNow();
    EXPECT_FALSE(fs::exists(folder / "Sample.csv"));
}

TEST_F(PhotoEditingViewControllerTest, finishingHandsBackNoOutput) {
    start(sample());
    bool called = false;
    controller->finishContentEditing([&](const foundation::Ref<photos::ContentEditingOutput>& output) {
        called = true;
        EXPECT_FALSE(output);
    });
    // Checked without settling: the completion handler is called before finishContentEditing()
    // returns.
    EXPECT_TRUE(called);
    EXPECT_FALSE(controller->canHandle(photos::AdjustmentData{}));
}

TEST_F(PhotoEditingViewControllerTest, aFilterNarrowsTheTableAndRenamesTheJumpMenu) {
    start(sample());
    // Takes a copy of the current request, changes one part and applies it, so the rest of the
    // request stays as it was. This reaches the table without the filter sheet.
    auto request = controller->valueTable()->request();
    request.filter.tagNameConstraint = ledgerine::TagValueTableFilter::StringConstraint::contains("GPS");
    controller->valueTable()->apply(request);
    settle();
    auto titles = jumpTitles();
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles[0], "Filter Enabled");
    EXPECT_EQ(rowOf("EXIF:Make"), -1);
    EXPECT_GE(rowOf("GPS:GPSLatitude"), 0);
    // The table view follows the full reload: one row per entry.
    EXPECT_EQ(controller->valueTableView->numberOfRows(),
              static_cast<int>(controller->valueTable()->content().entries.size()));
}

TEST_F(PhotoEditingViewControllerTest, aSelectionReloadSelectsExactlyTheRequestedValueRows) {
    start(sample());
    auto request = controller->valueTable()->request();
    // The rows are requested from the model, and the view's selection must then match them
    // exactly.
    foundation::IndexSet rows;
    rows.insert(rowOf("EXIF:Make"));
    rows.insert(rowOf("IPTC:City"));
    request.selectedRows = rows;
    controller->valueTable()->apply(request);
    settle();
    EXPECT_EQ(controller->valueTableView->selectedRowIndexes(), rows);
}

TEST_F(PhotoEditingViewControllerTest, aChangedValueRefreshesItsRowInPlace) {
    start(sample());
    const int make = rowOf("EXIF:Make");
    const int city = rowOf("IPTC:City");
    ASSERT_GE(make, 0);
    ASSERT_GE(city, 0);
    // Another row is selected, so that the end of the test can show the selection surviving the
    // refresh.
    controller->valueTableView->selectRowIndexes(foundation::IndexSet(city), false);
    settle();
    // The first call may make the cell and with it the row view. The second asks for an existing
    // one, and later both must return these same objects, which proves that nothing was rebuilt.
    auto cell = controller->valueTableView->viewAt(0, make, true);
    auto rowView = controller->valueTableView->rowViewAt(make, false);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(rowView);
    const int rowCount = controller->valueTableView->numberOfRows();
    const auto jumpItems = controller->jumpPopUpButton->itemArray();

    // Collects every reload this table announces. A full reload, or a second one, would show up
    // here even if the view ended up looking right.
    std::vector<ledgerine::TagValueTable::ReloadType> reloads;
    auto observer = foundation::NotificationCenter::defaultCenter().addObserver(
        ledgerine::TagValueTable::didReloadNotification, controller->valueTable(), nullptr,
        [&](const foundation::Notification& note) {
            if (auto type = ledgerine::TagValueTable::reloadType(note)) reloads.push_back(*type);
        });
    // The edit goes through the file's editor and not the table, so the table has to learn of it
    // by itself.
    controller->metadataFile()->editor()->setValue(tagwright::TagName("EXIF", "Make"), "Other Maker");
    settle();
    foundation::NotificationCenter::defaultCenter().removeObserver(observer);

    // The table reports the one changed row...
    ASSERT_EQ(reloads.size(), 1u);
    EXPECT_EQ(reloads[0], ledgerine::TagValueTable::ReloadType::rows(foundation::IndexSet(make)));
    // ...and the view shows the new value in the same cell, without rebuilding its rows or the jump menu.
    EXPECT_EQ(controller->valueTableView->numberOfRows(), rowCount);
    EXPECT_EQ(controller->valueTableView->rowViewAt(make, false), rowView);
    ASSERT_EQ(controller->valueTableView->viewAt(0, make, false), cell);
    auto cellView = foundation::dynamicCast<appkit::TableCellView>(cell);
    ASSERT_TRUE(cellView);
    // Kept in a local because any_cast on a pointer gives an address inside this object, which
    // must outlive its use below.
    const std::any shown = cellView->objectValue();
    auto* value = std::any_cast<ContentValue>(&shown);
    ASSERT_TRUE(value);
    // The value may be shown as plain text or as text with an action. The test accepts either and
    // compares the text.
    const auto* text = std::get_if<ContentValue::TextItem>(&value->item);
    const auto* action = std::get_if<ContentValue::ActionItem>(&value->item);
    ASSERT_TRUE(text || action);
    EXPECT_EQ(text ? text->text : action->text, "Other Maker");
    EXPECT_TRUE(value->mode.contains(ContentValue::Mode::edited));
    EXPECT_EQ(controller->jumpPopUpButton->itemArray(), jumpItems);
    EXPECT_EQ(controller->valueTableView->selectedRowIndexes(), foundation::IndexSet(city));
    // The edit is held in memory only, so cancelling would lose it and the viewer must ask.
    EXPECT_TRUE(controller->shouldShowCancelConfirmation());
}

TEST_F(PhotoEditingViewControllerTest, jumpingToTheNthSectionTargetsItsHeader) {
    start(sample());
    // Item 0 is the menu's title, so item 1 is the first section and item 2 the second.
    auto items = controller->jumpPopUpButton->itemArray();
    ASSERT_GE(items.size(), 3u);
    // A sender that is not a menu item in a menu does nothing.
    controller->jumpToSection(nullptr);
    controller->jumpToSection(items[2]);
    auto content = controller->valueTable()->content();
    // Counts the headers in the table's content and stops at the second, whose row should match
    // items[2].
    int second = -1, headers = 0;
    for (std::size_t row = 0; row < content.entries.size(); ++row)
        if (content.entries[row].isSection() && ++headers == 2) {
            second = static_cast<int>(row);
            break;
        }
    ASSERT_GT(second, 0);
    // The header is the first row shown.
    auto visible = controller->valueTableView->visibleRect();
    EXPECT_EQ(controller->valueTableView->rowAt(graphics::Point{visible.minX() + 1, visible.minY()}), second);
}

TEST_F(PhotoEditingTagSetFailureTest, quittingLeavesTheUnreadableSetAsItWas) {
    // Must come before open(), which reads the store while the view loads.
    writeStore(unreadableStore);
    answerTagSetAlert(0);
    open();
    EXPECT_EQ(shownAlert, "The tag set could not be loaded.");
    EXPECT_EQ(shownButtons, (std::vector<std::string>{"Quit", "Reset Tag Set"}));
    EXPECT_TRUE(appkit::Application::shared()->isTerminated());
    EXPECT_EQ(read(store()), unreadableStore);
    // The .bad copy is made by a reset; quitting leaves the folder alone.
    EXPECT_FALSE(fs::exists(store().string() + ".bad"));
}

TEST_F(PhotoEditingTagSetFailureTest, resettingSetsTheUnreadableSetAsideAndShowsTheBuiltInOne) {
    writeStore(unreadableStore);
    answerTagSetAlert(1);
    open();
    EXPECT_FALSE(appkit::Application::shared()->isTerminated());
    // The old bytes survive beside the new file, so a reset loses nothing.
    EXPECT_EQ(read(store().string() + ".bad"), unreadableStore);
    start(sample());
    EXPECT_GE(rowOf("EXIF:Make"), 0);
    // Index 0 is the menu's title, so the first section of the built-in set is at 1.
    EXPECT_EQ(jumpTitles().at(1), "EXIF");
    // The next start finds the built-in set stored and asks nothing.
    controller = nullptr;
    window = nullptr;
    open();
    EXPECT_EQ(driver().pendingAnswers(), 0u);
}

TEST_F(PhotoEditingTagSetFailureTest, aResetThatFailsStillShowsTheTags) {
    // A data folder so deep that the backup's name would be too long for the system: the unreadable set
    // cannot be set aside, so the reset writes nothing and fails; the run goes on with the built-in set.
    std::string deep = (testFolder() / "d").string();
    const std::string tail = "/velloran/TagSets/images.json";
    // Lengthens the path in steps of 101 characters while that stays under the limit, then in
    // steps of 2. With a PATH_MAX of 4096 it stops at a total of 4092 or 4093: from 4001, 101 more
    // would overshoot, so steps of 2 lead to 4093.
    while (deep.size() + tail.size() < PATH_MAX - 4)
        deep += deep.size() + tail.size() + 101 < PATH_MAX - 4 ? "/" + std::string(100, 'd') : "/d";
    // The store's own path still fits, but four more characters for ".bad" do not: 4093 + 4 =
    // 4097. The limit counts the closing null, so a length equal to PATH_MAX is already too long.
    ASSERT_LT(deep.size() + tail.size(), static_cast<std::size_t>(PATH_MAX));
    ASSERT_GE(deep.size() + tail.size() + 4, static_cast<std::size_t>(PATH_MAX));
    fs::create_directories(deep + "/velloran/TagSets");
    struct DataHomeGuard {
        std::string old = std::getenv("XDG_DATA_HOME");
        explicit DataHomeGuard(const std::string& home) { setenv("XDG_DATA_HOME", home.c_str(), 1); }
        ~DataHomeGuard() { setenv("XDG_DATA_HOME", old.c_str(), 1); }
    } guard(deep);
    fixtures::writeFile(deep + tail, unreadableStore);

    answerTagSetAlert(1);
    open();
    EXPECT_FALSE(appkit::Application::shared()->isTerminated());
    EXPECT_EQ(read(deep + tail), unreadableStore) << "never written over";
    start(sample());
    EXPECT_GE(rowOf("EXIF:Make"), 0);
}

TEST_F(PhotoEditingViewControllerTest, aStartWithoutASourceFileReadsNothing) {
    // The input carries a media type but no file, so there are no tags to read, although the image
    // part of the viewer still has something to show.
    photos::ContentEditingInput::Contents contents;
    contents.mediaType = photos::AssetMediaType::image;
    auto placeholder = graphics::Image(graphics::Bitmap(4, 3));
    controller->startContentEditing(foundation::make<photos::ContentEditingInput>(contents), placeholder);
    settle();
    EXPECT_FALSE(controller->metadataFile());
    EXPECT_TRUE(controller->imageView->image().has_value()) << "the placeholder is still shown";
    EXPECT_FALSE(controller->imageView->isHidden());
    EXPECT_FALSE(controller->placeholderTextField->isHidden());
    EXPECT_TRUE(controller->valueTableView->isHidden());
    // Both copy buttons look and act as they did before any start: disabled and dimmed.
    for (const auto& button :
         {controller->copyCoordinateButton.get(), controller->copyLocationButton.get()}) {
        EXPECT_FALSE(button->isEnabled());
        EXPECT_DOUBLE_EQ(button->alphaValue(), 0.2);
    }
    EXPECT_FALSE(controller->shouldShowCancelConfirmation());
}

TEST_F(PhotoEditingViewControllerTest, finishingDoesNotWaitForAQueuedCopy) {
    start(sample());
    // Every worker of the task manager is busy, so the viewer's copy waits in the queue.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool isOpen{false};
        void open() {
            std::lock_guard lock(mutex);
            isOpen = true;
            opened.notify_all();
        }
    };
    // Shared with the blocking tasks, which may still be using the gate after this test has
    // returned.
    auto gate = std::make_shared<Gate>();
    // Opens the gate however the test ends, so that a failed ASSERT does not leave the workers
    // waiting out their 30 seconds. Opening it twice does no harm.
    struct Opener {
        std::shared_ptr<Gate> gate;
        ~Opener() { gate->open(); }
    } opener{gate};
    auto& manager = ledgerine::TaskManager::shared();
    // One blocking task for each worker. With four workers, four tasks take them all and the copy
    // added next is the fifth, with nobody to run it.
    for (std::size_t worker = 0; worker < manager.workerCount(); ++worker)
        manager.add(foundation::make<ledgerine::EditionTask>(std::nullopt, [gate] {
            // The wait gives the mutex up, so the workers can all wait together, and it has a time
            // limit so that a broken test cannot hang for good.
            std::unique_lock lock(gate->mutex);
            gate->opened.wait_for(lock, std::chrono::seconds(30), [&] { return gate->isOpen; });
        }));
    // A known text, so that an early copy would be noticed.
    ledgerine::TagPasteboard::shared().setString("before");
    controller->perform("copyDisplayedTags:");
    // The newest task is last in the list, so this is the copy the command has just queued.
    auto copy = manager.tasks().back();
    ASSERT_EQ(manager.tasks().size(), manager.workerCount() + 1);

    bool called = false;
    controller->finishContentEditing([&](const foundation::Ref<photos::ContentEditingOutput>& output) {
        called = true;
        EXPECT_FALSE(output);
    });
    EXPECT_TRUE(called);
    // Finishing has neither run the copy nor waited for it. The task is still queued and the
    // pasteboard still holds the earlier text.
    EXPECT_EQ(copy->status(), ledgerine::AbstractTask::Status::notStarted);
    EXPECT_EQ(ledgerine::TagPasteboard::shared().string(), "before");
    // The gate opens first, since the copy stands behind the blocking tasks. Running the queue
    // afterwards shows that finishing did not cancel the copy either.
    gate->open();
    manager.runNow();
    EXPECT_NE(viewer_test::pasteboardText().find("EXIF:Make"), std::string::npos);
}

TEST_F(PhotoEditingViewControllerTest, theTableInsetsFollowItsFirstEntry) {
    // Reads the insets anew at each call, as they change while the test goes on.
    auto clip = [&] { return controller->scrollTableView->contentView()->contentInsets(); };
    // Empty: as for a header first.
    EXPECT_EQ(clip(), (graphics::EdgeInsets{-4, 4, 6, 4}));
    EXPECT_FALSE(controller->scrollTableView->automaticallyAdjustsContentInsets());
    start(sample());
    ASSERT_TRUE(controller->valueTable()->content().entries.front().isSection());
    EXPECT_EQ(clip(), (graphics::EdgeInsets{-4, 4, 6, 4}));
    // A set that lists a tag before its first section: the table starts with a value row.
    auto set = ledgerine::TagSet::forImages();
    set.entries.insert(set.entries.begin(),
                       ledgerine::TagSet::FlatEntry::tagName(*tagwright::TagName::fromRawValue("EXIF:Make")));
    // Changes the set in the shared manager, not in the table. The viewer has to notice and
    // reload, which is why the test settles before it looks.
    ledgerine::TagSetManager::shared()->updateTagSet(ledgerine::TagSetManager::Domain::images,
                                                     [&](const ledgerine::TagSet&) { return set; });
    settle();
    ASSERT_TRUE(controller->valueTable()->content().entries.front().isRow());
    // Only the top inset differs from the header case: 6 where it was -4.
    EXPECT_EQ(clip(), (graphics::EdgeInsets{6, 4, 6, 4}));
}

TEST_F(PhotoEditingViewControllerTest, aRowsReloadWithoutItsRowsReloadsEverything) {
    start(sample());
    // Both are recorded before the notification, so that the checks compare against the state it
    // found.
    auto generation = controller->valueTableView->contentGeneration();
    auto jumpItems = controller->jumpPopUpButton->itemArray();
    // Posted by hand in the table's name: a reload of single rows that does not say which ones.
    // The viewer cannot refresh in place without them, so it must fall back to reloading
    // everything.
    foundation::NotificationCenter::defaultCenter().post(
        ledgerine::TagValueTable::didReloadNotification, controller->valueTable(),
        {{std::string(ledgerine::TagValueTable::reloadTypeUserInfoKey),
          ledgerine::TagValueTable::ReloadType::rows(std::nullopt)}});
    EXPECT_GT(controller->valueTableView->contentGeneration(), generation) << "the table reloaded its data";
    EXPECT_NE(controller->jumpPopUpButton->itemArray(), jumpItems) << "the jump menu was rebuilt";
    // The content itself has not changed, so the rebuilt menu has new items but as many as before.
    EXPECT_EQ(jumpTitles().size(), jumpItems.size());
}

TEST_F(PhotoEditingViewControllerTest, anInterfaceWithoutTheCellPrototypesGivesRowsNoView) {
    // The shipped interface file without its cell prototypes, found before the bundle's.
    auto folder = testFolder() / "interface";
    fs::create_directories(folder);
    std::string text = fixtures::readFile(fs::path(VL_SOURCE_DIR) /
                                          "VelloranForPhotos/resources/PhotoEditingViewController.ui.json");
    // Only the row view's prototype stays: the cells have nothing to be made from.
    for (const char* prototype :
         {"\"class\": \"ContentHeaderTableCellView\"", "\"class\": \"ContentValueTableCellView\""}) {
        // Cuts one prototype out of the text: back from its class to the nearest opening brace,
        // and forward to the first closing brace with a comma. This relies on no nested object
        // standing before the class or closing with a comma inside the prototype.
        auto at = text.find(prototype);
        ASSERT_NE(at, std::string::npos) << prototype;
        auto begin = text.rfind('{', at);
        auto end = text.find("},", at);
        ASSERT_NE(end, std::string::npos);
        // The two extra characters are the brace and comma themselves. With begin at 100 and end
        // at 180, 82 characters go, and the list stays valid JSON.
        text.erase(begin, end + 2 - begin);
    }
    fixtures::writeFile(folder / "PhotoEditingViewController.ui.json", text);
    // Clears the search folder again at the end, so that later tests find the shipped interface.
    struct SearchFolderGuard {
        explicit SearchFolderGuard(const fs::path& folder) {
            appkit::InterfaceLoader::setSearchFolderForTesting(folder.string());
        }
        ~SearchFolderGuard() { appkit::InterfaceLoader::setSearchFolderForTesting({}); }
    } guard(folder);
    // The set-up has already opened a viewer from the shipped file. This opens another, which
    // finds the shortened file first.
    this->open();
    start(sample());
    auto& table = *controller->valueTableView;
    // Makes sure that rows 0 and 1 are one of each kind, so that both missing prototypes are
    // tried.
    ASSERT_TRUE(controller->valueTable()->content().entries.at(0).isSection());
    ASSERT_TRUE(controller->valueTable()->content().entries.at(1).isRow());
    // Asked to make a view if there is none, the table still has nothing to return, and gives null
    // instead of failing.
    EXPECT_EQ(table.viewAt(0, 0, true), nullptr) << "a header";
    EXPECT_EQ(table.viewAt(0, 1, true), nullptr) << "a value row";
    EXPECT_TRUE(table.rowViewAt(1, true)) << "the row itself is still there";
}

TEST_F(PhotoEditingViewControllerTest, theFirstSectionTitleShowsWhole) {
    // Regression: the title stood out above its cell's stack, which showed only its lower half.
    start(sample());
    auto& table = *controller->valueTableView;
    auto clip = controller->scrollTableView->contentView();
    // Run twice, after loading and after a jump, because the title could be cut off by its own
    // cell or by the scroll position.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        // As a display pass does before drawing.
        window->contentView()->layoutSubtreeIfNeeded();
        // Asks for the view the table already shows, without making one, so the test measures what
        // is on screen.
        auto header = foundation::dynamicCast<ContentHeaderTableCellView>(table.viewAt(0, 0, false));
        ASSERT_TRUE(header);
        auto title = header->headerTextField();
        auto stack = header->stackView();
        auto frame = title->frame();
        // The frame is in the stack's coordinates, so lying between 0 and the stack's height means
        // that no part of the title sticks out.
        EXPECT_GE(frame.minY(), 0);
        EXPECT_LE(frame.maxY(), stack->bounds().height());
        EXPECT_GE(frame.height(), title->attributedStringValue().size().height) << "room for the text";
        // Converted to the clip view's coordinates, where its bounds are the part of the table on
        // screen.
        auto shown = clip->convertRectFrom(title->bounds(), title.get());
        EXPECT_GE(shown.minY(), clip->bounds().minY()) << "not under the top edge";
        EXPECT_LE(shown.maxY(), clip->bounds().maxY());
    };
    check("loaded");
    // Jumping back to the first section scrolls as far up as the top inset lets it.
    controller->jumpToSection(controller->jumpPopUpButton->itemArray().back());
    // Item 1 is the first section, as item 0 is the title. The jump to the last section before it
    // moves the table away, so this one has to scroll back.
    controller->jumpToSection(controller->jumpPopUpButton->itemArray().at(1));
    check("jumped to it");
}

TEST_F(PhotoEditingViewControllerTest, noLocationIsWrittenInTheMiddleOfTheMapOnADarkBackdrop) {
    // Regressions: the text was drawn at the map's left edge, over its latitude labels; then in plain
    // dark text straight over the map's names, where it could not be read.
    start(plainJPEG());
    ASSERT_FALSE(controller->noLocationView->isHidden());
    window->contentView()->layoutSubtreeIfNeeded();
    // Records what is drawn instead of painting it, so the test can examine the order, colours and
    // positions.
    graphics::RecordingContext context;
    window->contentView()->displayHierarchy(context);
    std::optional<graphics::DisplayItem> text;
    std::optional<graphics::DisplayItem> backdrop;
    // Items come in drawing order. The loop keeps the latest fill and stops at the text, so
    // backdrop ends up as the last fill drawn beneath it.
    for (const auto& item : context.drawingItems()) {
        if (item.kind == graphics::DisplayItem::Kind::text && item.text() == "No location") {
            text = item;
            break;
        }
        if (item.kind == graphics::DisplayItem::Kind::fill) backdrop = item;
    }
    ASSERT_TRUE(text);
    ASSERT_TRUE(backdrop) << "nothing is drawn under the text";
    EXPECT_EQ(backdrop->cornerRadius(), velloran::PhotosRoundBlackView::cornerRadius);
    EXPECT_EQ(backdrop->color, graphics::Color::calibratedWhite(0.2, 0.9));
    EXPECT_TRUE(backdrop->baseRect().contains(text->baseRect())) << "the text runs off its backdrop";
    ASSERT_TRUE(text->textColor());
    // The three components add up to 3 for white, so 2.7 asks for an average above 0.9: 0.95 each
    // gives 2.85 and passes, 0.85 each gives 2.55 and fails.
    EXPECT_GT(text->textColor()->red + text->textColor()->green + text->textColor()->blue, 2.7)
        << "dark text on the dark backdrop";
    ASSERT_TRUE(text->paragraphStyle());
    EXPECT_EQ(text->paragraphStyle()->alignment, graphics::TextAlignment::center);
    // Converting to no particular view gives window coordinates, the ones the recorded rects are
    // compared in.
    auto map = controller->mapContainerView->convertRectTo(controller->mapContainerView->bounds(), nullptr);
    auto drawn = text->baseRect();
    EXPECT_NEAR(drawn.midX(), map.midX(), 1.0);
    // The height is checked more loosely than the width: 12 points against 1.
    EXPECT_NEAR(drawn.midY(), map.midY(), 12.0);
}

} // namespace photo_editing_view_controller_tests
