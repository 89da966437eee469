/*
 * Lists the actions offered for the cached tag and records the one the user picks. Setup reads the
 * tag and the current action from the wizard's cache, fills the table and selects the matching
 * row. From then on a selection change travels from the table to m_flatPresetEdition, from there
 * to the cache, and last to the wizard, which refreshes its controls. The page finds its wizard
 * anew for each operation and does without it when there is none. The editor variants of the step
 * methods end in a fatal error.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetEditStepSelectActionViewController.h>

#include <VelloranForPhotos/edit_actions/presets/PresetEditionCache.h>
#include <VelloranForPhotos/edit_actions/presets/PresetSelectActionTableCellView.h>
#include <VelloranForPhotos/edit_actions/presets/PresetWizardInterfaceController.h>
#include <VelloranForPhotos/editors/EditorClass.h>
#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/GenericEditionViewController.h>
#include <VelloranForPhotos/kit/FileTableRowView.h>

#include <quillet/ui/TableHelpers.h>

#include <appkit/OutletTable.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>

#include <foundation/ActionTable.h>
#include <foundation/Fatal.h>

namespace velloran {

using foundation::Ref;

void PresetEditStepSelectActionViewController::registerOutlets(appkit::OutletTable& table) {
    table.add("tableView", &PresetEditStepSelectActionViewController::m_tableView);
}

void PresetEditStepSelectActionViewController::registerActions(foundation::ActionTable& table) {
    using Self = PresetEditStepSelectActionViewController;
    table.add("selectAndContinue:", &Self::selectAndContinue);
    table.add("moveUp:", &Self::moveUp);
    table.add("moveDown:", &Self::moveDown);
}

void PresetEditStepSelectActionViewController::viewDidLoad() {
    PresetEditStepViewController::viewDidLoad();
    reloadSelection();
}

// The double action is sent to the target, so both are set here, and its name has to match the one
// added in registerActions.
void PresetEditStepSelectActionViewController::setupComponents() {
    const auto& table = m_tableView.get();
    table->setAllowsColumnReordering(false);
    table->sizeToFit();
    table->reloadData();
    reloadSelection();
    table->setTarget(selfRef());
    table->setDoubleAction("selectAndContinue:");
}

// Rebuilds the table's selection from m_flatPresetEdition by comparing values. With the list {A,
// B, C} and B chosen, only row 1 is selected; with no choice, or one the list lacks, the index set
// stays empty and no row is selected. The first column is reloaded too because its cells draw
// their own selected state.
void PresetEditStepSelectActionViewController::reloadSelection() {
    const auto& table = m_tableView.get();
    quillet::reloadFirstColumnData(*table);
    foundation::IndexSet rows;
    for (std::size_t row = 0; row < m_presetEditions.size(); ++row)
        if (m_flatPresetEdition && m_presetEditions[row] == *m_flatPresetEdition) rows.insert(row);
    quillet::selectOnlyRows(*table, rows);
}

// The list and the choice are both replaced before the table reloads, since numberOfRows and the
// cell views read them. Without a wizard or a cached tag the list is empty; without a wizard the
// choice is unset as well.
void PresetEditStepSelectActionViewController::setup(
    const Ref<PresetEditEditionInterfaceController>& presetEditEditionindowController) {
    PresetEditStepViewController::setup(presetEditEditionindowController);
    auto* wizard = PresetWizardInterfaceController::of(presetEditEditionindowController);
    const auto* tagItem = wizard ? wizard->cache().tagItem : nullptr;
    m_presetEditions = tagItem
                           ? EditorClasses::editionViewControllerType(*tagItem).supportedFlatPresetEditions()
                           : std::vector<FlatPresetEdition>{};
    // Kept even when the list lacks it: an imported entry may carry an action this editor does not offer.
    m_flatPresetEdition = wizard ? wizard->cache().flatEdition : std::nullopt;
    const auto& table = m_tableView.get();
    table->reloadData();
    reloadSelection();
    // Only a selected row can be centred, so this has to follow reloadSelection; with no selection
    // the scroll position is left alone.
    if (auto first = table->selectedRowIndexes().first())
        quillet::centreRow(*table, static_cast<int>(*first), false);
    focusEditorComponents();
}

// Decided from the cache and not from m_flatPresetEdition, so a new choice has to be written to
// the cache before the wizard asks for the next step.
std::optional<PresetEditionStep> PresetEditStepSelectActionViewController::nextPresetEditionStep() const {
    auto* wizard = PresetWizardInterfaceController::of(presetWindowController());
    if (wizard && wizard->cache().flatEdition && wizard->cache().flatEdition->hasAdditionalSettings())
        return nextStepInGraph();
    return std::nullopt;
}

// An unset choice is written as keepCurrentValue, so the cache holds an action after this call
// even though canSavePresetEditionChangesAndContinue, which looks at the member, still answers
// false.
void PresetEditStepSelectActionViewController::writeChoiceToCache() {
    if (auto* wizard = PresetWizardInterfaceController::of(presetWindowController()))
        wizard->cache().flatEdition = m_flatPresetEdition.value_or(FlatPresetEdition::keepCurrentValue);
}

void PresetEditStepSelectActionViewController::saveChangesToPresetEditionCache(bool apply) {
    auto* wizard = PresetWizardInterfaceController::of(presetWindowController());
    if (!wizard) return;
    writeChoiceToCache();
    // The choice is written first because saveEdition works on the cache.
    if (apply) wizard->cache().saveEdition();
}

void PresetEditStepSelectActionViewController::focusEditorComponents() {
    focus(m_tableView.ifConnected());
}

// The base class also serves the controller that edits an editor's values. This page works only
// with presets, so its three overrides for that use stop with an error.
void PresetEditStepSelectActionViewController::setup(const Ref<EditorEditValuesInterfaceController>&) {
    foundation::fatal("Editor quick actions is not supported");
}

bool PresetEditStepSelectActionViewController::canSaveEditorEditionChangesAndContinue() const {
    foundation::fatal("Editor quick actions is not supported");
}

void PresetEditStepSelectActionViewController::saveChangesToEditorEditionCache(bool) {
    foundation::fatal("Editor quick actions is not supported");
}

void PresetEditStepSelectActionViewController::selectAndContinue(const Ref<foundation::Object>&) {
    if (auto* wizard = PresetWizardInterfaceController::of(presetWindowController()))
        wizard->continueEdition(selfRef());
}

// Key interpretation turns the arrow keys into the moveUp: and moveDown: actions, which are passed
// on to the table below.
void PresetEditStepSelectActionViewController::keyDown(const appkit::Event& event) {
    interpretKeyEvents({event});
}

void PresetEditStepSelectActionViewController::moveUp(const Ref<foundation::Object>& sender) {
    m_tableView.get()->moveUp(sender);
}

void PresetEditStepSelectActionViewController::moveDown(const Ref<foundation::Object>& sender) {
    m_tableView.get()->moveDown(sender);
}

int PresetEditStepSelectActionViewController::numberOfRows(appkit::TableView&) {
    return static_cast<int>(m_presetEditions.size());
}

Ref<appkit::View> PresetEditStepSelectActionViewController::viewFor(appkit::TableView&,
                                                                    const Ref<appkit::TableColumn>& column,
                                                                    int row) {
    if (!column || column->identifier() != PresetSelectActionTableCellView::columnIdentifier())
        return nullptr;
    return makeActionTableCellView(row);
}

// The row is checked for being negative before the cast, which would turn -1 into a huge index.
// For a row outside the list the view is returned without a value being set.
Ref<appkit::View> PresetEditStepSelectActionViewController::makeActionTableCellView(int row) {
    auto view = m_tableView.get()->makeView(PresetSelectActionTableCellView::defaultIdentifier(), selfRef());
    auto cell = foundation::dynamicCast<PresetSelectActionTableCellView>(view);
    if (cell && row >= 0 && static_cast<std::size_t>(row) < m_presetEditions.size()) {
        const auto edition = m_presetEditions[static_cast<std::size_t>(row)];
        cell->setObjectValue(edition);
        cell->setSelected(m_flatPresetEdition && *m_flatPresetEdition == edition);
    }
    return view;
}

Ref<appkit::TableRowView> PresetEditStepSelectActionViewController::rowViewForRow(appkit::TableView& table,
                                                                                  int) {
    return FileTableRowView::reusedOrMade(table);
}

// The choice is updated before reloadSelection, which selects rows from it, and the cache before
// the wizard's reload, which may ask for the next step. With five actions, selected row 2 gives
// m_presetEditions[2], while no selection or an index of 5 or more leaves the choice unset.
void PresetEditStepSelectActionViewController::tableViewSelectionDidChange(const foundation::Notification&) {
    const auto first = m_tableView.get()->selectedRowIndexes().first();
    m_flatPresetEdition =
        first && *first < m_presetEditions.size() ? std::optional(m_presetEditions[*first]) : std::nullopt;
    reloadSelection();
    writeChoiceToCache();
    if (auto* wizard = PresetWizardInterfaceController::of(presetWindowController()))
        wizard->reloadEditionComponents();
}

} // namespace velloran
