// The sheets the host opens by name, as they end: a sheet that hands its host a result tells it (OK: the
// result in its JSON coding; anything else: null), its plain parent closes with it, closing the parent
// ends it as Cancel, the file sheets show their choice in the host's file list, and the Photos picker
// hands back its sources.
#include "host/FileListWindow.h"
#include "host/WindowOpeners.h"

#include <VelloranForPhotos/SystemRegistration.h>
#include <VelloranForPhotos/files/FileSortOptionsWindowController.h>
#include <VelloranForPhotos/files/MetadataFileList.h>
#include <VelloranForPhotos/kit/MetadataFile.h>
#include <VelloranForPhotos/tag_panels/TagNamePickerWindowController.h>

#include <testkit/UITest.h>

#include <ledgerine/engine/ExifToolEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/tasks/TaskManager.h>

#include <tagwright/TagItem.h>

#include <photos/PhotoLibrary.h>

#include <appkit/CollectionView.h>
#include <appkit/PopUpButton.h>
#include <appkit/SearchField.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using host::SheetEnding;

namespace {

// Every sheet a test opens goes through open(), which keeps the window in openedWindows and lets
// each ending be appended to endings. Tests act through driver(), settle, then check how many
// endings have come and what they hold. gtest builds a new fixture for each TEST_F, so the counts
// start at zero in every test.
class WindowOpenersTest : public testkit::UITest {
protected:
    void SetUp() override {
        testkit::UITest::SetUp();
        velloran::registerSystemClasses();
        ledgerine::ExifToolEngine::Options options;
        options.poolSize = 2;
        engine = std::make_shared<ledgerine::ExifToolEngine>(options);
        ledgerine::setSharedEngine(engine);
    }
    void TearDown() override {
        // Closes whatever a test left open, for instance after a failed ASSERT. A sheet still
        // showing is ended through its parent. Visibility is then asked again, so a parent that is
        // still up, such as a file list whose sheet was applied, is closed too, and one that has
        // gone is not closed twice. Endings told here still reach a live fixture, as its members
        // outlast TearDown.
        for (auto& opened : openedWindows) {
            if (opened.window && opened.window->isVisible() && opened.parent) opened.parent->performClose();
            if (opened.parent && opened.parent->isVisible()) opened.parent->performClose();
        }
        openedWindows.clear();
        settle();
        // Run while the shared engine is still set, so that work started here can find it; the
        // next line takes the engine away.
        ledgerine::TaskManager::shared().runNow();
        ledgerine::setSharedEngine(nullptr);
        testkit::UITest::TearDown();
    }

    // Copies the one sample image under the given name, so the files of a test differ in name but
    // not in content, and a sort or filter on names has a known outcome. Returns the full path.
    std::string photo(const std::string& name) {
        const auto path = testFolder() / name;
        fs::copy_file(fs::path(VL_SOURCE_DIR) / "VelloranForPhotos/resources/Sample.jpg", path,
                      fs::copy_options::overwrite_existing);
        return path.string();
    }

    // Opens the window by its interface's name on the files, as the command does.
    host::OpenedWindow open(const std::string& name, std::vector<std::string> files = {}) {
        const auto* opener = host::findWindowOpener(name);
        // An ASSERT cannot be used in a function that returns a value, so an unknown name is
        // recorded as a failure and an empty OpenedWindow is returned.
        EXPECT_TRUE(opener) << name;
        if (!opener) return {};
        // The opener takes the context by reference, so it is kept in the fixture to outlive this
        // call. The next open() replaces it, yet endings of successive sheets gather in the same
        // vector, in the order they are told.
        context = std::make_unique<host::WindowOpenerContext>(
            std::move(files), nullptr, [this](const SheetEnding& ending) { endings.push_back(ending); });
        auto opened = opener->open(*context);
        openedWindows.push_back(opened);
        settle();
        return opened;
    }

    std::shared_ptr<ledgerine::ExifToolEngine> engine;
    std::unique_ptr<host::WindowOpenerContext> context;
    std::vector<host::OpenedWindow> openedWindows;
    std::vector<SheetEnding> endings;
};

// Keeps the list's own order, which the sort checks depend on.
std::vector<std::string> shownNames(const velloran::MetadataFileList& list) {
    std::vector<std::string> names;
    for (const auto& file : list.files())
        names.push_back(file->filename());
    return names;
}

} // namespace

