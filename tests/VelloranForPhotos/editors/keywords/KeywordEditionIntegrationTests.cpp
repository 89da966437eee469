// The keyword list editor on a real photo: its keywords read by the engine, edited as a user does, written
// back through an edition task and read again from the file.
#include <VelloranForPhotos/editors/keywords/KeywordEditionViewController.h>

#include "../EditorTestSupport.h"

#include <VelloranForPhotos/editors/EditorClasses.h>

#include <ledgerine/engine/ExifToolEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/keywords/KeywordManager.h>
#include <ledgerine/model/EditionManager.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/tasks/EditionTask.h>
#include <ledgerine/tasks/ImportTagEditorsTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <appkit/Button.h>
#include <appkit/OutlineView.h>
#include <appkit/TokenField.h>

#include <filesystem>
#include <string>
#include <vector>

namespace keyword_edition_integration_tests {

using namespace editors_test;
namespace fs = std::filesystem;

namespace {

// Runs the import at once instead of waiting for the queue, so the result is complete on return.
// An error fails the test without stopping it, and the callers check the number of editors
// themselves.
std::vector<Ref<ledgerine::TagEditor>> importPhoto(const fs::path& path) {
    auto task = make<ledgerine::ImportTagEditorsTask>(
        ledgerine::ImportTagEditorsTask::Settings({ledgerine::TagStorageSource(path)}));
    ledgerine::TaskManager::shared().add(task);
    ledgerine::TaskManager::shared().runNow();
    EXPECT_TRUE(task->errors().empty()) << testing::PrintToString(task->errors());
    return task->result();
}

// Works on state shared by the whole process: the engine, the write setting and the keyword store.
// These outlive the fixture, so TearDown() drops the engine, restores the setting and empties the
// store.
class KeywordEditionIntegrationTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ledgerine::setSharedEngine(std::make_shared<ledgerine::ExifToolEngine>());
        // The earlier setting is remembered so that TearDown() can put it back. Writes have to be
        // enabled here for the edit to reach the file.
        m_writesWereDisabled = ledgerine::EditionManager::shared().writesDisabled();
        ledgerine::EditionManager::shared().setWritesDisabled(false);
        ledgerine::KeywordManager::shared()->load();
    }
    void TearDown() override {
        auto& keywords = *ledgerine::KeywordManager::shared();
        if (!keywords.items().empty())
            keywords.removeItems(foundation::IndexSet(foundation::Range{0, keywords.items().size()}));
        // Tasks still waiting are run while the engine is in place and writes are enabled; the
        // lines below take both away.
        ledgerine::TaskManager::shared().runNow();
        settle(30);
        ledgerine::setSharedEngine(nullptr);
        ledgerine::EditionManager::shared().setWritesDisabled(m_writesWereDisabled);
        EditorTest::TearDown();
    }

private:
    bool m_writesWereDisabled{false};
};

} // namespace

TEST_F(KeywordEditionIntegrationTest, editsThePhotosKeywordsAndTheFileHoldsThemOneByOne) {
    // The edit goes to a copy in the test folder, and the last check reads the bundled photo again
    // to show that it kept its three keywords.
    const fs::path photo = testFolder() / "photo.jpg";
    fs::copy_file(fs::path(VL_SOURCE_DIR) / "VelloranForPhotos/resources/Sample.jpg", photo);
    // A name with a comma of its own, which a list joined by commas would split in two unless that
    // comma is escaped.
    ASSERT_TRUE(ledgerine::KeywordManager::shared()->insertItems(
        {make<ledgerine::KeywordItem>("Smith, John", false, true, std::vector<std::string>(),
                                      std::vector<Ref<ledgerine::KeywordItem>>())},
        0));

    const auto editors = importPhoto(photo);
    ASSERT_EQ(editors.size(), 1u);
    const auto& item = catalogueItem("IPTC:Keywords");
    ledgerine::ValueSet set({editors[0]}, {&item});
    ASSERT_TRUE(set.isEditable);

    auto editor =
        open<velloran::KeywordEditionViewController>(velloran::EditorClasses::KeywordEditionViewController());
    editor->setTagValueSet(&set);
    EXPECT_EQ(editor->valueTokenField()->stringValue(), "harbour,boat,dusk");
    // Drops "boat" and adds "night" with a space before it. The space is gone from the saved
    // keyword.
    ASSERT_TRUE(driver().type(editor->valueTokenField(), "harbour,dusk, night"));
    // Row 0 is the keyword inserted above, and adding it puts it behind the typed tokens.
    ASSERT_TRUE(driver().clickRow(editor->keywordsOutlineView(), 0));
    ASSERT_TRUE(driver().click(editor->keywordsAddButton()));
    const auto value = editor->getEditedStringValue();
    ASSERT_EQ(value, "harbour, dusk, night, Smith\\, John");

    const auto name = item.name();
    const auto& file = editors[0];
    // The lambda holds copies of the editor reference, the name and the value, as it runs later,
    // from runNow().
    ledgerine::TaskManager::shared().add(
        make<ledgerine::EditionTask>("Keywords", [file, name, value] { file->setValue(name, value); }));
    ledgerine::TaskManager::shared().runNow();
    ASSERT_TRUE(settle(30));

    // Asks the engine for the raw entries, past the tag editors: the backslash belongs to the
    // joined text only and must not be stored in the file.
    const auto read = ledgerine::sharedEngine()->read(photo);
    const auto* stored = read.find("IPTC", "Keywords");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->raw.items, (std::vector<std::string>{"harbour", "dusk", "night", "Smith, John"}))
        << "one entry per keyword in the file, the comma inside its own";
    // A new import gives an editor filled from the file; the one used for the edit could merely
    // repeat the value it was given.
    const auto reread = importPhoto(photo);
    ASSERT_EQ(reread.size(), 1u);
    EXPECT_EQ(reread[0]->currentValue(name), "harbour, dusk, night, Smith\\, John");
    EXPECT_EQ(ledgerine::sharedEngine()
                  ->read(fs::path(VL_SOURCE_DIR) / "VelloranForPhotos/resources/Sample.jpg")
                  .find("IPTC", "Keywords")
                  ->raw.items,
              (std::vector<std::string>{"harbour", "boat", "dusk"}))
        << "the bundled sample is left as it was";
}

} // namespace keyword_edition_integration_tests
