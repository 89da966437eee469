/*
 * Checks the page that copies another tag's value, in its two homes: a preset wizard, which keeps
 * the copy settings, and the values sheet, where saving with apply edits the photos. Opening shows
 * the view, runs setup and waits for the tag search to settle; typing in the search field needs
 * the same wait before the rows can be used. In the wizard a clicked row is passed on at once,
 * while the two pop-ups wait for the save.
 */
#include "EditActionsTestSupport.h"

#include <VelloranForPhotos/edit_actions/PresetEditStepCopyOtherValueViewController.h>
#include <VelloranForPhotos/edit_actions/PresetSelectTagNameTableCellView.h>
#include <VelloranForPhotos/tag_panels/TagItemSearchEngine.h>

#include <appkit/PopUpButton.h>
#include <appkit/SearchField.h>
#include <appkit/TableView.h>

namespace preset_edit_step_copy_other_value_view_controller_tests {

using namespace edit_actions_test;
using velloran::PresetEditStepCopyOtherValueViewController;
using Settings = PresetEditStepCopyOtherValueViewController::Settings;
using Insertion = Settings::Insertion;

namespace {

class CopyOtherValueStepTest : public PhotoEditingTest {
protected:
    Ref<PresetEditStepCopyOtherValueViewController> openInWizard(const Ref<FakePresetWizard>& wizard) {
        auto step = make<PresetEditStepCopyOtherValueViewController>();
        show(step->view());
        // setup also accepts a sheet, so the wizard is converted to its interface type explicitly
        // to choose this form.
        step->setup(Ref<velloran::PresetEditEditionInterfaceController>(wizard));
        // The results come after setup has returned; before they settle there may be no row to
        // select or click.
        EXPECT_TRUE(settle());
        return step;
    }

    Ref<PresetEditStepCopyOtherValueViewController> openInSheet(const Ref<FakeValuesSheet>& sheet) {
        auto step = make<PresetEditStepCopyOtherValueViewController>();
        show(step->view());
        // The sheet's interface type chooses the other setup, which ties the page to the edited
        // tags and not to a preset.
        step->setup(Ref<velloran::EditorEditValuesInterfaceController>(sheet));
        EXPECT_TRUE(settle());
        return step;
    }

    static std::vector<std::string> titles(const appkit::PopUpButton& button) {
        std::vector<std::string> result;
        for (const auto& menuItem : button.itemArray())
            result.push_back(menuItem->title());
        return result;
    }

