// The tag comparison window as the host's window command opens it on files the engine wrote.
#include "host/TagComparisonWindow.h"
#include "host/WindowOpeners.h"

#include <VelloranForPhotos/files/comparison/TagComparisonGroupTableCellView.h>
#include <VelloranForPhotos/files/comparison/TagComparisonValueTableCellView.h>

#include <testkit/UITest.h>

#include <ledgerine/engine/ExifToolEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/tasks/TaskManager.h>

#include <appkit/Alert.h>
#include <appkit/PopUpButton.h>
#include <appkit/SavePanel.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using ledgerine::TagAssignment;

namespace {

// Opens the tag comparison window through the host's opener registry on photos that a real
// ExifTool engine has just tagged, then reads back what the table shows and what the export
// writes. Each test builds its photos in the test folder, hands their paths to the opener, and
// lets the interface settle before looking at it. The fixture's engine is also the shared one, so
// the window reads through the same engine that wrote the tags. Tests that open a window keep it
// in the fixture, which lets teardown close it even when an assertion ends the test early.
class TagComparisonWindowTest : public testkit::UITest {
protected:
    void SetUp() override {
        testkit::UITest::SetUp();
        ledgerine::ExifToolEngine::Options options;
        options.poolSize = 2;
        engine = std::make_shared<ledgerine::ExifToolEngine>(options);
        ledgerine::setSharedEngine(engine);
    }
    void TearDown() override {
        if (opened.window) opened.window->orderOut();
        // Lets go of the window and its owner before the engine they read through is withdrawn
        // below.
        opened = {};
        // Pending tasks run while the shared engine is still set, so none of them is left to run
        // in a later test without it.
        ledgerine::TaskManager::shared().runNow();
        ledgerine::setSharedEngine(nullptr);
        testkit::UITest::TearDown();
    }

    // A copy of the bundled sample with the tags written on it.
    std::string photo(const std::string& name, const std::vector<TagAssignment>& tags) {
        const auto path = testFolder() / name;
        fs::copy_file(fs::path(VL_SOURCE_DIR) / "VelloranForPhotos/resources/Sample.jpg", path,
                      fs::copy_options::overwrite_existing);
        // With no tags the engine is not called, and the copy keeps just what the sample holds.
        if (!tags.empty()) engine->write(path, tags);
        return path.string();
    }

    // What each shown row says: a group's title, or the label and the files' values.
    std::map<std::string, std::vector<std::string>> shownRows(appkit::TableView& table) {
        // Group titles and tag rows share one map: a title is stored as "EXIF" with no values, a
        // tag as "EXIF:Artist". A label repeated within a group would replace the earlier row.
        std::map<std::string, std::vector<std::string>> rows;
        std::string group;
        for (int row = 0; row < table.numberOfRows(); ++row) {
            auto view = table.viewAt(0, row, true);
            if (auto title = foundation::dynamicCast<velloran::TagComparisonGroupTableCellView>(view)) {
                group = title->textTextField()->stringValue();
                rows[group] = {};
                continue;
            }
            std::vector<std::string> cells;
            for (int column = 0; column < static_cast<int>(table.tableColumns().size()); ++column) {
                auto cell = foundation::dynamicCast<velloran::TagComparisonValueTableCellView>(
                    table.viewAt(column, row, true));
                // A cell of an unexpected class becomes "?", so it fails the comparison of values
                // instead of being read through a null pointer.
                cells.push_back(cell ? cell->textTextField()->stringValue() : "?");
            }
            // The first column is the label and the rest are the files in column order: under
            // "EXIF", the cells "Artist", "Ana Ruiz", "Léo" become "EXIF:Artist" with the values
            // "Ana Ruiz" and "Léo". This needs at least one column.
            rows[group + ":" + cells.front()] = {cells.begin() + 1, cells.end()};
        }
        return rows;
    }

    std::shared_ptr<ledgerine::ExifToolEngine> engine;
    host::OpenedWindow opened;
};

} // namespace

TEST_F(TagComparisonWindowTest, showsTheTagsOfTwoFilesSideBySideInTheirOrder) {
    const auto* opener = host::findWindowOpener("TagComparison");
    ASSERT_TRUE(opener);
    // The order of the paths sets the order of the columns checked below. Each removal guarantees
    // that the tag is absent from that file, whatever the sample carries, so its cell must be
    // empty.
    host::WindowOpenerContext context(
        {photo("harbour.jpg", {TagAssignment::set("IFD0", "Artist", "Ana Ruiz"),
                               TagAssignment::set("XMP-dc", "Description", "Boats at dawn"),
                               TagAssignment::remove("IPTC", "City")}),
         photo("market.jpg",
               {TagAssignment::set("IFD0", "Artist", "L\u00e9o"), TagAssignment::set("IPTC", "City", "Brest"),
                TagAssignment::remove("XMP-dc", "Description")})},
        nullptr);
    opened = opener->open(context);
    settle();
    auto controller = foundation::dynamicCast<host::TagComparisonWindowController>(opened.owner);
    ASSERT_TRUE(controller);
    ASSERT_TRUE(opened.window);
    EXPECT_TRUE(opened.window->isVisible());

    const auto& table = *controller->tableView();
    std::vector<std::string> titles;
    for (const auto& column : table.tableColumns())
        titles.push_back(column->title());
    EXPECT_EQ(titles, (std::vector<std::string>{"Tags", "harbour.jpg", "market.jpg"}));
    // Stops here if the table and its source disagree on the number of rows, before the rows are
    // walked.
    ASSERT_EQ(table.numberOfRows(), static_cast<int>(controller->source()->numberOfRows()));

    const auto rows = shownRows(*controller->tableView());
    // The window's group names differ from those written: IFD0 tags are found under "EXIF", and
    // XMP-dc ones under "XMP-DC".
    for (const char* group : {"FILE", "EXIF", "IPTC", "XMP-DC"})
        EXPECT_TRUE(rows.count(group)) << group;
    using Values = std::vector<std::string>;
    // A tag one file lacks still has its row, with an empty cell for that file.
    const std::pair<const char*, Values> expected[] = {
        {"FILE:FileName", {"harbour.jpg", "market.jpg"}},
        {"EXIF:Artist", {"Ana Ruiz", "L\u00e9o"}},
        {"IPTC:City", {"", "Brest"}},
        {"XMP-DC:Description", {"Boats at dawn", ""}},
    };
    for (const auto& [label, values] : expected) {
        const auto row = rows.find(label);
        // Must be fatal, because the next line dereferences the iterator.
        ASSERT_NE(row, rows.end()) << label;
        EXPECT_EQ(row->second, values) << label;
    }
}

