/*
 * Checks how an edit step page is tied to its sheet and how the action settings page swaps its
 * embedded page. The fake sheet's cache names the chosen action, and each setup() call reads it
 * again, so the tests change the cache and set the page up once more to see the effect. No photos
 * are needed, as nothing here should reach the task list.
 */
#include "EditActionsTestSupport.h"

#include <VelloranForPhotos/edit_actions/EditionEditStepViewController.h>
#include <VelloranForPhotos/edit_actions/EditorEditStepActionSettingsViewController.h>
#include <VelloranForPhotos/edit_actions/PresetEditStepCopyOtherValueViewController.h>

namespace edition_edit_step_view_controller_tests {

using namespace edit_actions_test;
using velloran::EditionEditStepViewController;
using velloran::EditorEditStepActionSettingsViewController;
using velloran::FlatActionEdition;
using velloran::FlatPresetEdition;

namespace {

using EditionEditStepBase = PhotoEditingTest;

} // namespace

// A page without a sheet, or whose sheet has gone, answers with its own values and saves nothing.
TEST_F(EditionEditStepBase, answersNothingAndHoldsItsSheetWeakly) {
    auto step = make<EditorEditStepActionSettingsViewController>();
    auto sheet = make<FakeValuesSheet>();
    step->view();
    step->setup(Ref<velloran::EditorEditValuesInterfaceController>(sheet));
    EXPECT_EQ(step->valuesInterfaceController().get(), sheet.get());
    // Drops the test's only reference, so the null answer below shows that the page does not keep
    // the sheet alive.
    sheet = nullptr;
    EXPECT_EQ(step->valuesInterfaceController(), nullptr);
    EXPECT_EQ(step->currentEditorEditionStep(), velloran::EditorEditionCache::Step::actionEdition);
    EXPECT_EQ(step->previousEditorEditionStep(), velloran::EditorEditionCache::Step::actionSelection);
    EXPECT_EQ(step->nextEditorEditionStep(), std::nullopt);
    // The base class leaves this name to its subclasses and ends the process when asked.
    // EXPECT_DEATH runs the statement in a child process, so the test itself goes on.
    EXPECT_DEATH(make<EditionEditStepViewController>()->defaultNibName(),
                 "defaultNibName has not been implemented");
}

// The action settings page embeds the settings page of the chosen action, a new one at every set-up; an
// action without one leaves the container empty, lets the sheet go on and saves nothing.
TEST_F(EditionEditStepBase, theActionSettingsPageEmbedsTheChosenActionsPage) {
    auto sheet = make<FakeValuesSheet>();
    sheet->editionCache.flatEdition = FlatActionEdition::presetEdition(FlatPresetEdition::copyOtherTagValue);
    auto step = make<EditorEditStepActionSettingsViewController>();
    step->view();
    step->setup(Ref<velloran::EditorEditValuesInterfaceController>(sheet));
    auto first = foundation::dynamicCast<velloran::PresetEditStepCopyOtherValueViewController>(
        step->settingsViewController());
    // An assertion that stops the test, because the lines below dereference the pointer.
    ASSERT_TRUE(first);
    EXPECT_EQ(first->valuesInterfaceController().get(), sheet.get());
    EXPECT_EQ(first->presetWindowController(), nullptr) << "the embedded page never gets a wizard";
    EXPECT_EQ(step->valueContainerView()->subviews(), std::vector<Ref<appkit::View>>{first->view()});
    step->setup(Ref<velloran::EditorEditValuesInterfaceController>(sheet));
    // The old page is still held by first, so the new one cannot have the same address by chance.
    EXPECT_NE(step->settingsViewController(), first);

    // Set up over a page that had settings, so the earlier view must also leave the container.
    sheet->editionCache.flatEdition = FlatActionEdition::presetEdition(FlatPresetEdition::uppercaseText);
    step->setup(Ref<velloran::EditorEditValuesInterfaceController>(sheet));
    EXPECT_EQ(step->settingsViewController(), nullptr);
    EXPECT_TRUE(step->valueContainerView()->subviews().empty());
    EXPECT_TRUE(step->canSaveEditorChangesAndContinue());
    step->saveEditorChangesToCache(true);
    // A save that changes files would show up here as a queued task.
    EXPECT_TRUE(ledgerine::TaskManager::shared().tasks().empty());
    EXPECT_TRUE(settle());
}

} // namespace edition_edit_step_view_controller_tests