TEST_F(WindowOpenersTest, aPickerHandsBackItsChoiceAfterOKAndNothingAfterCancel) {
    auto opened = open(velloran::TagNamePickerWindowController::defaultNibName);
    auto picker = foundation::dynamicCast<velloran::TagNamePickerWindowController>(opened.owner);
    ASSERT_TRUE(picker);
    ASSERT_TRUE(opened.parent && opened.parent->attachedSheet() == opened.window);
    auto search =
        foundation::dynamicCast<appkit::SearchField>(driver().view(opened.window->contentView(), "search"));
    auto table =
        foundation::dynamicCast<appkit::TableView>(driver().view(opened.window->contentView(), "list"));
    ASSERT_TRUE(search && table);
    // Typing the full display name narrows the list, so that row 0 is the wanted tag. The picker
    // is searched by "Camera Model Name" but answers with the raw name, "EXIF:Model".
    ASSERT_TRUE(driver().type(search, "Camera Model Name"));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(driver().clickRow(table, 0));
    const auto* picked = picker->selectedTagItem();
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->name().rawValue(), "EXIF:Model");
    EXPECT_TRUE(endings.empty()) << "nothing is told before the sheet ends";
    ASSERT_TRUE(driver().clickControl(opened.window, "applySheet:"));
    settle();
    ASSERT_EQ(endings.size(), 1u);
    // Compared as text, so the order of the keys and the spacing count as well as the values.
    // Response 1 stands for OK; the cancelled sheet below gives 0.
    EXPECT_EQ(endings[0].jsonLine(),
              R"({"interface":"TagNamePickerWindow","response":1,"result":"EXIF:Model"})");
    EXPECT_FALSE(opened.window->isVisible());
    EXPECT_FALSE(opened.parent->isVisible()) << "the parent made for the sheet closes with it";

    // Cancelled, the host reads nothing: the result is null whatever the sheet holds.
    auto again = open(velloran::TagNamePickerWindowController::defaultNibName);
    auto table2 =
        foundation::dynamicCast<appkit::TableView>(driver().view(again.window->contentView(), "list"));
    ASSERT_TRUE(table2);
    // Nothing is typed this time, so the test waits for the rows to arrive before it clicks the
    // first one.
    ASSERT_TRUE(driver().pumpUntil([&] { return table2->numberOfRows() > 0; }));
    // A row is selected before cancelling, so the null result shows that Cancel drops a choice,
    // not merely that none was made.
    ASSERT_TRUE(driver().clickRow(table2, 0));
    ASSERT_TRUE(driver().clickControl(again.window, "cancelSheet:"));
    settle();
    ASSERT_EQ(endings.size(), 2u);
    EXPECT_EQ(endings[1].response, 0);
    EXPECT_TRUE(endings[1].result.is_null());
    EXPECT_FALSE(again.parent->isVisible());
}

TEST_F(WindowOpenersTest, closingTheParentEndsItsSheetsAsCancelInnermostFirst) {
    // The sync pairs sheet, with the picker it opens for a source tag on top of it.
    auto opened = open("TagValueSyncWindow");
    ASSERT_TRUE(opened.parent);
    ASSERT_TRUE(driver().clickControl(opened.window, "searchTagSource:"));
    settle();
    // The sheets form a chain: the parent holds the sync sheet, which in turn holds the picker.
    // One close on the parent has to take down all three windows.
    auto picker = opened.window->attachedSheet();
    ASSERT_TRUE(picker) << "no picker over the sync pairs sheet";
    opened.parent->performClose();
    settle();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_FALSE(opened.window->isVisible());
    EXPECT_FALSE(opened.parent->isVisible());
    // One ending for two sheets: the picker was opened by the sync sheet, not through an opener,
    // so the host hears only of the sync sheet.
    ASSERT_EQ(endings.size(), 1u);
    EXPECT_EQ(endings[0].interface, "TagValueSyncWindow");
    EXPECT_EQ(endings[0].response, 0);
    EXPECT_TRUE(endings[0].result.is_null());
}

