/*
 * Picks a settings page to suit the preset edit held in the sheet's cache, places its view in this
 * step's container and passes saving on to it. setup drives it all: the sheet is stored first,
 * then the page is chosen and loaded, and only then does the page get the sheet itself.
 */
#include <VelloranForPhotos/edit_actions/EditorEditStepActionSettingsViewController.h>

#include <VelloranForPhotos/edit_actions/EditorEditValuesInterfaceController.h>
#include <VelloranForPhotos/edit_actions/PresetEditStepCopyOtherValueViewController.h>
#include <VelloranForPhotos/edit_actions/PresetEditStepEditCurrentValueViewController.h>
#include <VelloranForPhotos/edit_actions/PresetEditStepSearchAndReplaceViewController.h>

#include <quillet/ui/ViewHelpers.h>
#include <quillet/ui/WindowHelpers.h>

#include <appkit/OutletTable.h>

namespace velloran {

void EditorEditStepActionSettingsViewController::registerOutlets(appkit::OutletTable& table) {
    table.add("valueContainerView", &EditorEditStepActionSettingsViewController::m_valueContainerView);
}

void EditorEditStepActionSettingsViewController::reloadSettingsViewController() {
    // Cleared first, so that no sheet, no preset edit or an action without settings leaves no page
    // instead of the last one.
    m_settingsViewController = nullptr;
    if (auto sheet = valuesInterfaceController()) {
        const auto& flat = sheet->cache().flatEdition.flatPresetEdition();
        if (flat) {
            switch (flat->value()) {
            case FlatPresetEdition::copyOtherTagValue:
                m_settingsViewController = foundation::make<PresetEditStepCopyOtherValueViewController>();
                break;
            case FlatPresetEdition::editCurrentValue:
                m_settingsViewController = foundation::make<PresetEditStepEditCurrentValueViewController>();
                break;
            case FlatPresetEdition::searchAndReplace:
                m_settingsViewController = foundation::make<PresetEditStepSearchAndReplaceViewController>();
                break;
            default:
                break;
            }
        }
    }
    // The page's view is loaded even if this step's own view is not, so that the page's setup
    // finds its controls in place.
    if (m_settingsViewController) quillet::forceLoadIfNeeded(*m_settingsViewController);
    // The container is an outlet, there only once this step's view has loaded; until then the page
    // is kept but not embedded.
    if (!isViewLoaded()) return;
    if (m_settingsViewController && m_settingsViewController->isViewLoaded())
        quillet::setFilledSubview(*m_valueContainerView, m_settingsViewController->view());
    else
        quillet::removeAllSubviews(*m_valueContainerView);
}

void EditorEditStepActionSettingsViewController::setup(
    const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController) {
    // Must come first: choosing the page reads the sheet through valuesInterfaceController().
    EditionEditStepViewController::setup(valuesInterfaceController);
    reloadSettingsViewController();
    if (m_settingsViewController) m_settingsViewController->setup(valuesInterfaceController);
}

bool EditorEditStepActionSettingsViewController::canSaveEditorChangesAndContinue() const {
    // With no page there is nothing to check, so the sheet may go on.
    return !m_settingsViewController || m_settingsViewController->canSaveEditorEditionChangesAndContinue();
}

void EditorEditStepActionSettingsViewController::saveEditorChangesToCache(bool) {
    // The sheet's flag is ignored: this step has no next one, so a save here is the one that
    // applies the edit.
    if (m_settingsViewController) m_settingsViewController->saveChangesToEditorEditionCache(true);
}

} // namespace velloran