    // The rows whose mark is on.
    static std::vector<int> markedRows(appkit::TableView& table) {
        std::vector<int> rows;
        for (int row = 0; row < table.numberOfRows(); ++row) {
            auto cell = foundation::dynamicCast<velloran::PresetSelectTagNameTableCellView>(
                table.viewAt(0, row, false));
            // A row that yields no cell counts as unmarked.
            if (cell && cell->isSelected()) rows.push_back(row);
        }
        return rows;
    }
};

} // namespace

// A new entry copies the image description as stored, replacing the value; once the results come that
// row is the selected and marked one.
TEST_F(CopyOtherValueStepTest, aNewWizardPageStartsOnTheImageDescriptionAsStoredReplacing) {
    // The wizard is given a tag but no copy settings, so the values checked below are the page's
    // own defaults. The tag is a text, which is why all three insertions are offered.
    auto wizard = make<FakePresetWizard>();
    wizard->tagItem = item("EXIF:Artist");
    auto step = openInWizard(wizard);
    const auto& description = tagwright::TagItem::itemEXIFImageDescription();
    EXPECT_EQ(step->settings().tagName, description.name());
    EXPECT_EQ(step->settings().formatter, Settings::Formatter::raw);
    EXPECT_EQ(step->settings().insertion, Insertion::replace);
    EXPECT_EQ(titles(*step->formatterPopUpButton()), (std::vector<std::string>{"As stored", "As shown"}));
    EXPECT_EQ(titles(*step->insertionPopUpButton()),
              (std::vector<std::string>{"Replace the value", "Put before the value", "Put after the value"}));

    auto table = step->tableView();
    const auto& results = step->searchEngine()->tagItems();
    EXPECT_EQ(results.size(), velloran::TagItemSearchEngine::catalogue().size()) << "no text lists every tag";
    ASSERT_EQ(table->selectedRowIndexes().count(), 1u);
    // Table rows and search results share one order, so the selected row is also the index of the
    // tag in results.
    const int row = static_cast<int>(*table->selectedRowIndexes().first());
    EXPECT_EQ(*results[static_cast<std::size_t>(row)], description);
    EXPECT_EQ(markedRows(*table), std::vector<int>{row});
    EXPECT_TRUE(step->progressIndicator()->isHidden());
    // The keyboard focus starts in the table, where the chosen tag is, and not in the search
    // field.
    EXPECT_EQ(window->firstResponder(), Ref<appkit::Responder>(table));
}

// A target whose editor cannot put text before or after offers only replace, and settings that hold
// append keep it until the user picks.
TEST_F(CopyOtherValueStepTest, aTargetWithoutPrependOrAppendOffersReplaceOnly) {
    auto wizard = make<FakePresetWizard>();
    wizard->tagItem = item("EXIF:ISO");
    // The settings ask for append although the editor of this tag does not offer it.
    wizard->copySettings = Settings(item("EXIF:Artist")->name(), Insertion::append);
    auto step = openInWizard(wizard);
    EXPECT_EQ(titles(*step->insertionPopUpButton()), std::vector<std::string>{"Replace the value"});
    EXPECT_EQ(step->settings().insertion, Insertion::append);
    // An index of -1 means that no item is selected. The pop-up does not pretend to be on replace
    // while the settings still say append.
    EXPECT_EQ(step->insertionPopUpButton()->indexOfSelectedItem(), -1);

    ASSERT_TRUE(driver().choosePopUpItem(step->insertionPopUpButton(), "Replace the value"));
    EXPECT_EQ(step->settings().insertion, Insertion::replace);
}

// Picking a tag reaches the wizard at once; the form and the insertion only when the wizard saves.
TEST_F(CopyOtherValueStepTest, thePickedTagReachesTheWizardAtOnceTheChoicesOnSave) {
    auto wizard = make<FakePresetWizard>();
    wizard->tagItem = item("EXIF:Artist");
    auto step = openInWizard(wizard);
    auto searchField = step->searchField();
    // The field is still being edited, so this also shows that the search follows the typing
    // without Return.
    ASSERT_TRUE(driver().type(searchField, "Copyright", testkit::Driver::Editing::keepEditing));
    ASSERT_TRUE(settle());
    auto table = step->tableView();
    ASSERT_GT(table->numberOfRows(), 0);
    EXPECT_TRUE(table->selectedRowIndexes().isEmpty()) << "the chosen tag is not among these results";
    // Searching is not picking: the old choice is kept even though no row shows it.
    EXPECT_EQ(step->settings().tagName, tagwright::TagItem::itemEXIFImageDescription().name());

    ASSERT_TRUE(driver().clickRow(table, 0));
    // The first result depends on the search, so its name is read from the engine. It is held as a
    // copy, which stays valid if the results change.
    const auto picked = step->searchEngine()->tagItems()[0]->name();
    // The wizard started without copy settings, so their presence shows that the click alone
    // passed the tag on.
    ASSERT_TRUE(wizard->copySettings);
    EXPECT_EQ(wizard->copySettings->tagName, picked);
    EXPECT_EQ(markedRows(*table), std::vector<int>{0});

    ASSERT_TRUE(driver().choosePopUpItem(step->formatterPopUpButton(), "As shown"));
    ASSERT_TRUE(driver().choosePopUpItem(step->insertionPopUpButton(), "Put after the value"));
    EXPECT_EQ(wizard->copySettings->formatter, Settings::Formatter::raw) << "not before the wizard saves";
    EXPECT_EQ(table->selectedRowIndexes().count(), 1u) << "the same text starts no new search";
    ASSERT_TRUE(driver().doubleClickRow(table, 0)) << "a double click does nothing";
    step->saveChangesToPresetEditionCache(true);
    // The expected settings in terms of the titles: "Put after the value" is append and "As shown"
    // is the pretty form.
    Settings saved(picked, Insertion::append);
    saved.formatter = Settings::Formatter::pretty;
    EXPECT_EQ(*wizard->copySettings, saved);
    // One save in all, so neither the clicked row nor the double click counted as one.
    EXPECT_EQ(wizard->saves, 1);
}

// In the sheet, one entry per edited tag copies the artist into both tags of every photo; a photo
// without the artist keeps its values.
TEST_F(CopyOtherValueStepTest, copiesIntoEveryEditedTagOfEveryFileAndAnAbsentSourceChangesNothing) {
    // The photos cover the cases: a.jpg has the artist and one of the two targets, b.jpg the
    // artist alone, c.jpg both targets but no artist.
    const std::vector<std::string> paths{
        photo("a.jpg", {TagAssignment::set("IFD0", "Artist", "Ann"),
                        TagAssignment::set("IFD0", "ImageDescription", "Harbour")}),
        photo("b.jpg", {TagAssignment::set("IFD0", "Artist", "Bo")}),
        photo("c.jpg", {TagAssignment::set("IFD0", "ImageDescription", "Market"),
                        TagAssignment::set("XMP-dc", "Title", "Stalls")})};
    auto sheet = make<FakeValuesSheet>();
    sheet->editionCache = velloran::EditorEditionCache(
        valueSet(import(paths), {item("EXIF:ImageDescription"), item("XMP-dc:Title")}));
    auto step = openInSheet(sheet);
    EXPECT_EQ(titles(*step->insertionPopUpButton()).size(), 3u) << "the first edited tag is a text";
    ASSERT_TRUE(driver().type(step->searchField(), "Artist", testkit::Driver::Editing::keepEditing));
    ASSERT_TRUE(settle());
    const auto& results = step->searchEngine()->tagItems();
    // The search may find several tags for this word, so the exact one is looked up. The
    // comparison is between pointers and works because item and the engine give the same object
    // for a tag.
    auto artist = std::find(results.begin(), results.end(), item("EXIF:Artist"));
    ASSERT_NE(artist, results.end());
    ASSERT_TRUE(driver().clickRow(step->tableView(), static_cast<int>(artist - results.begin())));
    ASSERT_TRUE(driver().choosePopUpItem(step->insertionPopUpButton(), "Put before the value"));

    // False saves without applying. The tasks are run all the same, so that an edit queued by
    // mistake would show in the file.
    step->saveChangesToEditorEditionCache(false);
    runTasks();
    EXPECT_EQ(stored(paths[0], "EXIF:ImageDescription"), "Harbour") << "nothing without apply";

    EXPECT_TRUE(step->canSaveEditorEditionChangesAndContinue());
    step->saveChangesToEditorEditionCache(true);
    runTasks();
    // The source goes in front with no separator: "Ann" before "Harbour" gives "AnnHarbour". Where
    // the target is absent, as with the title here and the description of b.jpg, the result is the
    // artist alone.
    EXPECT_EQ(stored(paths[0], "EXIF:ImageDescription"), "AnnHarbour");
    EXPECT_EQ(stored(paths[0], "XMP-dc:Title"), "Ann");
    EXPECT_EQ(stored(paths[1], "EXIF:ImageDescription"), "Bo");
    EXPECT_EQ(stored(paths[2], "EXIF:ImageDescription"), "Market");
    EXPECT_EQ(stored(paths[2], "XMP-dc:Title"), "Stalls");
}

// A sheet whose cache holds no value set leaves the page empty and applies nothing.
TEST_F(CopyOtherValueStepTest, aSheetWithoutValuesAppliesNothing) {
    // The cache is left as the fake creates it, without a value set, and setup has to cope with
    // that.
    auto sheet = make<FakeValuesSheet>();
    auto step = openInSheet(sheet);
    // The answer is no list at all, which is different from an empty list.
    EXPECT_EQ(step->sourceTagItems(), std::nullopt);
    step->saveChangesToEditorEditionCache(true);
    // The queue is checked without running it, so a task queued for nothing would be seen.
    EXPECT_TRUE(ledgerine::TaskManager::shared().tasks().empty());
}

} // namespace preset_edit_step_copy_other_value_view_controller_tests
