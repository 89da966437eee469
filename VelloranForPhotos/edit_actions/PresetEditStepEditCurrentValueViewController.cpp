/*
 * Runs the page that writes a typed value, embedding a value editor chosen by the first source
 * tag. Each setup takes the tags from its host, then rebuilds the insertion choices, selects the
 * current one and creates the editor, in that order, because each step reads what the earlier ones
 * left in the members. Saving goes the other way: the editor's text is read into the settings,
 * which then go to the wizard's cache or, for the sheet, into a queued edition task.
 */
#include <VelloranForPhotos/edit_actions/PresetEditStepEditCurrentValueViewController.h>

#include <VelloranForPhotos/edit_actions/EditorEditValuesInterfaceController.h>
#include <VelloranForPhotos/edit_actions/StepEditors_p.h>
#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/GenericEditionViewController.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <ledgerine/editions/PresetEditionTableRowValue.h>
#include <ledgerine/editions/PresetItemEntry.h>
#include <ledgerine/model/TagEditorEditions.h>
#include <ledgerine/tables/ValueSet.h>
#include <ledgerine/tasks/EditionTask.h>

#include <quillet/ui/CaseLists.h>
#include <quillet/ui/ViewHelpers.h>
#include <quillet/ui/WindowHelpers.h>

#include <tagwright/TagItem.h>

#include <appkit/OutletTable.h>
#include <appkit/PopUpButton.h>
#include <appkit/View.h>

