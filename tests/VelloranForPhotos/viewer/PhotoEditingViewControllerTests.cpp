// The extension's main road with the real engine: start with a file, the table, map, buttons, copies,
// export and validation, as the photo library and the user drive them.
#include <VelloranForPhotos/SystemRegistration.h>
#include <VelloranForPhotos/kit/MetadataFile.h>
#include <VelloranForPhotos/maps/SyncRegionMapView.h>
#include <VelloranForPhotos/viewer/PhotoEditingViewController.h>

#include <platform/ledgerine/Fixtures.h>

#include <testkit/Driver.h>
#include <testkit/UITest.h>

#include <VelloranForPhotos/viewer/PhotosImageView.h>

#include <appkit/Alert.h>
#include <appkit/Application.h>
#include <appkit/Button.h>
#include <appkit/MenuItem.h>
#include <appkit/PopUpButton.h>
#include <appkit/TableCellView.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <avkit/PlayerView.h>

#include <ledgerine/model/EditionManager.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagPasteboard.h>
#include <ledgerine/tasks/TaskManager.h>

#include <photos/ContentEditingInput.h>

#include <foundation/NotificationCenter.h>
#include <foundation/Object.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace velloran;
namespace fs = std::filesystem;
namespace fixtures = ledgerine::fixtures;

namespace {

class PhotoEditingViewControllerTest : public testkit::UITest {
protected:
    void SetUp() override {
        testkit::UITest::SetUp();
        registerSystemClasses();
        controller = foundation::dynamicCast<PhotoEditingViewController>(
            foundation::ClassRegistry::create("PhotoEditingViewController"));
        ASSERT_TRUE(controller);
        window = appkit::Window::withContentViewController(controller);
        window->makeKeyAndOrderFront();
    }
    void TearDown() override {
        ledgerine::TaskManager::shared().runNow();
        testkit::UITest::TearDown();
    }

    fs::path sample() const {
        auto path = testFolder() / "Sample.jpg";
        fs::copy_file(fs::path(VL_SOURCE_DIR) / "VelloranForPhotos/resources/Sample.jpg", path,
                      fs::copy_options::overwrite_existing);
        return path;
    }
    fs::path plainJPEG() const {
        auto path = testFolder() / "plain.jpg";
        fixtures::writeFile(path, fixtures::bytes(fixtures::jpeg8x8));
        return path;
    }

    void start(const fs::path& file, bool video = false) {
        photos::ContentEditingInput::Contents contents;
        if (video) {
            contents.mediaType = photos::AssetMediaType::video;
            contents.audiovisualURL = foundation::URL::fileURL(file.string());
        } else {
            contents.mediaType = photos::AssetMediaType::image;
            contents.fullSizeImageURL = foundation::URL::fileURL(file.string());
        }
        controller->startContentEditing(foundation::make<photos::ContentEditingInput>(contents),
                                        std::nullopt);
        settle();
    }

    std::vector<std::string> jumpTitles() const {
        std::vector<std::string> titles;
        for (auto& item : controller->jumpPopUpButton->itemArray())
            titles.push_back(item->attributedTitle() ? item->attributedTitle()->string() : item->title());
        return titles;
    }

    int rowOf(const std::string& rawName) const {
        auto content = controller->valueTable()->content();
        for (std::size_t i = 0; i < content.entries.size(); ++i)
            if (auto* row = content.entries[i].rowValue(); row && row->tagName.rawValue() == rawName)
                return static_cast<int>(i);
        return -1;
    }

    bool validates(const char* action) const {
        auto item = foundation::make<appkit::MenuItem>();
        item->setAction(action);
        return controller->validateMenuItem(item);
    }

    foundation::Ref<PhotoEditingViewController> controller;
    foundation::Ref<appkit::Window> window;
};

} // namespace

TEST_F(PhotoEditingViewControllerTest, showsThePlaceholderUntilAFileIsLoaded) {
    // Before any start the table is empty: the placeholder shows and nothing can be copied.
    EXPECT_FALSE(controller->placeholderTextField->isHidden());
    EXPECT_TRUE(controller->valueTableView->isHidden());
    EXPECT_FALSE(controller->copyCoordinateButton->isEnabled());
    EXPECT_DOUBLE_EQ(controller->copyCoordinateButton->alphaValue(), 0.2);
    EXPECT_FALSE(controller->shouldShowCancelConfirmation());
    EXPECT_EQ(jumpTitles(), std::vector<std::string>{"Jump to Section"});
}

TEST_F(PhotoEditingViewControllerTest, loadsThePhotosTagsIntoSectionsWithItsPlaceOnTheMap) {
    start(sample());
    ASSERT_TRUE(controller->metadataFile());
    EXPECT_EQ(controller->metadataFile()->filename(), "Sample.jpg");
    EXPECT_TRUE(controller->placeholderTextField->isHidden());
    EXPECT_FALSE(controller->valueTableView->isHidden());

    auto titles = jumpTitles();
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
    EXPECT_GE(controller->mapView()->region().span.latitudeDelta, 0.2);
    EXPECT_FALSE(controller->shouldShowCancelConfirmation());
}

