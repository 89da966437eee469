/*
 * Keeps one settings value in step with six controls and hands it to whichever host opened the
 * page. Setup copies the settings into the controls, and changeSettings reads them back after an
 * edit. The save methods work from the settings and do not look at the controls, so changeSettings
 * has to run before a save for an edit to count. The wizard receives the settings through its
 * cache, while the sheet turns them into one edition per tag and queues the work.
 */
#include <VelloranForPhotos/edit_actions/PresetEditStepSearchAndReplaceViewController.h>

#include <VelloranForPhotos/edit_actions/EditorEditValuesInterfaceController.h>

#include <ledgerine/editions/PresetItemEntry.h>
#include <ledgerine/model/TagEditorEditions.h>
#include <ledgerine/tables/ValueSet.h>
#include <ledgerine/tasks/EditionTask.h>

#include <quillet/ui/ControlHelpers.h>

#include <tagwright/TagItem.h>

#include <appkit/Button.h>
#include <appkit/OutletTable.h>
#include <appkit/TextField.h>

#include <vector>

namespace velloran {

// Each string is the name by which the nib connects a control, so it has to change together with
// the nib.
void PresetEditStepSearchAndReplaceViewController::registerOutlets(appkit::OutletTable& table) {
    using Self = PresetEditStepSearchAndReplaceViewController;
    table.add("findTextField", &Self::m_findTextField);
    table.add("replaceTextField", &Self::m_replaceTextField);
    table.add("ignoreCaseButton", &Self::m_ignoreCaseButton);
    table.add("ignoreDiacriticButton", &Self::m_ignoreDiacriticButton);
    table.add("ignoreWidthButton", &Self::m_ignoreWidthButton);
    table.add("useRegexButton", &Self::m_useRegexButton);
}

void PresetEditStepSearchAndReplaceViewController::registerActions(foundation::ActionTable& table) {
    using Self = PresetEditStepSearchAndReplaceViewController;
    table.add("selectAndContinue:", &Self::selectAndContinue);
    table.add("changeSettings:", &Self::changeSettings);
}

void PresetEditStepSearchAndReplaceViewController::reloadSettingsComponents() {
    // The controls exist only once the view is loaded; until then the settings simply wait in
    // m_settings.
    if (!isViewLoaded()) return;
    m_findTextField->setStringValue(m_settings.search);
    m_replaceTextField->setStringValue(m_settings.value);
    quillet::setOnIf(*m_ignoreCaseButton, m_settings.ignoreCase);
    quillet::setOnIf(*m_ignoreDiacriticButton, m_settings.ignoreDiacritics);
    quillet::setOnIf(*m_ignoreWidthButton, m_settings.ignoreWidth);
    quillet::setOnIf(*m_useRegexButton, m_settings.regex);
}

void PresetEditStepSearchAndReplaceViewController::setup(
    const foundation::Ref<PresetEditEditionInterfaceController>& presetEditEditionindowController) {
    PresetEditStepViewController::setup(presetEditEditionindowController);
    if (auto wizard = presetWindowController())
        if (auto settings = wizard->cacheSearchAndReplaceSettings()) m_settings = *settings;
    reloadSettingsComponents();
    focusEditorComponents();
}

void PresetEditStepSearchAndReplaceViewController::setup(
    const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController) {
    PresetEditStepViewController::setup(valuesInterfaceController);
    // Nothing is read from the sheet here, so the controls show the page's current settings.
    reloadSettingsComponents();
}

void PresetEditStepSearchAndReplaceViewController::focusEditorComponents() {
    if (isViewLoaded()) focus(m_findTextField.get());
}

// One handler serves all the controls: it ignores the sender and reads every control again, so the
// settings cannot end up half updated.
void PresetEditStepSearchAndReplaceViewController::changeSettings(
    const foundation::Ref<foundation::Object>&) {
    if (!isViewLoaded()) return;
    m_settings.search = m_findTextField->stringValue();
    m_settings.value = m_replaceTextField->stringValue();
    m_settings.ignoreCase = m_ignoreCaseButton->isOn();
    m_settings.ignoreDiacritics = m_ignoreDiacriticButton->isOn();
    m_settings.ignoreWidth = m_ignoreWidthButton->isOn();
    m_settings.regex = m_useRegexButton->isOn();
    // Applies to the wizard only; under the sheet a change stays in m_settings until the sheet is
    // saved.
    if (auto wizard = presetWindowController()) wizard->setCacheSearchAndReplaceSettings(m_settings);
    reloadSettingsComponents();
}

// Writes the cache again even though changeSettings already does so, which also covers a page left
// without a single change.
void PresetEditStepSearchAndReplaceViewController::saveChangesToPresetEditionCache(bool apply) {
    auto wizard = presetWindowController();
    if (!wizard) return;
    wizard->setCacheSearchAndReplaceSettings(m_settings);
    if (apply) wizard->saveCacheEdition();
}

void PresetEditStepSearchAndReplaceViewController::saveChangesToEditorEditionCache(bool apply) {
    auto sheet = valuesInterfaceController();
    // The tags come from the set that is current at the time of saving, not from one remembered at
    // setup.
    if (!apply || !sheet) return;
    const auto* set = sheet->cache().currentValueSet();
    if (!set) return;
    auto edition = ledgerine::PresetEdition::searchAndReplace(m_settings);
    std::vector<ledgerine::PresetItemEntry> entries;
    // Entries are made per tag and not per file: 2 tags over 5 files give 2 entries, which go to
    // the editors of the whole set.
    for (const auto* item : set->tagItems)
        entries.emplace_back(item->name(), edition);
    // Editors and entries are captured by value, so the queued work refers neither to the local
    // vector nor to this page.
    ledgerine::EditionTask::queue([editors = ledgerine::tagEditors(*set), entries] {
        ledgerine::applyPresetEntries(editors, entries);
    });
}

void PresetEditStepSearchAndReplaceViewController::selectAndContinue(
    const foundation::Ref<foundation::Object>&) {}

// Plain forwarding to AppKit's key interpretation, so keys arrive as standard commands and no key
// codes are compared here.
void PresetEditStepSearchAndReplaceViewController::keyDown(const appkit::Event& event) {
    interpretKeyEvents({event});
}

} // namespace velloran
