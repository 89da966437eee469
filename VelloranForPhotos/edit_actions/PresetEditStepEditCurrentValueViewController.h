#pragma once

#include <VelloranForPhotos/edit_actions/PresetEditStepViewController.h>

#include <tagwright/Forward.h>

#include <appkit/Outlet.h>
#include <appkit/PopUpButton.h>
#include <appkit/View.h>

#include <ledgerine/editions/PresetEdition.h>

#include <vector>

namespace velloran {

class GenericEditionViewController;

// The settings page of writing a value of the user's own: the value, typed in the value editor of the
// first edited tag (the date action editor for dates and times), and whether it replaces the current
// value or goes before or after it (only for editors that allow that). In the wizard the typed value
// reaches the cache when the page is saved; in the edit-values sheet it is applied to every chosen tag of
// every file when the sheet ends, and an editor that gives no value (untouched over several values)
// applies nothing rather than writing an empty value everywhere.
class PresetEditStepEditCurrentValueViewController : public PresetEditStepViewController {
    VL_OBJECT(PresetEditStepEditCurrentValueViewController, PresetEditStepViewController)
public:
    using Settings = ledgerine::PresetEdition::UseCustomValueSettings;

    static void registerOutlets(appkit::OutletTable& table);

    foundation::Ref<appkit::PopUpButton> insertionPopUpButton() const { return m_insertionPopUpButton.get(); }
    foundation::Ref<appkit::View> valueContainerView() const { return m_valueContainerView.get(); }
    const foundation::Ref<GenericEditionViewController>& editionViewController() const {
        return m_editionViewController;
    }
    const std::vector<const tagwright::TagItem*>& sourceTagItems() const { return m_sourceTagItems; }
    const Settings& settings() const { return m_settings; }
    const std::vector<Settings::Insertion>& allInsertions() const { return m_allInsertions; }

    std::string defaultNibName() const override { return "PresetEditStepEditCurrentValueView"; }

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

    virtual void reloadInsertionComponents();
    virtual void reloadEditionViewController();
    virtual void reloadEditionPresetValue();
    virtual void reloadEditionValueSet();
    void changeInsertion(const foundation::Ref<foundation::Object>& sender);
    void selectAndContinue(const foundation::Ref<foundation::Object>& sender);

    void keyDown(const appkit::Event& event) override;

protected:
    PresetEditStepEditCurrentValueViewController() = default;
    static void registerActions(foundation::ActionTable& table);

private:
    void selectInsertion();

    appkit::Outlet<appkit::PopUpButton> m_insertionPopUpButton;
    appkit::Outlet<appkit::View> m_valueContainerView;
    foundation::Ref<GenericEditionViewController> m_editionViewController;
    std::vector<const tagwright::TagItem*> m_sourceTagItems;
    Settings m_settings{std::string(), Settings::Insertion::replace};
    std::vector<Settings::Insertion> m_allInsertions;
};

} // namespace velloran
