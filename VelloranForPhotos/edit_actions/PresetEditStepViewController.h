#pragma once

#include <VelloranForPhotos/edit_actions/PresetEditEditionInterfaceController.h>

#include <appkit/ViewController.h>

#include <array>
#include <optional>
#include <string>

namespace velloran {

class EditorEditValuesInterfaceController;

// The preset wizard's step graph, a row a step: where its page goes back to and on to. A page says its
// own step; the wizard only moves between the steps its pages name.
struct PresetEditionStepLinks {
    PresetEditionStep step;
    std::optional<PresetEditionStep> previous;
    // The action selection goes on only when the chosen action has settings of its own.
    std::optional<PresetEditionStep> next;
};

inline constexpr std::array<PresetEditionStepLinks, 3> presetEditionSteps{{
    {PresetEditionStep::tagSelection, std::nullopt, PresetEditionStep::actionSelection},
    {PresetEditionStep::actionSelection, PresetEditionStep::tagSelection, PresetEditionStep::actionEdition},
    {PresetEditionStep::actionEdition, PresetEditionStep::actionSelection, std::nullopt},
}};

// Base of the preset wizard's step pages. The pages that edit an action's settings serve two hosts: in
// the wizard they read and write its cache; embedded in the edit-values sheet's action settings step they
// apply their action to the sheet's files. A page knows its host by which of its two references is set;
// both are weak, so a page never keeps its host alive and does nothing that needs a host that has gone.
//
// The view loads from the interface file the class names; once loaded the page sets up its controls,
// starts observing and reloads, and it stops observing when destroyed.
class PresetEditStepViewController : public appkit::ViewController {
    VL_OBJECT(PresetEditStepViewController, appkit::ViewController)
public:
    virtual foundation::Ref<PresetEditEditionInterfaceController> presetWindowController() const {
        return m_presetWindowController.lock();
    }
    virtual void
    setPresetWindowController(const foundation::Ref<PresetEditEditionInterfaceController>& wizard) {
        m_presetWindowController = wizard;
    }
    virtual foundation::Ref<EditorEditValuesInterfaceController> valuesInterfaceController() const {
        return m_valuesInterfaceController.lock();
    }
    virtual void
    setValuesInterfaceController(const foundation::Ref<EditorEditValuesInterfaceController>& controller) {
        m_valuesInterfaceController = controller;
    }

    // The page's interface file; the base has none and stops the program.
    virtual std::string defaultNibName() const;
    std::string nibName() const override { return defaultNibName(); }

    virtual void setupComponents() {}
    virtual void reloadComponents() {}
    virtual void startObservations() {}
    virtual void stopObservations() {}

    // The wizard's side.
    virtual void
    setup(const foundation::Ref<PresetEditEditionInterfaceController>& presetEditEditionindowController);
    virtual std::optional<PresetEditionStep> currentPresetEditionStep() const { return std::nullopt; }
    virtual std::optional<PresetEditionStep> previousPresetEditionStep() const { return std::nullopt; }
    virtual std::optional<PresetEditionStep> nextPresetEditionStep() const { return std::nullopt; }
    virtual bool canSavePresetEditionChangesAndContinue() const { return false; }
    virtual void saveChangesToPresetEditionCache(bool apply) {}

    // The edit-values sheet's side.
    virtual void setup(const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController);
    virtual void focusEditorComponents() {}
    virtual bool canSaveEditorEditionChangesAndContinue() const { return false; }
    virtual void saveChangesToEditorEditionCache(bool apply) {}

protected:
    PresetEditStepViewController() = default;
    void viewDidLoad() override;
    void deinit() override;

    // Puts the keyboard focus on the view when the page is in a window.
    void focus(const foundation::Ref<appkit::View>& view) const;

    // The steps before and after the page's current step in the wizard's step graph (presetEditionSteps),
    // for a page's overrides to answer with; none when the page has no step.
    std::optional<PresetEditionStep> previousStepInGraph() const;
    std::optional<PresetEditionStep> nextStepInGraph() const;

private:
    foundation::Weak<PresetEditEditionInterfaceController> m_presetWindowController;
    foundation::Weak<EditorEditValuesInterfaceController> m_valuesInterfaceController;
};

} // namespace velloran
