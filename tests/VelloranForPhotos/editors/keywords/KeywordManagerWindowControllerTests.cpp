#include <VelloranForPhotos/editors/keywords/KeywordManagerWindowController.h>

#include "KeywordWindowTestSupport.h"

#include <ledgerine/StoreNotices.h>
#include <ledgerine/keywords/ThesaurusReader.h>
#include <ledgerine/keywords/ThesaurusWriter.h>

#include <quillet/ui/DynamicToolbar.h>

#include <veilcraft/ProgressOverlay.h>

#include <appkit/Alert.h>
#include <appkit/Button.h>
#include <appkit/MenuItem.h>
#include <appkit/SavePanel.h>
#include <appkit/TextField.h>
#include <appkit/Toolbar.h>
#include <appkit/ToolbarItem.h>

#include <foundation/AppFolders.h>
#include <foundation/NotificationCenter.h>
#include <foundation/RunLoop.h>
#include <foundation/URL.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace keyword_manager_window_controller_tests {

using namespace keywords_test;
using velloran::KeywordManagerWindowController;

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class KeywordManagerWindowTest : public KeywordWindowTest {
protected:
    // Opens the sheet the action asks for, names the keyword and ends the sheet with the response.
    // The sheet opened as a person opens it (the toolbar's Create, or the action of a keyword's
    // menu), the name typed with no Return, then OK or Cancel clicked.
    void runSheet(const char* action, const char* name, appkit::ModalResponse response) {
        if (std::string_view(action) == "createKeyword:") {
            ASSERT_TRUE(driver().clickToolbarItem(window, "Create"));
        } else {
            ASSERT_TRUE(controller->perform(foundation::Selector(action)));
        }
        auto sheet = editSheet();
        ASSERT_TRUE(sheet);
        if (name) {
            auto field = foundation::dynamicCast<appkit::TextField>(
                driver().view(sheet->window()->contentView(), "name"));
            ASSERT_TRUE(driver().type(field, name, testkit::Driver::Editing::keepEditing));
        }
        ASSERT_TRUE(driver().clickControl(
            sheet->window(), response == appkit::modalResponseOK ? "validateEdition:" : "cancelEdition:"));
        settle();
        EXPECT_EQ(controller->editItemWindowController(), nullptr);
    }
    std::string storePath() const { return keywords().storagePath(); }
    // Another window becomes key and main, as when the user clicks elsewhere; then ours again.
    void leaveWindow() {
        if (!other) {
            other = make<appkit::Window>(graphics::Rect{0, 0, 300, 200}, appkit::windowStyle::standard);
            other->setContentView(make<appkit::View>(graphics::Rect{0, 0, 300, 200}));
        }
        other->makeKeyAndOrderFront();
    }
    void comeBack() { window->makeKeyAndOrderFront(); }
    bool validates(const char* action) const {
        return controller->validateMenuItem(make<appkit::MenuItem>("x", action));
    }
    // The message of the next alert, answered with its button.
    void answerAlert(std::string& message) {
        driver().answerNext([&message](const appkit::ModalRequest& request) {
            auto alert = std::dynamic_pointer_cast<appkit::Alert>(request.source);
            ASSERT_TRUE(alert);
            message = alert->messageText();
            alert->respond(appkit::alertFirstButtonReturn);
        });
    }

    Ref<appkit::Window> other;
};

} // namespace

