/*
 * Drives the wizard for one preset entry as a sheet of the manager window, from the tag list
 * through the action list to the page of the chosen action. A test loads a preset, opens the
 * wizard on a new or an existing entry, and then works its lists and buttons through the test
 * driver. Choices gather in the wizard's cache, and the preset's entries are expected to change
 * only when the last page is continued or the entry is deleted. The wizard swaps its pages as it
 * moves, so the helpers ask for the current page on each call and let the window settle after a
 * change.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetEditEditionWindowController.h>

#include "PresetWindowTestSupport.h"

#include <VelloranForPhotos/edit_actions/EditActionsRegistration.h>
#include <VelloranForPhotos/edit_actions/PresetEditStepEditCurrentValueViewController.h>
#include <VelloranForPhotos/edit_actions/PresetEditStepSearchAndReplaceViewController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditStepSelectActionViewController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditStepSelectTagsViewController.h>
#include <VelloranForPhotos/editors/GenericEditionViewController.h>
#include <VelloranForPhotos/tag_panels/TagItemSearchEngine.h>
#include <VelloranForPhotos/tag_panels/TagPanelsRegistration.h>

#include <tagwright/TagItem.h>

#include <appkit/Button.h>
#include <appkit/SearchField.h>
#include <appkit/TableView.h>

namespace preset_edit_edition_window_controller_tests {

using namespace presets_test;
using velloran::FlatPresetEdition;
using velloran::PresetEditEditionWindowController;
using velloran::PresetEditionStep;
using Action = PresetEdition::UseCustomActionSettings::Action;

namespace {

class PresetWizardTest : public PresetWindowTest {
protected:
    void SetUp() override {
        PresetWindowTest::SetUp();
        velloran::registerTagPanelClasses();
        velloran::registerEditActionsClasses();
    }
    // The wizard on the first selected preset, as the manager window opens it.
    void openWizard(std::vector<PresetItem::Entry> entries, std::optional<long long> row) {
        // The group goes in at index 0 with a single preset, which is why the tests find it again
        // as presetAt(0, 0).
        ASSERT_TRUE(presets().insertGroups({group("G", {preset("P", std::move(entries))})}, 0));
        open();
        select({presetAt(0, 0)});
        editEntry(row);
    }
    // A row number opens that entry and nullopt starts a new one. The other helpers work through
    // the wizard member, which keeps holding the earlier controller after a sheet has ended, so
    // reopening has to go through here to refresh it.
    void editEntry(std::optional<long long> row) {
        controller->editPresetEntry(row);
        settle();
        wizard =
            foundation::dynamicCast<PresetEditEditionWindowController>(controller->editWindowController());
        ASSERT_TRUE(wizard);
    }
    // Gives nullopt both when there is no page and when the page reports no step, so a test that
    // expects a step fails instead of dereferencing null.
    std::optional<PresetEditionStep> step() const {
        const auto& page = wizard->currentViewController();
        return page ? page->currentPresetEditionStep() : std::nullopt;
    }
    // The buttons shown, in the sheet's order, and the continue button's title.
    std::string buttons() const {
        // The title is added even when the continue button is hidden. So "cancel [Continue]" means
        // that cancel alone is visible, while "cancel continue [Continue]" shows both.
        std::string shown;
        for (const auto& [button, name] : {std::pair{wizard->deleteButton(), "delete"},
                                           {wizard->cancelButton(), "cancel"},
                                           {wizard->goBackButton(), "back"},
                                           {wizard->continueButton(), "continue"}})
            if (!button->isHidden()) shown += std::string(shown.empty() ? "" : " ") + name;
        return shown + " [" + wizard->continueButton()->title() + "]";
    }
    // Searches the tag list for the tag and clicks its row.
    void pickTag(const char* raw) {
        auto page = foundation::dynamicCast<velloran::PresetEditStepSelectTagsViewController>(
            wizard->currentViewController());
        ASSERT_TRUE(page);
        // Types only the part after the colon, "Artist" for "EXIF:Artist". Without a colon, find
        // gives npos and adding 1 wraps to 0, so the whole name is typed. Other tags may match
        // too, which is why the loop below compares the full raw name.
        ASSERT_TRUE(driver().type(page->searchField(),
                                  std::string(raw).substr(std::string(raw).find(':') + 1),
                                  testkit::Driver::Editing::keepEditing));
        // The list must be up to date before it is read, because the index found in it is used as
        // the table row to click.
        settle();
        const auto& items = page->searchEngine()->tagItems();
        for (std::size_t row = 0; row < items.size(); ++row)
            if (items[row]->name().rawValue() == raw) {
                ASSERT_TRUE(driver().clickRow(page->tableView(), static_cast<int>(row)));
                return;
            }
        FAIL() << raw << " is not listed";
    }
    void pickAction(FlatPresetEdition action) {
        auto page = foundation::dynamicCast<velloran::PresetEditStepSelectActionViewController>(
            wizard->currentViewController());
        ASSERT_TRUE(page);
        const auto& listed = page->presetEditions();
        const auto found = std::find(listed.begin(), listed.end(), action);
        // Stops before the click, since the distance to end() would be a row one past the last.
        ASSERT_NE(found, listed.end()) << action.rawValue();
        ASSERT_TRUE(driver().clickRow(page->tableView(), static_cast<int>(found - listed.begin())));
    }
    // Settling here lets the page change or the end of the sheet finish before the caller looks at
    // the result.
    void press(const Ref<appkit::Button>& button) {
        ASSERT_TRUE(driver().click(Ref<appkit::View>(button)));
        settle();
    }

    Ref<PresetEditEditionWindowController> wizard;
};

// Uppercase has no settings page, so an entry made here opens on the action list with Save as the
// title of the continue button.
PresetItem::Entry uppercase(const char* tag) {
    return {tagName(tag),
            PresetEdition::customAction(PresetEdition::UseCustomActionSettings(Action::uppercase))};
}

} // namespace

TEST_F(PresetWizardTest, aNewEntryWalksFromTheTagToTheActionAndIsSavedAtTheEnd) {
    // The preset already has one entry, so a new entry that is appended (size 2, index 1) can be
    // told from one that overwrites the first.
    openWizard({uppercase("EXIF:Make")}, std::nullopt);
    EXPECT_EQ(step(), PresetEditionStep::tagSelection);
    EXPECT_EQ(buttons(), "cancel [Continue]") << "nothing to go back to, delete or continue with yet";

    pickTag("EXIF:Artist");
    EXPECT_EQ(buttons(), "cancel continue [Continue]");
    // The click on the row alone fills the cache; Continue has not been pressed yet.
    ASSERT_TRUE(wizard->cache().tagItem);
    EXPECT_EQ(wizard->cache().tagItem->name(), tagName("EXIF:Artist"));

    press(wizard->continueButton());
    EXPECT_EQ(step(), PresetEditionStep::actionSelection);
    EXPECT_EQ(buttons(), "cancel back continue [Save]") << "keep, with no settings, is saved from here";
    // Find and replace has a page of its own still to come, so the title is Continue. Lowercase
    // below has none, so this page becomes the last one and the title turns to Save.
    pickAction(FlatPresetEdition::searchAndReplace);
    EXPECT_EQ(buttons(), "cancel back continue [Continue]") << "the title follows the choice at once";
    pickAction(FlatPresetEdition::lowercaseText);
    EXPECT_EQ(buttons(), "cancel back continue [Save]");
    EXPECT_EQ(presetAt(0, 0)->entries().size(), 1u) << "nothing is written before the last page";

    press(wizard->continueButton());
    EXPECT_FALSE(controller->editWindowController()) << "the sheet ended";
    ASSERT_EQ(presetAt(0, 0)->entries().size(), 2u);
    EXPECT_EQ(presetAt(0, 0)->entries()[1],
              PresetItem::Entry(
                  tagName("EXIF:Artist"),
                  PresetEdition::customAction(PresetEdition::UseCustomActionSettings(Action::lowercase))));
    EXPECT_FALSE(presets().hasUnsavedChanges()) << "the manager saves on OK";
}

TEST_F(PresetWizardTest, aLoadedEntryOpensOnItsStepAndCanBeDeletedFromTheFirstPage) {
    // Opens the second of two entries, so the deletion below has to remove row 1 and leave
    // EXIF:Make; deleting the first row by mistake would leave EXIF:Artist.
    openWizard({uppercase("EXIF:Make"), uppercase("EXIF:Artist")}, 1);
    EXPECT_EQ(step(), PresetEditionStep::actionSelection);
    auto page = foundation::dynamicCast<velloran::PresetEditStepSelectActionViewController>(
        wizard->currentViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->flatPresetEdition(), FlatPresetEdition::uppercaseText);
    EXPECT_EQ(page->tableView()->selectedRowIndexes().count(), 1u);
    EXPECT_EQ(buttons(), "cancel back continue [Save]") << "delete only from the first page";

    press(wizard->goBackButton());
    EXPECT_EQ(step(), PresetEditionStep::tagSelection);
    EXPECT_EQ(buttons(), "delete cancel continue [Continue]");
    press(wizard->deleteButton());
    EXPECT_FALSE(controller->editWindowController());
    ASSERT_EQ(presetAt(0, 0)->entries().size(), 1u);
    EXPECT_EQ(presetAt(0, 0)->entries()[0].tagName, tagName("EXIF:Make"));
}

TEST_F(PresetWizardTest, cancellingOnAnyPageLeavesThePresetAsItWas) {
    openWizard({{tagName("EXIF:Artist"), PresetEdition::searchAndReplace({"a", "b"})}}, 0);
    EXPECT_EQ(step(), PresetEditionStep::actionEdition) << "an action with settings opens on its page";
    EXPECT_TRUE(foundation::dynamicCast<velloran::PresetEditStepSearchAndReplaceViewController>(
        wizard->currentViewController()));
    EXPECT_EQ(buttons(), "cancel back continue [Save]");
    // This reference keeps the first page alive while the wizard moves to other pages and ends.
    const auto shown = wizard->currentViewController();
    // Two steps back change first the action and then the tag, so an unchanged preset after the
    // cancel shows that neither choice was written through.
    press(wizard->goBackButton());
    pickAction(FlatPresetEdition::uppercaseText);
    press(wizard->goBackButton());
    pickTag("EXIF:Make");
    press(wizard->cancelButton());
    EXPECT_FALSE(controller->editWindowController());
    EXPECT_EQ(presetAt(0, 0)->entries(),
              (std::vector<PresetItem::Entry>{
                  {tagName("EXIF:Artist"), PresetEdition::searchAndReplace({"a", "b"})}}));
    EXPECT_NE(shown, nullptr);
}

// Picking a tag keeps the cache's action only when that tag's action editor offers it.
TEST_F(PresetWizardTest, aPickedTagKeepsOnlyAnActionItsEditorOffers) {
    struct Case {
        const char* name;
        std::optional<FlatPresetEdition> before;
        const char* tag;
        FlatPresetEdition after;
    };
    const Case cases[] = {
        {"a text tag keeps find and replace", FlatPresetEdition::searchAndReplace, "EXIF:Artist",
         FlatPresetEdition::searchAndReplace},
        {"a date tag drops uppercase", FlatPresetEdition::uppercaseText, "EXIF:DateTimeOriginal",
         FlatPresetEdition::keepCurrentValue},
        {"no action: keep", std::nullopt, "EXIF:Artist", FlatPresetEdition::keepCurrentValue},
    };
    openWizard({}, std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wizard->reloadEditContent(PresetEditionStep::tagSelection, false);
        // Set after the reload and before the pick, because the pick decides whether this action
        // stays. In the second case uppercase is in the cache, the date tag does not offer it, and
        // keepCurrentValue takes its place.
        wizard->cache().flatEdition = c.before;
        pickTag(c.tag);
        EXPECT_EQ(wizard->cache().flatEdition, c.after);
        EXPECT_EQ(wizard->cache().tagItem->name(), tagName(c.tag));
    }
    // A click beside the rows clears the choice and the cache's tag.
    auto page = foundation::dynamicCast<velloran::PresetEditStepSelectTagsViewController>(
        wizard->currentViewController());
    page->tableView()->deselectAll(nullptr);
    EXPECT_FALSE(page->selectedTagName());
    EXPECT_FALSE(wizard->cache().tagItem);
    // With no tag in the cache there is nothing to continue with, so the button is hidden again.
    EXPECT_EQ(buttons(), "cancel [Continue]");
    press(wizard->cancelButton());
}

// Inside the wizard, the list editors' double click on a choice saves the entry, as Save would, and an
// editor's cancel ends the sheet and leaves the preset as it was.
TEST_F(PresetWizardTest, isTheHostOfTheValueEditorItShows) {
    struct Case {
        const char* name;
        const char* tag;
        const char* value;
    };
    const Case cases[] = {
        {"enumerated choices", "EXIF:Orientation", "6"},
        {"countries", "IPTC:Country-PrimaryLocationCode", "FR"},
    };
    // Holds the state the preset is expected to be in. Each pass updates its own row after the
    // double click, so later comparisons also cover what earlier passes saved.
    std::vector<PresetItem::Entry> entries;
    for (const auto& c : cases)
        entries.push_back(
            {tagName(c.tag), PresetEdition::customValue(PresetEdition::UseCustomValueSettings(c.value))});
    openWizard(entries, 0);
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        SCOPED_TRACE(cases[row].name);
        // The first pass uses the sheet that openWizard left open on row 0. The double click of
        // that pass ends it, so the next pass has to open its own.
        if (!controller->editWindowController()) editEntry(static_cast<long long>(row));
        auto page = foundation::dynamicCast<velloran::PresetEditStepEditCurrentValueViewController>(
            wizard->currentViewController());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->editionViewController()->presetEditEditionWindowController(), wizard);
        page->editionViewController()->cancelEdition(nullptr);
        settle();
        EXPECT_FALSE(controller->editWindowController()) << "the editor's cancel ends the sheet";
        EXPECT_EQ(presetAt(0, 0)->entries(), entries);

        editEntry(static_cast<long long>(row));
        page = foundation::dynamicCast<velloran::PresetEditStepEditCurrentValueViewController>(
            wizard->currentViewController());
        ASSERT_TRUE(page);
        // Keeps the editor alive after the sheet has ended, because its value is read only then.
        const auto editor = page->editionViewController();
        auto table = foundation::dynamicCast<appkit::TableView>(driver().view(editor->view(), "values"));
        ASSERT_TRUE(table);
        ASSERT_TRUE(driver().doubleClickRow(table, 0));
        settle();
        EXPECT_FALSE(controller->editWindowController()) << "the double click continues, here to the end";
        const auto picked = editor->getEditedStringValue();
        ASSERT_TRUE(picked);
        // The first row must differ from the stored value ("6" or "FR"); otherwise the comparison
        // below would pass even if nothing had been saved.
        EXPECT_NE(*picked, cases[row].value);
        entries[row].edition = PresetEdition::customValue(PresetEdition::UseCustomValueSettings(*picked));
        EXPECT_EQ(presetAt(0, 0)->entries(), entries);
    }
}

} // namespace preset_edit_edition_window_controller_tests
