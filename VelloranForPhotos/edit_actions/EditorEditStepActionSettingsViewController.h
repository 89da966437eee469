#pragma once

#include <VelloranForPhotos/edit_actions/EditionEditStepViewController.h>

#include <appkit/Outlet.h>
#include <appkit/View.h>

namespace velloran {

class PresetEditStepViewController;

// The sheet's last step for the actions with settings: it embeds the preset wizard's settings page of
// the chosen action and forwards the sheet's questions and its save to it; the page applies the action to
// the sheet's files.
class EditorEditStepActionSettingsViewController : public EditionEditStepViewController {
    VL_OBJECT(EditorEditStepActionSettingsViewController, EditionEditStepViewController)
public:
    static void registerOutlets(appkit::OutletTable& table);

    foundation::Ref<appkit::View> valueContainerView() const { return m_valueContainerView.get(); }
    const foundation::Ref<PresetEditStepViewController>& settingsViewController() const {
        return m_settingsViewController;
    }

    std::string defaultNibName() const override { return "EditorEditStepActionSettingsView"; }
    void
    setup(const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController) override;
    void focusEditorComponents() override { focus(view()); }
    std::optional<EditorEditionCache::Step> currentEditorEditionStep() const override {
        return EditorEditionCache::Step::actionEdition;
    }
    std::optional<EditorEditionCache::Step> previousEditorEditionStep() const override {
        return EditorEditionCache::Step::actionSelection;
    }
    bool canSaveEditorChangesAndContinue() const override;
    void saveEditorChangesToCache(bool apply) override;

    // A new page every time: what was typed in the previous one is dropped.
    virtual void reloadSettingsViewController();
    void keyDown(const appkit::Event& event) override { interpretKeyEvents({event}); }

protected:
    EditorEditStepActionSettingsViewController() = default;

private:
    appkit::Outlet<appkit::View> m_valueContainerView;
    foundation::Ref<PresetEditStepViewController> m_settingsViewController;
};

} // namespace velloran