TEST_F(KeywordManagerWindowTest, setsUpItsWindowToolbarAndPlaceholder) {
    open();
    EXPECT_EQ(window->title(), "Keywords");
    EXPECT_EQ(window->subtitle(), "Keywords in all: 0");
    EXPECT_EQ(window->toolbar(), controller->dynamicToolbar()->toolbar());
    EXPECT_EQ(window->delegate(), controller);
    std::vector<std::string> items;
    for (auto& item : window->toolbar()->items())
        items.push_back(item->isSpace() ? "space" : item->label() + (item->isEnabled() ? "" : " (off)"));
    EXPECT_EQ(items, (std::vector<std::string>{"Create", "Delete (off)", "space", "Files"}));
    auto placeholder = driver().view(window->contentView(), "placeholder");
    EXPECT_FALSE(placeholder->isHidden()) << "no keyword yet";

    fillTree();
    settle();
    EXPECT_TRUE(placeholder->isHidden());
    EXPECT_EQ(window->subtitle(), "Keywords in all: 6");
    keywords().setSelectedItem(at({0}));
    settle();
    EXPECT_TRUE(window->toolbar()->items()[1]->isEnabled());
    EXPECT_TRUE(validates("exportKeywords:"));
    EXPECT_TRUE(validates("importKeywords:"));
    EXPECT_FALSE(validates("copy:"));
    keywords().removeItems(foundation::IndexSet{0, 1});
    settle();
    EXPECT_FALSE(placeholder->isHidden());
    EXPECT_FALSE(validates("deleteKeywords:"));
}

// A new keyword goes to the end of the top level, or below the selected keyword; a cancelled one
// nowhere. Only one sheet is open at a time.
TEST_F(KeywordManagerWindowTest, createsKeywordsWhereTheSelectionSaysThroughTheSheet) {
    fillTree();
    open();
    runSheet("createKeyword:", "Things", appkit::modalResponseOK);
    EXPECT_EQ(describe(keywords().items()), "Places(France(Paris),Spain),People(Ada),Things");
    EXPECT_TRUE(controller->itemsShouldBeSaved());

    keywords().setSelectedItem(at({0}));
    runSheet("createKeyword:", "Italy", appkit::modalResponseOK);
    EXPECT_EQ(describe(keywords().items()), "Places(France(Paris),Spain,Italy),People(Ada),Things");

    // Saved when the window is left; a cancelled keyword adds nothing and marks nothing.
    leaveWindow();
    comeBack();
    ASSERT_FALSE(controller->itemsShouldBeSaved());
    runSheet("createKeyword:", "Nothing", appkit::modalResponseCancel);
    EXPECT_EQ(describe(keywords().items()), "Places(France(Paris),Spain,Italy),People(Ada),Things");
    EXPECT_FALSE(controller->itemsShouldBeSaved());

    ASSERT_TRUE(controller->perform(foundation::Selector("createKeyword:")));
    auto first = editSheet();
    controller->performCreateKeywordItem(nullptr);
    controller->performEditKeywordItem(at({1}));
    ASSERT_TRUE(controller->perform(foundation::Selector("editKeyword:")));
    EXPECT_EQ(editSheet(), first) << "a second request while a sheet is open does nothing";
    driver().endSheet(first->window(), appkit::modalResponseCancel);
    settle();
}

TEST_F(KeywordManagerWindowTest, editsAndDeletesTheSelectedKeyword) {
    fillTree();
    open();
    keywords().setSelectedItem(at({1}));
    runSheet("editKeyword:", "Persons", appkit::modalResponseOK);
    EXPECT_EQ(at({1})->name(), "Persons");
    EXPECT_TRUE(controller->itemsShouldBeSaved());

    ASSERT_TRUE(controller->perform(foundation::Selector("deleteKeywords:")));
    settle();
    EXPECT_EQ(describe(keywords().items()), "Places(France(Paris),Spain)");
    EXPECT_EQ(keywords().selectedItem(), nullptr);
    EXPECT_FALSE(validates("editKeyword:"));
}

// Regression: a keyword deleted while the sheet of its new child was open received the child anyway,
// out of the tree, so the user's new keyword was lost.
TEST_F(KeywordManagerWindowTest, aNewKeywordWhoseParentWasDeletedMeanwhileGoesToTheTop) {
    fillTree();
    open();
    auto people = at({1});
    controller->performCreateKeywordItem(people);
    auto sheet = editSheet();
    ASSERT_TRUE(sheet);
    controller->performDeleteKeywordItem(people);
    ASSERT_TRUE(driver().type(
        foundation::dynamicCast<appkit::TextField>(driver().view(sheet->window()->contentView(), "name")),
        "Grace"));
    ASSERT_TRUE(driver().clickControl(sheet->window(), "validateEdition:"));
    settle();
    EXPECT_EQ(describe(keywords().items()), "Places(France(Paris),Spain),Grace");
    EXPECT_EQ(describe(*people), "People(Ada)") << "nothing was added to the deleted keyword";
}

