/*
 * Lists the actions offered for the first tag's kind and keeps three things in step: the selected
 * row, the mark in the cells and the choice in the sheet's cache. A user's selection runs through
 * tableViewSelectionDidChange, which updates the page's choice, redraws the marks, writes the
 * cache and then has the sheet refresh. Selections made by the code itself run under m_isReloading
 * so that they are not taken for a user's choice. On an applied save, a preset action is queued as
 * a background edition over all tags of the current set.
 */
#include <VelloranForPhotos/edit_actions/EditorEditStepSelectActionViewController.h>

#include <VelloranForPhotos/edit_actions/EditorEditValuesInterfaceController.h>
#include <VelloranForPhotos/edit_actions/EditorSelectActionTableCellView.h>
#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/GenericEditionViewController.h>
#include <VelloranForPhotos/kit/FileTableRowView.h>
#include <VelloranForPhotos/kit/SheetSupport.h>

#include <ledgerine/editions/PresetItemEntry.h>
#include <ledgerine/model/TagEditorEditions.h>
#include <ledgerine/tasks/EditionTask.h>

#include <quillet/CollectionHelpers.h>
#include <quillet/ui/TableHelpers.h>

#include <tagwright/TagItem.h>

#include <appkit/OutletTable.h>
#include <appkit/TableColumn.h>