TEST_F(WindowOpenersTest, theFileSheetsShowWhatTheyChoseInTheHostsFileList) {
    // The order b, c, a is neither ascending nor descending, so an unsorted list, an ascending one
    // (a, b, c) and the expected c, b, a can all be told apart.
    const std::vector<std::string> files = {photo("b.jpg"), photo("c.jpg"), photo("a.jpg")};

    // The sort, reversed: the list shows the files by name, last first; the sort goes out as JSON.
    auto sorted = open("FileSortOptionsWindow", files);
    auto sortList = foundation::dynamicCast<host::FileListWindowController>(sorted.parentOwner);
    ASSERT_TRUE(sortList);
    EXPECT_EQ(shownNames(*sortList->fileList()), (std::vector<std::string>{"b.jpg", "c.jpg", "a.jpg"}));
    auto order =
        foundation::dynamicCast<appkit::PopUpButton>(driver().view(sorted.window->contentView(), "order"));
    ASSERT_TRUE(order);
    ASSERT_TRUE(driver().choosePopUpItem(order, "Descending"));
    ASSERT_TRUE(driver().clickControl(sorted.window, "applySheet:"));
    settle();
    EXPECT_EQ(shownNames(*sortList->fileList()), (std::vector<std::string>{"c.jpg", "b.jpg", "a.jpg"}));
    EXPECT_TRUE(sorted.parent->isVisible()) << "the file list stays to show the result";
    ASSERT_EQ(endings.size(), 1u);
    // Compared as parsed JSON, so key order does not matter here. The chosen order is coded as an
    // object keyed by its case, with an empty object since the case carries no value.
    EXPECT_EQ(endings[0].result,
              nlohmann::json::parse(R"({"tagName":")" +
                                    tagwright::TagItem::itemFileFileName().name().rawValue() +
                                    R"(","order":{"descending":{}}})"));

    // The filter: the list shows the matching files only.
    auto filtered = open("FileFilterOptionsWindow", files);
    auto filterList = foundation::dynamicCast<host::FileListWindowController>(filtered.parentOwner);
    ASSERT_TRUE(filterList);
    auto name =
        foundation::dynamicCast<appkit::TextField>(driver().view(filtered.window->contentView(), "filename"));
    ASSERT_TRUE(name);
    // Only "c.jpg" contains a "c"; a letter of the shared ".jpg" ending would match all three
    // files.
    ASSERT_TRUE(driver().type(name, "c"));
    ASSERT_TRUE(driver().clickControl(filtered.window, "validateSheet:"));
    settle();
    EXPECT_EQ(shownNames(*filterList->fileList()), std::vector<std::string>{"c.jpg"});
    ASSERT_EQ(endings.size(), 2u);
    EXPECT_EQ(endings[1].interface, "FileFilterOptionsWindow");
    EXPECT_EQ(endings[1].result["filenameConstraint"], nlohmann::json::parse(R"({"contains":{"_0":"c"}})"));
}

TEST_F(WindowOpenersTest, thePhotosPickerHandsBackTheChosenPhotosAsSources) {
    const auto library = testFolder() / "library";
    fs::create_directories(library);
    fs::copy_file(fs::path(VL_SOURCE_DIR) / "VelloranForPhotos/resources/Sample.jpg", library / "sea.jpg");
    // Set before the window opens, so the picker shows this folder with its single photo.
    photos::PhotoLibrary::useFolder(library.string(), photos::PhotoLibrary::Watching::off);
    auto opened = open("OpenPhotosWindow");
    auto grid = testkit::ViewQuery::firstOf<appkit::CollectionView>(opened.window->contentView());
    ASSERT_TRUE(grid);
    ASSERT_TRUE(driver().pumpUntil([&] { return grid->numberOfItemsInSection(0) == 1; }));
    ASSERT_TRUE(driver().clickItem(grid, {0, 0}));
    ASSERT_TRUE(driver().clickControl(opened.window, "choose:"));
    // The ending may come some time after the click, so the test waits for it. The settle that
    // follows gives a second, unwanted ending time to show up in the count.
    ASSERT_TRUE(driver().pumpUntil([&] { return !endings.empty(); }));
    settle();
    // The library folder is set for the whole process, so it is pointed away from this photo
    // before the ASSERTs below, which would leave the test early on failure.
    photos::PhotoLibrary::useFolder((testFolder() / "none").string(), photos::PhotoLibrary::Watching::off);
    ASSERT_EQ(endings.size(), 1u);
    EXPECT_EQ(endings[0].interface, "OpenPhotosWindow");
    EXPECT_EQ(endings[0].response, 1);
    const auto& sources = endings[0].result;
    // The result is an array even for one photo.
    ASSERT_TRUE(sources.is_array() && sources.size() == 1) << sources;
    EXPECT_EQ(sources[0]["url"], (library / "sea.jpg").string());
    EXPECT_TRUE(sources[0]["asset"].is_string() && !sources[0]["asset"].get<std::string>().empty())
        << sources;
    // The key must be absent: a password coded as null would fail this check too.
    EXPECT_FALSE(sources[0].contains("password"));
}
