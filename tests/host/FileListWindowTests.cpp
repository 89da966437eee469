// The host's file list as a person uses it: the grid's selection is the list's, Space opens Quick Look on
// it and Escape closes it, and a preset chosen from the pull-down edits the selected files, read back
// from the files.
#include "host/FileListWindow.h"

#include <VelloranForPhotos/SystemRegistration.h>
#include <VelloranForPhotos/files/FileCollectionView.h>
#include <VelloranForPhotos/files/MetadataFileList.h>
#include <VelloranForPhotos/files/QuickLookWindowController.h>

#include <testkit/UITest.h>

#include <ledgerine/engine/ExifToolEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/EditionManager.h>
#include <ledgerine/model/TagStorage.h>
#include <ledgerine/presets/PresetGroup.h>
#include <ledgerine/presets/PresetItem.h>
#include <ledgerine/presets/PresetManager.h>
#include <ledgerine/tasks/ImportTagEditorsTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <appkit/CollectionView.h>
#include <appkit/Event.h>
#include <appkit/Menu.h>
#include <appkit/PopUpButton.h>
#include <appkit/Window.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using foundation::make;
using foundation::Ref;

namespace {

// Shows the file list over real copies of the sample, with a real engine, so an edit can be read
// back from disk. Presets, the write switch and the engine are shared by the whole process, so
// TearDown puts each of them back for the next test.
class FileListWindowTest : public testkit::UITest {
protected:
    void SetUp() override {
        testkit::UITest::SetUp();
        velloran::registerSystemClasses();
        // The preset test needs its edits to reach the files; TearDown disables writing again.
        ledgerine::EditionManager::shared().setWritesDisabled(false);
        ledgerine::ExifToolEngine::Options options;
        options.poolSize = 2;
        engine = std::make_shared<ledgerine::ExifToolEngine>(options);
        ledgerine::setSharedEngine(engine);
        ledgerine::PresetManager::shared()->load();
    }
    void TearDown() override {
        // The list is still null if a test stopped before showing it. It is closed and released
        // before the remaining tasks run and the engine is taken away.
        if (list) list->window()->performClose();
        list = nullptr;
        settle();
        ledgerine::TaskManager::shared().runNow();
        auto& presets = *ledgerine::PresetManager::shared();
        // Groups a test inserted would otherwise remain in the shared manager, and the test of the
        // disabled pull-down counts on starting with none.
        if (!presets.groups().empty())
            presets.removeGroups(foundation::IndexSet(foundation::Range{0, presets.groups().size()}));
        ledgerine::EditionManager::shared().setWritesDisabled(true);
        ledgerine::setSharedEngine(nullptr);
        testkit::UITest::TearDown();
    }

    // The file list over copies of the sample, shown.
    void showList(const std::vector<std::string>& names) {
        std::vector<ledgerine::TagStorageSource> sources;
        for (const auto& name : names) {
            // Paths are kept in the order of the names, so paths[1] is the file shown as item 1 of
            // the grid when the test shows one list.
            paths.push_back(testFolder() / name);
            fs::copy_file(fs::path(VL_SOURCE_DIR) / "VelloranForPhotos/resources/Sample.jpg", paths.back(),
                          fs::copy_options::overwrite_existing);
            sources.emplace_back(paths.back());
        }
        auto import =
            make<ledgerine::ImportTagEditorsTask>(ledgerine::ImportTagEditorsTask::Settings(sources));
        ledgerine::TaskManager::shared().add(import);
        // The import is queued and then run to its end here, so its result can be read on the next
        // line and handed to the window.
        ledgerine::TaskManager::shared().runNow();
        ASSERT_EQ(import->result().size(), names.size());
        list = make<host::FileListWindowController>(import->result());
        list->showWindow();
        settle();
    }

    std::string artistOf(const fs::path& path) {
        // Reads the file anew through the engine instead of asking the list's editors, so an edit
        // that stayed in memory would not be seen. A file without the tag gives an empty string.
        const auto stored = ledgerine::TagStorage::fromMetadata(engine->read(path));
        return stored.currentValue(tagwright::TagName("EXIF", "Artist")).value_or("");
    }

    std::shared_ptr<ledgerine::ExifToolEngine> engine;
    std::vector<fs::path> paths;
    Ref<host::FileListWindowController> list;
};

} // namespace

