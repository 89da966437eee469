#include "EditActionsTestSupport.h"

#include <VelloranForPhotos/edit_actions/PresetEditStepSearchAndReplaceViewController.h>

#include <appkit/Button.h>
#include <appkit/TextField.h>

namespace preset_edit_step_search_and_replace_view_controller_tests {

using namespace edit_actions_test;
using velloran::PresetEditStepSearchAndReplaceViewController;
using ReplaceSettings = PresetEditStepSearchAndReplaceViewController::Settings;

namespace {

class SearchAndReplaceStepTest : public PhotoEditingTest {
protected:
    Ref<PresetEditStepSearchAndReplaceViewController> openInWizard(const Ref<FakePresetWizard>& wizard) {
        auto step = make<PresetEditStepSearchAndReplaceViewController>();
        show(step->view());
        step->setup(Ref<velloran::PresetEditEditionInterfaceController>(wizard));
        return step;
    }

    // Two tags over three photos, as the edit-values sheet holds them.
    Ref<FakeValuesSheet> sheetOverThreePhotos() {
        paths = {photo("a.jpg", {TagAssignment::set("IFD0", "Artist", "Ann Smith"),
                                 TagAssignment::set("IPTC", "City", "Smithton")}),
                 photo("b.jpg", {TagAssignment::set("IFD0", "Artist", "Bo SMITH")}),
                 photo("c.jpg", {TagAssignment::set("IPTC", "City", "Paris")})};
        auto sheet = make<FakeValuesSheet>();
        sheet->editionCache =
            velloran::EditorEditionCache(valueSet(import(paths), {item("EXIF:Artist"), item("IPTC:City")}));
        return sheet;
    }

    void applyInSheet(const Ref<FakeValuesSheet>& sheet, const ReplaceSettings& settings) {
        auto step = make<PresetEditStepSearchAndReplaceViewController>();
        show(step->view());
        step->setup(Ref<velloran::EditorEditValuesInterfaceController>(sheet));
        // As a person fills the page: types both texts, ticks the boxes, and the sheet's Apply ends the
        // typing before it saves.
        ASSERT_TRUE(driver().type(step->findTextField(), settings.search));
        ASSERT_TRUE(
            driver().type(step->replaceTextField(), settings.value, testkit::Driver::Editing::keepEditing));
        for (auto [box, on] : {std::pair{step->ignoreCaseButton(), settings.ignoreCase},
                               std::pair{step->useRegexButton(), settings.regex}})
            if ((box->state() == appkit::ControlStateValue::on) != on) {
                ASSERT_TRUE(driver().click(box));
            }
        window->endEditingFor(nullptr);
        EXPECT_TRUE(step->canSaveEditorEditionChangesAndContinue());
        step->saveChangesToEditorEditionCache(true);
        runTasks();
    }