TEST_F(TagComparisonWindowTest, refusesASingleFile) {
    host::WindowOpenerContext context({photo("alone.jpg", {})}, nullptr);
    ASSERT_NE(host::findWindowOpener("TagComparison"), nullptr);
    // The error has to come from open itself; the opener is looked up separately above, so a
    // missing one is not mistaken for a refusal.
    EXPECT_THROW(host::findWindowOpener("TagComparison")->open(context), host::WindowOpenerError);
}

TEST_F(TagComparisonWindowTest, exportsTheComparisonToTheFileChosenInTheSavePanel) {
    // Each format from the export pull-down, through a save panel on the window; a folder that cannot be
    // written is told in an alert instead.
    host::WindowOpenerContext context(
        {photo("harbour.jpg", {TagAssignment::set("IFD0", "Artist", "Ana Ruiz")}),
         photo("market.jpg", {TagAssignment::set("IFD0", "Artist", "Leo")})},
        nullptr);
    ASSERT_NE(host::findWindowOpener("TagComparison"), nullptr);
    opened = host::findWindowOpener("TagComparison")->open(context);
    settle();
    auto controller = foundation::dynamicCast<host::TagComparisonWindowController>(opened.owner);
    ASSERT_TRUE(controller);
    struct Case {
        const char* item;
        const char* file;
        // The opening characters tell the formats apart only in part: text and CSV both begin with
        // the "Tags" column title, and RTF with its own signature.
        const char* starts;
    };
    const Case cases[] = {
        {"Text…", "comparison.txt", "Tags"},
        {"Rich Text…", "comparison.rtf", "{\\rtf1"},
        {"CSV…", "comparison.csv", "Tags"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const auto path = testFolder() / c.file;
        // The answer is queued before the menu item is chosen, because choosing it is what brings
        // up the panel. The lambda holds c and path by reference, so it has to run within this
        // turn of the loop.
        driver().answerNext([&](const appkit::ModalRequest& request) {
            auto panel = std::dynamic_pointer_cast<appkit::SavePanel>(request.source);
            ASSERT_TRUE(panel);
            EXPECT_EQ(request.kind, appkit::ModalRequest::Kind::sheet);
            EXPECT_EQ(panel->sheetParent(), opened.window);
            // extension() keeps its dot, so "comparison.txt" gives ".txt", and substr(1) leaves
            // the "txt" that the panel is expected to allow.
            EXPECT_EQ(panel->allowedFileTypes(),
                      std::vector<std::string>{fs::path(c.file).extension().string().substr(1)});
            EXPECT_TRUE(panel->answer(appkit::modalResponseOK, {foundation::URL::fileURL(path.string())}));
        });
        ASSERT_TRUE(driver().choosePopUpItem(controller->exportButton(), c.item));
        settle();
        // Read only after settling, when the export has had its chance to finish. A file that was
        // never written reads as empty text and fails the checks below.
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // rfind with position 0 can match only at the very start, so this is a test for a prefix.
        EXPECT_EQ(text.rfind(c.starts, 0), 0u) << text.substr(0, 80);
        EXPECT_NE(text.find("Ana Ruiz"), std::string::npos);
        EXPECT_NE(text.find("Leo"), std::string::npos);
    }

    // Two answers are queued in the order they will be needed: the path for the save panel, then
    // the reply to the alert. The "missing" folder is never created, which is what makes the write
    // fail.
    driver().chooseInNextPanel((testFolder() / "missing" / "comparison.txt").string());
    driver().answerNext([](const appkit::ModalRequest& request) {
        auto alert = std::dynamic_pointer_cast<appkit::Alert>(request.source);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->messageText(), "The comparison could not be exported.");
        alert->respond(appkit::alertFirstButtonReturn);
    });
    ASSERT_TRUE(driver().choosePopUpItem(controller->exportButton(), "Text…"));
    settle();
    // A failed export must not create the folder on its own to make room for the file.
    EXPECT_FALSE(fs::exists(testFolder() / "missing"));
}