namespace velloran {

using CurrentValueSettings = PresetEditStepEditCurrentValueViewController::Settings;

namespace {

std::string currentValueInsertionTitle(const CurrentValueSettings::Insertion& insertion) {
    switch (insertion) {
    case CurrentValueSettings::Insertion::replace:
        return localized("PresetEditionUseCustomValueInsertionReplace");
    case CurrentValueSettings::Insertion::prepend:
        return localized("PresetEditionUseCustomValueInsertionPrepend");
    case CurrentValueSettings::Insertion::append:
        return localized("PresetEditionUseCustomValueInsertionAppend");
    }
    // Reached only by a value outside the three cases, which gets an empty title. With no default
    // label, compilers can warn when a new case lacks a title.
    return {};
}

} // namespace

// The fields stay unusable until the view is loaded, which is why the methods below test
// isViewLoaded() before they touch a control.
void PresetEditStepEditCurrentValueViewController::registerOutlets(appkit::OutletTable& table) {
    using Self = PresetEditStepEditCurrentValueViewController;
    table.add("insertionPopUpButton", &Self::m_insertionPopUpButton);
    table.add("valueContainerView", &Self::m_valueContainerView);
}

// The trailing colon is part of each action name: it marks an action that takes one argument, the
// sender.
void PresetEditStepEditCurrentValueViewController::registerActions(foundation::ActionTable& table) {
    using Self = PresetEditStepEditCurrentValueViewController;
    table.add("changeInsertion:", &Self::changeInsertion);
    table.add("selectAndContinue:", &Self::selectAndContinue);
}

// Starts from all insertions and narrows them to replace alone when the editor cannot append or
// prepend.
void PresetEditStepEditCurrentValueViewController::reloadInsertionComponents() {
    m_allInsertions.assign(ledgerine::PresetEdition::allInsertions.begin(),
                           ledgerine::PresetEdition::allInsertions.end());
    if (!m_sourceTagItems.empty()) {
        // Only the first tag is asked. With tags A, B and C, the editor for A decides the choices,
        // although a save from the sheet writes to all three.
        const auto& editor = EditorClasses::actionViewControllerType(*m_sourceTagItems.front());
        if (!editor.supportsAppendPrependAction())
            m_allInsertions = {CurrentValueSettings::Insertion::replace};
    }
    // The list above is rebuilt even without a view; only the control has to wait.
    if (!isViewLoaded()) return;
    // A single choice needs no menu: a list of 1 hides the button, while 2 or more show it.
    m_insertionPopUpButton->setHidden(m_allInsertions.size() < 2);
    quillet::setCaseList<CurrentValueSettings::Insertion>(*m_insertionPopUpButton, m_allInsertions,
                                                          currentValueInsertionTitle);
}

// Looks the insertion up in m_allInsertions, so it must run after that list has been rebuilt.
void PresetEditStepEditCurrentValueViewController::selectInsertion() {
    if (isViewLoaded()) quillet::selectCase(*m_insertionPopUpButton, m_allInsertions, m_settings.insertion);
}

void PresetEditStepEditCurrentValueViewController::reloadEditionViewController() {
    // The old editor is dropped first, and text in it that was not read out goes with it. With no
    // source tags the member stays null and the container is emptied below.
    m_editionViewController = nullptr;
    if (!m_sourceTagItems.empty()) {
        m_editionViewController =
            detail::makeLoadedEditor(EditorClasses::actionViewControllerType(*m_sourceTagItems.front()));
    }
    if (isViewLoaded()) {
        if (m_editionViewController && m_editionViewController->isViewLoaded())
            quillet::setFilledSubview(*m_valueContainerView, m_editionViewController->view());
        else
            quillet::removeAllSubviews(*m_valueContainerView);
    }
    // Both calls are made whichever host is in use, since each one returns early when its own host
    // is missing.
    reloadEditionPresetValue();
    reloadEditionValueSet();
}

void PresetEditStepEditCurrentValueViewController::reloadEditionPresetValue() {
    auto wizard = presetWindowController();
    if (!wizard || !wizard->cacheTagItem() || !m_editionViewController) return;
    // The row lives only in this function and is passed by address, so the editor may use the
    // pointer during the call but must not keep it.
    ledgerine::PresetEditionTableRowValue row(*wizard->cacheTagItem(),
                                              ledgerine::PresetEdition::customValue(m_settings));
    m_editionViewController->setPresetRowValue(&row);
}

void PresetEditStepEditCurrentValueViewController::reloadEditionValueSet() {
    auto sheet = valuesInterfaceController();
    if (!sheet || !m_editionViewController) return;
    // Without a current set the editor is left as it was created.
    if (const auto* set = sheet->cache().currentValueSet()) m_editionViewController->setTagValueSet(set);
}

void PresetEditStepEditCurrentValueViewController::setup(
    const foundation::Ref<PresetEditEditionInterfaceController>& presetEditEditionindowController) {
    PresetEditStepViewController::setup(presetEditEditionindowController);
    auto wizard = presetWindowController();
    if (!wizard || !wizard->cacheTagItem()) return;
    m_sourceTagItems = {wizard->cacheTagItem()};
    // Must come before the reloads below, which read m_settings for both the selected insertion
    // and the editor's value. If the cache has no settings, the page keeps those it already holds.
    if (auto settings = wizard->cacheCustomValueSettings()) m_settings = *settings;
    reloadInsertionComponents();
    selectInsertion();
    reloadEditionViewController();
    focusEditorComponents();
}

void PresetEditStepEditCurrentValueViewController::setup(
    const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController) {
    PresetEditStepViewController::setup(valuesInterfaceController);
    // The parameter has the same name as the accessor and hides it, so this-> is needed to call
    // the method.
    auto sheet = this->valuesInterfaceController();
    const auto* set = sheet ? sheet->cache().currentValueSet() : nullptr;
    // Leaves before any member of this class changes, so earlier tags and editor stay in place.
    if (!set) return;
    m_sourceTagItems = set->tagItems;
    reloadInsertionComponents();
    selectInsertion();
    reloadEditionViewController();
    if (m_editionViewController)
        m_editionViewController->setShouldShrinkContent(sheet->shouldShrinkContent());
}

void PresetEditStepEditCurrentValueViewController::focusEditorComponents() {
    // Focus needs a window, so a view that is loaded but not yet on screen is skipped.
    if (!isViewLoaded() || !view()->window()) return;
    focus(view());
    // Comes after focusing the whole view so that the editor has the last word on which control is
    // focused.
    if (m_editionViewController) m_editionViewController->focusComponents();
}

void PresetEditStepEditCurrentValueViewController::changeInsertion(
    const foundation::Ref<foundation::Object>&) {
    if (!isViewLoaded()) return;
    // No selected case counts as replace, and the call below shows that result in the button. The
    // wizard's cache is not touched until the page is saved.
    m_settings.insertion = quillet::selectedCase(*m_insertionPopUpButton, m_allInsertions)
                               .value_or(CurrentValueSettings::Insertion::replace);
    selectInsertion();
}

void PresetEditStepEditCurrentValueViewController::saveChangesToPresetEditionCache(bool apply) {
    auto wizard = presetWindowController();
    if (!wizard) return;
    // An editor that gives no value leaves the previous one: if the settings held "Paris", "Paris"
    // goes back to the cache.
    if (m_editionViewController)
        if (auto value = m_editionViewController->getEditedStringValue()) m_settings.value = *value;
    wizard->setCacheCustomValueSettings(m_settings);
    // The settings are put in the cache first so that this save includes them.
    if (apply) wizard->saveCacheEdition();
}

void PresetEditStepEditCurrentValueViewController::saveChangesToEditorEditionCache(bool apply) {
    auto sheet = valuesInterfaceController();
    // Without apply the sheet path does nothing at all, not even storing the typed value.
    if (!apply || !sheet) return;
    const auto* set = sheet->cache().currentValueSet();
    if (!set || !m_editionViewController) return;
    // No value to give (an untouched editor over several values): writing the empty settings value would
    // erase the tag in every file.
    auto value = m_editionViewController->getEditedStringValue();
    if (!value) return;
    m_settings.value = *value;
    auto edition = ledgerine::PresetEdition::customValue(m_settings);
    std::vector<ledgerine::PresetItemEntry> entries;
    // One entry per tag, all with the same edition: three tags give three entries.
    for (const auto* item : set->tagItems)
        entries.emplace_back(item->name(), edition);
    // The task captures its own editors and entries and nothing of the page, so it does not need
    // this controller to be alive when it runs.
    ledgerine::EditionTask::queue([editors = ledgerine::tagEditors(*set), entries] {
        ledgerine::applyPresetEntries(editors, entries);
    });
}

void PresetEditStepEditCurrentValueViewController::selectAndContinue(
    const foundation::Ref<foundation::Object>&) {}

// Hands the key to AppKit's key interpretation, which turns it into a command or inserted text;
// the braces make the one-event list it takes.
void PresetEditStepEditCurrentValueViewController::keyDown(const appkit::Event& event) {
    interpretKeyEvents({event});
}

} // namespace velloran