    std::vector<std::string> paths;
};

} // namespace

// The wizard shows the entry's stored settings, and a new entry empty ones.
TEST_F(SearchAndReplaceStepTest, showsTheWizardsSettingsOrEmptyOnes) {
    auto wizard = make<FakePresetWizard>();
    auto fresh = openInWizard(wizard);
    EXPECT_EQ(fresh->findTextField()->stringValue(), "");
    EXPECT_EQ(fresh->replaceTextField()->stringValue(), "");
    EXPECT_TRUE(fresh->findTextField()->currentEditor()) << "the find field has the focus";

    ReplaceSettings stored("cat", "dog");
    stored.ignoreDiacritics = true;
    stored.regex = true;
    wizard->searchSettings = stored;
    auto step = openInWizard(wizard);
    EXPECT_EQ(step->findTextField()->stringValue(), "cat");
    EXPECT_EQ(step->replaceTextField()->stringValue(), "dog");
    EXPECT_EQ(step->ignoreCaseButton()->state(), appkit::ControlStateValue::off);
    EXPECT_EQ(step->ignoreDiacriticButton()->state(), appkit::ControlStateValue::on);
    EXPECT_EQ(step->ignoreWidthButton()->state(), appkit::ControlStateValue::off);
    EXPECT_EQ(step->useRegexButton()->state(), appkit::ControlStateValue::on);
    EXPECT_EQ(step->currentPresetEditionStep(), velloran::PresetEditionStep::actionEdition);
    EXPECT_EQ(step->previousPresetEditionStep(), velloran::PresetEditionStep::actionSelection);
    EXPECT_EQ(step->nextPresetEditionStep(), std::nullopt);
}

// A box the user ticks reaches the wizard's cache at once, so Back and forward keep it; the edition is
// saved only by the wizard's last Continue.
TEST_F(SearchAndReplaceStepTest, everyChangeReachesTheWizardAtOnceAndOnlyTheLastContinueSaves) {
    auto wizard = make<FakePresetWizard>();
    auto step = openInWizard(wizard);
    ASSERT_TRUE(driver().type(step->findTextField(), "a"));
    ASSERT_TRUE(driver().click(step->ignoreCaseButton()));
    ASSERT_TRUE(wizard->searchSettings);
    EXPECT_EQ(wizard->searchSettings->search, "a");
    EXPECT_TRUE(wizard->searchSettings->ignoreCase);
    EXPECT_EQ(wizard->saves, 0);

    // A mixed box counts as off.
    step->ignoreWidthButton()->setAllowsMixedState(true);
    step->ignoreWidthButton()->setState(appkit::ControlStateValue::mixed);
    step->changeSettings(nullptr);
    EXPECT_FALSE(wizard->searchSettings->ignoreWidth);
    EXPECT_EQ(step->ignoreWidthButton()->state(), appkit::ControlStateValue::off);

    auto again = openInWizard(wizard);
    EXPECT_EQ(again->ignoreCaseButton()->state(), appkit::ControlStateValue::on);
    EXPECT_TRUE(again->canSavePresetEditionChangesAndContinue());
    again->saveChangesToPresetEditionCache(false);
    EXPECT_EQ(wizard->saves, 0);
    again->saveChangesToPresetEditionCache(true);
    EXPECT_EQ(wizard->saves, 1);
}

// In the sheet the search and replace lands in both tags of all three photos, read back from the files.
TEST_F(SearchAndReplaceStepTest, appliesToEveryTagOfEveryFileInTheSheet) {
    auto sheet = sheetOverThreePhotos();
    ReplaceSettings settings("smith", "Jones");
    settings.ignoreCase = true;
    applyInSheet(sheet, settings);
    EXPECT_EQ(stored(paths[0], "EXIF:Artist"), "Ann Jones");
    EXPECT_EQ(stored(paths[0], "IPTC:City"), "Joneston");
    EXPECT_EQ(stored(paths[1], "EXIF:Artist"), "Bo Jones");
    EXPECT_EQ(stored(paths[2], "IPTC:City"), "Paris");
    EXPECT_EQ(stored(paths[2], "EXIF:Artist"), std::nullopt) << "a tag a file lacks stays absent";
}

// Nothing to find, or a pattern that does not compile, changes nothing and ends nothing.
TEST_F(SearchAndReplaceStepTest, anEmptySearchOrABrokenPatternChangesNothing) {
    auto sheet = sheetOverThreePhotos();
    ReplaceSettings empty("", "x");
    applyInSheet(sheet, empty);
    ReplaceSettings broken("(", "x");
    broken.regex = true;
    applyInSheet(sheet, broken);
    EXPECT_EQ(stored(paths[0], "EXIF:Artist"), "Ann Smith");
    EXPECT_EQ(stored(paths[1], "EXIF:Artist"), "Bo SMITH");
    EXPECT_EQ(stored(paths[0], "IPTC:City"), "Smithton");

    // A regular expression with a group in its template.
    ReplaceSettings regex("^(\\w+) (\\w+)$", "$2, $1");
    regex.regex = true;
    applyInSheet(sheet, regex);
    EXPECT_EQ(stored(paths[0], "EXIF:Artist"), "Smith, Ann");
}

// Saving without apply, or without a sheet, writes nothing.
TEST_F(SearchAndReplaceStepTest, savesToTheSheetOnlyWithApply) {
    auto sheet = sheetOverThreePhotos();
    auto step = make<PresetEditStepSearchAndReplaceViewController>();
    show(step->view());
    step->setup(Ref<velloran::EditorEditValuesInterfaceController>(sheet));
    ASSERT_TRUE(driver().type(step->findTextField(), "Ann"));
    step->saveChangesToEditorEditionCache(false);
    runTasks();
    EXPECT_EQ(stored(paths[0], "EXIF:Artist"), "Ann Smith");
}

} // namespace preset_edit_step_search_and_replace_view_controller_tests