// Saved once per change, whichever way the window is left; a save that fails is tried again.
TEST_F(KeywordManagerWindowTest, savesOnceOnCloseOrResignAndRetriesAFailedSave) {
    fillTree();
    open();
    controller->performDeleteKeywordItem(at({1}));
    ASSERT_TRUE(controller->itemsShouldBeSaved());
    window->close();
    EXPECT_FALSE(controller->itemsShouldBeSaved());
    EXPECT_EQ(describe(KeywordManager::decode(readFile(storePath()))), "Places(France(Paris),Spain)");

    // Nothing changed since: leaving the window again writes nothing.
    writeFile(storePath(), "untouched");
    comeBack();
    leaveWindow();
    EXPECT_EQ(readFile(storePath()), "untouched");

    // Regression: a save that failed cleared the mark, so the change was never saved. The store cannot be
    // written here (a folder stands in its place): the change stays marked until a save succeeds.
    std::filesystem::remove(storePath());
    std::filesystem::create_directories(storePath());
    comeBack();
    controller->performDeleteKeywordItem(at({0}));
    leaveWindow();
    EXPECT_TRUE(controller->itemsShouldBeSaved());
    std::filesystem::remove(storePath());
    comeBack();
    leaveWindow();
    EXPECT_FALSE(controller->itemsShouldBeSaved());
    EXPECT_EQ(describe(KeywordManager::decode(readFile(storePath()))), "");
}

TEST_F(KeywordManagerWindowTest, importAppendsTheFilesKeywordsBehindTheOverlay) {
    fillTree();
    open();
    const auto path = testFolder() / "thesaurus.txt";
    writeFile(path, "Animals\n\tCat\n\t\t=Felis\n\t#Birds\n@Ada Lovelace\n");
    std::atomic<int> offMain{0};
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        "", nullptr, nullptr, [&](const foundation::Notification& note) {
            if (note.name.rfind("KeywordItem", 0) == 0 && !foundation::RunLoop::isMainThread()) ++offMain;
        });
    controller->beginKeywordImport(foundation::URL::fileURL(path.string()));
    EXPECT_TRUE(controller->progressOverlay()->isShown());
    EXPECT_EQ(controller->progressOverlay()->title(), "Importing Keywords");
    ASSERT_TRUE(settle());
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_FALSE(controller->progressOverlay()->isShown());
    EXPECT_EQ(describe(keywords().items()),
              "Places(France(Paris),Spain),People(Ada),Animals(Cat{Felis},Birds[h]),Ada Lovelace[p]");
    EXPECT_TRUE(controller->itemsShouldBeSaved());
    EXPECT_EQ(offMain.load(), 0);
    EXPECT_EQ(rows().size(), 4u) << "the outline follows";
}

