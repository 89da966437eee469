/*
 * Checks the base page class through a subclass that logs its lifecycle hooks. The first test
 * covers what a page inherits: no steps, no leave to continue, saves that do not reach the wizard,
 * and hosts held weakly. It then loads the view, drops the page and compares the logged order. The
 * second test expects the base class to abort when asked for its nib name.
 */
#include "EditActionsTestSupport.h"

#include <VelloranForPhotos/edit_actions/PresetEditStepViewController.h>

#include <string>
#include <vector>

namespace preset_edit_step_view_controller_tests {

using namespace edit_actions_test;
using velloran::PresetEditStepViewController;

namespace {

// A page that records the order of its lifecycle calls, with a view of its own.
class RecordingStep : public PresetEditStepViewController {
    VL_OBJECT(RecordingStep, PresetEditStepViewController)
public:
    // Not owned. It must be set before the view loads, because the hooks write through it without
    // a null check.
    std::vector<std::string>* calls{nullptr};

    std::string defaultNibName() const override { return "none"; }
    void setupComponents() override { calls->push_back("setup"); }
    void startObservations() override { calls->push_back("start"); }
    void reloadComponents() override { calls->push_back("reload"); }
    void stopObservations() override { calls->push_back("stop"); }

protected:
    RecordingStep() = default;
    void loadView() override { setView(make<appkit::View>(graphics::Rect{0, 0, 10, 10})); }
};

using PresetEditStepBase = PhotoEditingTest;

} // namespace

TEST_F(PresetEditStepBase, answersNothingSavesNothingAndHoldsItsHostsWeakly) {
    auto step = make<RecordingStep>();
    std::vector<std::string> calls;
    step->calls = &calls;
    EXPECT_EQ(step->currentPresetEditionStep(), std::nullopt);
    EXPECT_EQ(step->previousPresetEditionStep(), std::nullopt);
    EXPECT_EQ(step->nextPresetEditionStep(), std::nullopt);
    EXPECT_FALSE(step->canSavePresetEditionChangesAndContinue());
    EXPECT_FALSE(step->canSaveEditorEditionChangesAndContinue());

    auto wizard = make<FakePresetWizard>();
    auto sheet = make<FakeValuesSheet>();
    step->setup(Ref<velloran::PresetEditEditionInterfaceController>(wizard));
    step->setup(Ref<velloran::EditorEditValuesInterfaceController>(sheet));
    step->saveChangesToPresetEditionCache(true);
    step->saveChangesToEditorEditionCache(true);
    EXPECT_EQ(wizard->saves, 0);
    EXPECT_EQ(step->presetWindowController().get(), wizard.get());
    EXPECT_EQ(step->valuesInterfaceController().get(), sheet.get());

    // The test holds the strong references to both fakes, so dropping them must leave the page's
    // weak ones empty.
    wizard = nullptr;
    sheet = nullptr;
    EXPECT_EQ(step->presetWindowController(), nullptr) << "the page never keeps its host alive";
    EXPECT_EQ(step->valuesInterfaceController(), nullptr);

    step->view();
    // Released by hand because calls is declared after step and would be destroyed first, while
    // the page still logs "stop" as it goes away.
    step = nullptr;
    EXPECT_EQ(calls, (std::vector<std::string>{"setup", "start", "reload", "stop"}));
}

TEST_F(PresetEditStepBase, hasNoInterfaceFileOfItsOwn) {
    EXPECT_DEATH(make<PresetEditStepViewController>()->defaultNibName(),
                 "defaultNibName has not been implemented");
}

} // namespace preset_edit_step_view_controller_tests