// The extension never writes a photo: from its start, edits stay in memory.
TEST_F(PhotoEditingViewControllerTest, turnsWritingOffFromItsStart) {
    EXPECT_TRUE(ledgerine::EditionManager::shared().writesDisabled());
}

TEST_F(PhotoEditingViewControllerTest, aFileWithoutGPSShowsTheNoLocationView) {
    start(plainJPEG());
    ASSERT_TRUE(controller->metadataFile());
    EXPECT_TRUE(controller->mapView()->annotations().empty());
    EXPECT_FALSE(controller->noLocationView->isHidden());
    EXPECT_FALSE(controller->copyCoordinateButton->isEnabled());
    EXPECT_FALSE(controller->copyLocationButton->isEnabled());
}

TEST_F(PhotoEditingViewControllerTest, aFailedImportNamesTheFileAndClearsTheEarlierOne) {
    // The path in the alert is abbreviated with a tilde.
    auto home = testFolder() / "home";
    fs::create_directories(home);
    struct HomeGuard {
        std::string old = std::getenv("HOME") ? std::getenv("HOME") : "";
        explicit HomeGuard(const fs::path& home) { setenv("HOME", home.c_str(), 1); }
        ~HomeGuard() { setenv("HOME", old.c_str(), 1); }
    } guard(home);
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
    start(movie, true);
    EXPECT_FALSE(controller->playerView->isHidden());
    EXPECT_TRUE(controller->imageView->isHidden());
    EXPECT_TRUE(controller->playerView->player());
    ASSERT_TRUE(controller->metadataFile());
    EXPECT_GE(rowOf("File:FileName"), 0);
}

TEST_F(PhotoEditingViewControllerTest, validatesEachCommandByItsRule) {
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
    auto select = [&](std::initializer_list<const char*> names) {
        foundation::IndexSet rows;
        for (auto* name : names)
            rows.insert(rowOf(name));
        controller->valueTableView->selectRowIndexes(rows, false);
        settle();
    };

    select({"EXIF:Make"});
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
    EXPECT_FALSE(controller->shouldSelectRow(*controller->valueTableView, 0)); // the first section's header
    EXPECT_TRUE(controller->shouldSelectRow(*controller->valueTableView, 1));
    EXPECT_DOUBLE_EQ(controller->heightOfRow(*controller->valueTableView, 0), 38.0);
    EXPECT_GE(controller->heightOfRow(*controller->valueTableView, 1), 49.0);
}

TEST_F(PhotoEditingViewControllerTest, exportsASidecarIntoTheFolderChosenInThePanel) {
    start(sample());
    auto folder = testFolder() / "out";
    fs::create_directories(folder);
    driver().chooseInNextPanel(folder.string());
    controller->perform("exportSidecarJSON:");
    settle();
    ledgerine::TaskManager::shared().runNow();
    settle();
    EXPECT_TRUE(fs::exists(folder / "Sample.json"));

    // Cancelling the panel adds no task and writes nothing.
    driver().cancelNextPanel();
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
    EXPECT_TRUE(called);
    EXPECT_FALSE(controller->canHandle(photos::AdjustmentData{}));
}

TEST_F(PhotoEditingViewControllerTest, aFilterNarrowsTheTableAndRenamesTheJumpMenu) {
    start(sample());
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
    controller->valueTableView->selectRowIndexes(foundation::IndexSet(city), false);
    settle();
    auto cell = controller->valueTableView->viewAt(0, make, true);
    auto rowView = controller->valueTableView->rowViewAt(make, false);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(rowView);
    const int rowCount = controller->valueTableView->numberOfRows();
    const auto jumpItems = controller->jumpPopUpButton->itemArray();

    std::vector<ledgerine::TagValueTable::ReloadType> reloads;
    auto observer = foundation::NotificationCenter::defaultCenter().addObserver(
        ledgerine::TagValueTable::didReloadNotification, controller->valueTable(), nullptr,
        [&](const foundation::Notification& note) {
            if (auto type = ledgerine::TagValueTable::reloadType(note)) reloads.push_back(*type);
        });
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
    const std::any shown = cellView->objectValue();
    auto* value = std::any_cast<ContentValue>(&shown);
    ASSERT_TRUE(value);
    const auto* text = std::get_if<ContentValue::TextItem>(&value->item);
    const auto* action = std::get_if<ContentValue::ActionItem>(&value->item);
    ASSERT_TRUE(text || action);
    EXPECT_EQ(text ? text->text : action->text, "Other Maker");
    EXPECT_TRUE(value->mode.contains(ContentValue::Mode::edited));
    EXPECT_EQ(controller->jumpPopUpButton->itemArray(), jumpItems);
    EXPECT_EQ(controller->valueTableView->selectedRowIndexes(), foundation::IndexSet(city));
    EXPECT_TRUE(controller->shouldShowCancelConfirmation());
}

TEST_F(PhotoEditingViewControllerTest, jumpingToTheNthSectionTargetsItsHeader) {
    start(sample());
    auto items = controller->jumpPopUpButton->itemArray();
    ASSERT_GE(items.size(), 3u);
    // A sender that is not a menu item in a menu does nothing.
    controller->jumpToSection(nullptr);
    controller->jumpToSection(items[2]);
    auto content = controller->valueTable()->content();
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