namespace velloran {

void EditorEditStepSelectActionViewController::registerOutlets(appkit::OutletTable& table) {
    table.add("tableView", &EditorEditStepSelectActionViewController::m_tableView);
}

void EditorEditStepSelectActionViewController::registerActions(foundation::ActionTable& table) {
    using Self = EditorEditStepSelectActionViewController;
    table.add("selectAndContinue:", &Self::selectAndContinue);
    table.add("moveUp:", &Self::moveUp);
    table.add("moveDown:", &Self::moveDown);
}

void EditorEditStepSelectActionViewController::viewDidLoad() {
    EditionEditStepViewController::viewDidLoad();
    reloadSelection();
}

void EditorEditStepSelectActionViewController::setupComponents() {
    auto table = m_tableView.get();
    table->setAllowsColumnReordering(false);
    table->sizeToFit();
    table->reloadData();
    reloadSelection();
    table->setTarget(selfRef());
    // A double click acts like choosing the row and continuing; the name must match the one in
    // registerActions.
    table->setDoubleAction("selectAndContinue:");
}

void EditorEditStepSelectActionViewController::setup(
    const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController) {
    EditionEditStepViewController::setup(valuesInterfaceController);
    auto sheet = this->valuesInterfaceController();
    if (!sheet) return;
    const auto* set = sheet->cache().currentValueSet();
    // The old list goes before the set is checked, so a missing or empty set leaves no rows from
    // an earlier one.
    m_actionEditions.clear();
    if (set && !set->tagItems.empty())
        m_actionEditions =
            EditorClasses::editionViewControllerType(*set->tagItems.front()).supportedFlatActionEditions();
    // The choice comes back from the cache, so returning to this page shows the action picked
    // before.
    m_flatActionEdition = sheet->cache().flatEdition;
    if (!isViewLoaded()) return;
    auto table = m_tableView.get();
    // Reloading may change the table's selection; without the flag the handler would overwrite the
    // choice just restored from the cache.
    m_isReloading = true;
    table->reloadData();
    m_isReloading = false;
    reloadSelection();
    // Scrolling to the chosen row happens only here and not in reloadSelection, so the list does
    // not jump while the user picks rows.
    if (auto row = table->selectedRowIndexes().first())
        quillet::centreRow(*table, static_cast<int>(*row), false);
}

// Makes the table follow m_flatActionEdition: the cells are reloaded first to move the mark, then
// the matching row is selected. With the second of three actions chosen, rows holds index 1;
// without a choice it stays empty and no row is selected.
void EditorEditStepSelectActionViewController::reloadSelection() {
    if (!isViewLoaded()) return;
    auto table = m_tableView.get();
    quillet::reloadFirstColumnData(*table);
    foundation::IndexSet rows;
    if (m_flatActionEdition)
        rows = quillet::indexes(m_actionEditions,
                                [&](const FlatActionEdition& e) { return e == *m_flatActionEdition; });
    m_isReloading = true;
    quillet::selectOnlyRows(*table, rows);
    m_isReloading = false;
}

// Turns no choice into the preset that keeps the current value, so the cache holds a valid action
// even after the row is deselected.
FlatActionEdition EditorEditStepSelectActionViewController::choiceOrKeep() const {
    return m_flatActionEdition.value_or(
        FlatActionEdition::presetEdition(FlatPresetEdition::keepCurrentValue));
}

std::optional<EditorEditionCache::Step>
EditorEditStepSelectActionViewController::nextEditorEditionStep() const {
    // The answer comes from the cache, not from m_flatActionEdition, so a choice must be written
    // there before the sheet asks for the next step. An action without settings gives no next
    // step.
    auto sheet = valuesInterfaceController();
    if (sheet && sheet->cache().flatEdition.hasAdditionalSettings())
        return EditorEditionCache::Step::actionEdition;
    return std::nullopt;
}

void EditorEditStepSelectActionViewController::saveEditorChangesToCache(bool apply) {
    auto sheet = valuesInterfaceController();
    if (!sheet) return;
    sheet->cache().flatEdition = choiceOrKeep();
    if (apply) applyQuickAction();
}

// Builds one preset entry for each tag of the set and applies them to the set's editors in a
// queued task. Three tags give three entries with the same edition, told apart by tag name.
void EditorEditStepSelectActionViewController::applyQuickAction() {
    auto sheet = valuesInterfaceController();
    if (!sheet) return;
    const auto* set = sheet->cache().currentValueSet();
    // Date distribution must be ruled out before flatPresetEdition() is dereferenced below, as it
    // is not a preset.
    if (!set || !m_flatActionEdition || m_flatActionEdition->isDateDistribution()) return;
    auto edition = m_flatActionEdition->flatPresetEdition()->unflat();
    // A preset that has no edition behind it queues no task.
    if (!edition) return;
    std::vector<ledgerine::PresetItemEntry> entries;
    for (const auto* item : set->tagItems)
        entries.emplace_back(item->name(), *edition);
    // Editors and entries are captured by value, because set points into the sheet's cache, which
    // may change before the task runs.
    ledgerine::EditionTask::queue([editors = ledgerine::tagEditors(*set), entries] {
        ledgerine::applyPresetEntries(editors, entries);
    });
}

void EditorEditStepSelectActionViewController::selectAndContinue(const foundation::Ref<foundation::Object>&) {
    if (auto sheet = valuesInterfaceController()) sheet->continueEdition(selfRef());
}

// Arrow keys that reach the page arrive here through keyDown and interpretKeyEvents; passing them
// to the table moves the selection, and the choice then follows through the selection handler.
void EditorEditStepSelectActionViewController::moveUp(const foundation::Ref<foundation::Object>& sender) {
    forwardMoveToTable("moveUp:", sender, m_tableView.get().get());
}

void EditorEditStepSelectActionViewController::moveDown(const foundation::Ref<foundation::Object>& sender) {
    forwardMoveToTable("moveDown:", sender, m_tableView.get().get());
}

foundation::Ref<appkit::View> EditorEditStepSelectActionViewController::viewFor(
    appkit::TableView& table, const foundation::Ref<appkit::TableColumn>& column, int row) {
    if (!column || column->identifier() != EditorSelectActionTableCellView::columnIdentifier())
        return nullptr;
    return makeActionTableCellView(table, row);
}

foundation::Ref<appkit::View>
EditorEditStepSelectActionViewController::makeActionTableCellView(appkit::TableView& table, int row) {
    // A row outside the list yields no action, and the cell is then returned without being filled.
    auto action = quillet::safe(m_actionEditions, row);
    auto view = table.makeView(EditorSelectActionTableCellView::defaultIdentifier(), selfRef());
    if (auto cell = foundation::dynamicCast<EditorSelectActionTableCellView>(view); cell && action) {
        cell->setObjectValue(*action);
        // The mark compares with m_flatActionEdition and not with the table's selection, which is
        // why reloadSelection has to reload the cells after each change.
        cell->setSelected(m_flatActionEdition && *action == *m_flatActionEdition);
    }
    return view;
}

foundation::Ref<appkit::TableRowView>
EditorEditStepSelectActionViewController::rowViewForRow(appkit::TableView& table, int) {
    return FileTableRowView::reusedOrMade(table);
}

void EditorEditStepSelectActionViewController::tableViewSelectionDidChange(const foundation::Notification&) {
    if (m_isReloading || !isViewLoaded()) return;
    // Reset before reading the selection, so that deselecting the row leaves no choice and
    // canSaveEditorChangesAndContinue turns false.
    m_flatActionEdition.reset();
    if (auto first = m_tableView->selectedRowIndexes().first())
        m_flatActionEdition = quillet::safe(m_actionEditions, static_cast<long long>(*first));
    reloadSelection();
    if (auto sheet = valuesInterfaceController()) {
        // The cache is written before the sheet refreshes, since nextEditorEditionStep looks there
        // to tell whether a settings page follows.
        sheet->cache().flatEdition = choiceOrKeep();
        sheet->reloadEditionComponents();
    }
}

} // namespace velloran