TEST_F(FileListWindowTest, spaceOpensQuickLookOnTheSelectedFileAndEscapeClosesIt) {
    showList({"a.jpg", "b.jpg"});
    auto grid = list->collectionView();
    // Item 1 of section 0 is the second file; choosing it rather than the first shows that the
    // grid's selection really reaches the list.
    ASSERT_TRUE(driver().clickItem(grid, {0, 1}));
    EXPECT_EQ(list->fileList()->selection(), foundation::IndexSet{1});
    ASSERT_TRUE(driver().pressKey(list->window(), appkit::keycode::space, " "));
    settle();
    ASSERT_TRUE(list->quickLook());
    EXPECT_TRUE(list->quickLook()->isQuickLookEnabled());
    EXPECT_EQ(list->quickLook()->loadedFile(), list->fileList()->files().at(1));
    // Escape goes to Quick Look's own window, while Space above went to the list's.
    ASSERT_TRUE(driver().pressEscape(list->quickLook()->window()));
    settle();
    EXPECT_FALSE(list->quickLook()->isQuickLookEnabled());
}

TEST_F(FileListWindowTest, aPresetFromThePullDownEditsTheSelectedFilesOnly) {
    using ledgerine::PresetEdition;
    // The preset has a single entry, which sets a fixed artist, so one tag is enough to tell
    // edited files from the others.
    auto preset = make<ledgerine::PresetItem>(
        "Credit", "",
        std::vector<ledgerine::PresetItem::Entry>{
            {tagwright::TagName("EXIF", "Artist"),
             PresetEdition::customValue(PresetEdition::UseCustomValueSettings("Ada Lovelace"))}});
    ASSERT_TRUE(ledgerine::PresetManager::shared()->insertGroups(
        {make<ledgerine::PresetGroup>("People", "", std::vector{preset})}, 0));
    showList({"a.jpg", "b.jpg", "c.jpg"});
    // The sample may carry an artist of its own, so the value is read before the edit and compared
    // afterwards, rather than expected to be empty.
    const auto untouched = artistOf(paths[1]);

    ASSERT_TRUE(driver().clickItem(list->collectionView(), {0, 0}));
    // The command key adds to the selection instead of replacing it. Items 0 and 2 leave a gap at
    // 1, so an edit of the whole range between them would show up in b.jpg.
    ASSERT_TRUE(driver().clickItem(list->collectionView(), {0, 2}, appkit::modifier::command));
    EXPECT_EQ(list->fileList()->selection(), (foundation::IndexSet{0, 2}));
    // Each preset group is a submenu under the group's name, and its presets are the items inside.
    auto people = list->presetsButton()->menu()->itemWithTitle("People");
    ASSERT_TRUE(people && people->submenu());
    ASSERT_TRUE(driver().chooseMenuItem(people->submenu(), "Credit"));
    // Has to be checked before the tasks are run; choosing the item only queues the edit, and
    // runNow() below carries it out.
    ASSERT_FALSE(ledgerine::TaskManager::shared().tasks().empty())
        << "the edit goes through the task manager";
    ledgerine::TaskManager::shared().runNow();
    settle();
    EXPECT_EQ(artistOf(paths[0]), "Ada Lovelace");
    EXPECT_EQ(artistOf(paths[2]), "Ada Lovelace");
    EXPECT_EQ(artistOf(paths[1]), untouched);
}

// Follows the button through three states in one window: no preset, one preset, none again. The
// list is not reopened between them, so the button has to follow the changes of the shared
// manager.
TEST_F(FileListWindowTest, thePresetPullDownIsDisabledWhileThereIsNoPresetToApply) {
    // With no preset, a click on the pull-down opens nothing, the button saying so; the first preset made
    // enables it, and it lists that preset.
    showList({"a.jpg"});
    auto button = list->presetsButton();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->displayedTitle(), "Apply Preset");
    // The click is sent straight to the button, so it is the disabled button itself that must keep
    // the menu closed.
    button->performClick(nullptr);
    EXPECT_FALSE(button->menu()->isOpen());

    // A preset without entries is enough here, since it is only listed and not applied.
    auto preset = make<ledgerine::PresetItem>("Credit", "", std::vector<ledgerine::PresetItem::Entry>{});
    ASSERT_TRUE(ledgerine::PresetManager::shared()->insertGroups(
        {make<ledgerine::PresetGroup>("People", "", std::vector{preset})}, 0));
    // The button is looked at only after settling, which gives the window the chance to take in
    // the change.
    settle();
    EXPECT_TRUE(button->isEnabled());
    auto people = button->menu()->itemWithTitle("People");
    ASSERT_TRUE(people && people->submenu());
    EXPECT_NE(people->submenu()->itemWithTitle("Credit"), nullptr);

    // Removes the one group inserted above, which takes its preset with it, so TearDown finds no
    // groups left to remove.
    ledgerine::PresetManager::shared()->removeGroups(foundation::IndexSet(foundation::Range{0, 1}));
    settle();
    EXPECT_FALSE(button->isEnabled()) << "the last preset removed";
}
