#pragma once

#include <VelloranForPhotos/edit_actions/PresetEditStepViewController.h>

#include <appkit/Button.h>
#include <appkit/Outlet.h>
#include <appkit/TextField.h>

#include <ledgerine/editions/PresetEdition.h>

namespace velloran {

// The settings page of search and replace: the text to find, its replacement and four matching options.
// In the wizard every change reaches the cache at once, so it survives Back and Continue; in the
// edit-values sheet the settings are applied to every chosen tag of every file when the sheet ends. A
// pattern that does not compile changes nothing: the editing engine refuses it and reports it.
class PresetEditStepSearchAndReplaceViewController : public PresetEditStepViewController {
    VL_OBJECT(PresetEditStepSearchAndReplaceViewController, PresetEditStepViewController)
public:
    using Settings = ledgerine::PresetEdition::SearchAndReplaceSettings;

    static void registerOutlets(appkit::OutletTable& table);

    foundation::Ref<appkit::TextField> findTextField() const { return m_findTextField.get(); }
    foundation::Ref<appkit::TextField> replaceTextField() const { return m_replaceTextField.get(); }
    foundation::Ref<appkit::Button> ignoreCaseButton() const { return m_ignoreCaseButton.get(); }
    foundation::Ref<appkit::Button> ignoreDiacriticButton() const { return m_ignoreDiacriticButton.get(); }
    foundation::Ref<appkit::Button> ignoreWidthButton() const { return m_ignoreWidthButton.get(); }
    foundation::Ref<appkit::Button> useRegexButton() const { return m_useRegexButton.get(); }
    const Settings& settings() const { return m_settings; }

    std::string defaultNibName() const override { return "PresetEditStepSearchAndReplaceView"; }

    using PresetEditStepViewController::setup;
    void setup(const foundation::Ref<PresetEditEditionInterfaceController>& presetEditEditionindowController)
        override;
    std::optional<PresetEditionStep> currentPresetEditionStep() const override {
        return PresetEditionStep::actionEdition;
    }
    std::optional<PresetEditionStep> previousPresetEditionStep() const override {
        return previousStepInGraph();
    }
    std::optional<PresetEditionStep> nextPresetEditionStep() const override { return nextStepInGraph(); }
    bool canSavePresetEditionChangesAndContinue() const override { return true; }
    void saveChangesToPresetEditionCache(bool apply) override;

    void
    setup(const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController) override;
    void focusEditorComponents() override;
    bool canSaveEditorEditionChangesAndContinue() const override { return true; }
    void saveChangesToEditorEditionCache(bool apply) override;

    virtual void reloadSettingsComponents();
    void selectAndContinue(const foundation::Ref<foundation::Object>& sender);
    void changeSettings(const foundation::Ref<foundation::Object>& sender);

    void keyDown(const appkit::Event& event) override;

protected:
    PresetEditStepSearchAndReplaceViewController() : m_settings(std::string(), std::string()) {}
    static void registerActions(foundation::ActionTable& table);

private:
    appkit::Outlet<appkit::TextField> m_findTextField;
    appkit::Outlet<appkit::TextField> m_replaceTextField;
    appkit::Outlet<appkit::Button> m_ignoreCaseButton;
    appkit::Outlet<appkit::Button> m_ignoreDiacriticButton;
    appkit::Outlet<appkit::Button> m_ignoreWidthButton;
    appkit::Outlet<appkit::Button> m_useRegexButton;
    Settings m_settings;
};

} // namespace velloran