TEST_F(KeywordManagerWindowTest, aFailedImportShowsWhyAndAddsNothing) {
    fillTree();
    open();
    const auto path = testFolder() / "bad.txt";
    writeFile(path, "Animals\n\t\t\tToo deep\n");
    driver().chooseInNextPanel(path.string());
    std::string message;
    answerAlert(message);
    ASSERT_TRUE(controller->perform(foundation::Selector("importKeywords:")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(message, "The keywords could not be imported.");
    EXPECT_EQ(describe(keywords().items()), "Places(France(Paris),Spain),People(Ada)");
    EXPECT_FALSE(controller->progressOverlay()->isShown());
    EXPECT_TRUE(controller->itemsShouldBeSaved());
}

// The export writes the selected keyword with its subtree, as it was when the export began, over any
// file there; a failed export leaves the old file.
TEST_F(KeywordManagerWindowTest, exportWritesTheSelectedSubtreeAndAFailureKeepsTheOldFile) {
    fillTree();
    open();
    at({0, 0})->setSynonyms({"République française"});
    keywords().setSelectedItem(at({0}));
    const auto path = testFolder() / "Keywords.txt";
    writeFile(path, "old contents");
    std::string proposed;
    driver().answerNext([&](const appkit::ModalRequest& request) {
        auto panel = std::dynamic_pointer_cast<appkit::SavePanel>(request.source);
        ASSERT_TRUE(panel);
        proposed = panel->nameFieldStringValue();
        EXPECT_EQ(panel->allowedFileTypes(), std::vector<std::string>{"txt"});
        panel->answer(appkit::modalResponseOK, {foundation::URL::fileURL(path.string())});
    });
    ASSERT_TRUE(controller->perform(foundation::Selector("exportKeywords:")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(proposed, "Keywords");
    EXPECT_EQ(readFile(path), "Places\n\tFrance\n\t\t=République française\n\t\tParis\n\tSpain\n");
    EXPECT_FALSE(controller->progressOverlay()->isShown());

    // The file is written from a copy taken when the export began: a change made meanwhile is not in it.
    std::filesystem::remove(path);
    controller->beginKeywordExport(foundation::URL::fileURL(path.string()));
    EXPECT_TRUE(controller->progressOverlay()->isShown());
    at({0})->setName("Renamed while writing");
    at({0})->removeChildren(foundation::IndexSet{0});
    ASSERT_TRUE(settle());
    EXPECT_EQ(readFile(path), "Places\n\tFrance\n\t\t=République française\n\t\tParis\n\tSpain\n");

    // A keyword the file cannot hold fails the export before anything is written.
    at({0})->setName("bad \xFF name");
    driver().chooseInNextPanel(path.string());
    std::string message;
    answerAlert(message);
    ASSERT_TRUE(controller->perform(foundation::Selector("exportKeywords:")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(message, "The keywords could not be exported.");
    EXPECT_EQ(readFile(path), "Places\n\tFrance\n\t\t=République française\n\t\tParis\n\tSpain\n");
}

// The window runs against the store on disk: what it saved, the next run reads.
TEST_F(KeywordManagerWindowTest, theTreeMadeInTheWindowIsThereAfterARestart) {
    open();
    runSheet("createKeyword:", "Places", appkit::modalResponseOK);
    keywords().setSelectedItem(at({0}));
    runSheet("createKeyword:", "Paris", appkit::modalResponseOK);
    window->close();
    ASSERT_TRUE(std::filesystem::exists(storePath()));
    EXPECT_EQ(storePath(), foundation::AppFolders::dataFolder() + "/Keywords.json");
    keywords().load();
    EXPECT_EQ(describe(keywords().items()), "Places(Paris)");
}

// Keywords whose store could not be read were put aside: the window says so, and where, when it first
// opens, and never again.
TEST_F(KeywordManagerWindowTest, aStoreSetAsideIsToldWhenTheWindowOpens) {
    ledgerine::StoreNotices::take(ledgerine::StoreNotices::Store::keywords);
    std::filesystem::create_directories(std::filesystem::path(storePath()).parent_path());
    writeFile(storePath(), "{ not keywords");
    keywords().load();
    std::string message, informative;
    driver().answerNext([&](const appkit::ModalRequest& request) {
        auto alert = std::dynamic_pointer_cast<appkit::Alert>(request.source);
        ASSERT_TRUE(alert);
        message = alert->messageText();
        informative = alert->informativeText();
        alert->respond(appkit::alertFirstButtonReturn);
    });
    open();
    settle();
    EXPECT_EQ(message, "A list could not be read, and was put aside.");
    EXPECT_NE(informative.find(storePath() + ".bad"), std::string::npos) << informative;
    EXPECT_EQ(ledgerine::StoreNotices::take(ledgerine::StoreNotices::Store::keywords), std::nullopt);
}

} // namespace keyword_manager_window_controller_tests
