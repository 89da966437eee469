/*
 * Lets the user pick the tag whose value is to be copied, with a formatter and an insertion mode,
 * and keeps the choice in m_settings. The page works for two hosts, the preset wizard and the
 * edit-values sheet: each has its own setup() and save method, and both setups meet in
 * showSourceTags(). The table rows come from m_searchEngine, which reports new results through a
 * callback that reloads the table and selects the chosen tag again by name. Selection changes made
 * by the code itself are masked with m_isReloadingTable, so that they are not taken for a choice
 * by the user.
 */
#include <VelloranForPhotos/edit_actions/PresetEditStepCopyOtherValueViewController.h>

#include <VelloranForPhotos/edit_actions/EditorEditValuesInterfaceController.h>
#include <VelloranForPhotos/edit_actions/PresetSelectTagNameTableCellView.h>
#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/GenericEditionViewController.h>
#include <VelloranForPhotos/kit/FileTableRowView.h>
#include <VelloranForPhotos/kit/SheetSupport.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>
#include <VelloranForPhotos/tag_panels/TagItemSearchEngine.h>

#include <ledgerine/editions/PresetItemEntry.h>
#include <ledgerine/model/TagEditorEditions.h>
#include <ledgerine/tables/ValueSet.h>
#include <ledgerine/tasks/EditionTask.h>

#include <quillet/CollectionHelpers.h>
#include <quillet/ui/CaseLists.h>
#include <quillet/ui/TableHelpers.h>
#include <quillet/ui/ViewHelpers.h>

#include <tagwright/TagItem.h>

#include <appkit/OutletTable.h>
#include <appkit/PopUpButton.h>
#include <appkit/ProgressIndicator.h>
#include <appkit/SearchField.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>

namespace velloran {

using Settings = PresetEditStepCopyOtherValueViewController::Settings;

namespace {

std::string formatterTitle(const Settings::Formatter& formatter) {
    switch (formatter) {
    case Settings::Formatter::raw:
        return localized("PresetEditionCopyOtherValueFormatterRaw");
    case Settings::Formatter::pretty:
        return localized("PresetEditionCopyOtherValueFormatterPretty");
    }
    return {};
}

std::string insertionTitle(const Settings::Insertion& insertion) {
    switch (insertion) {
    case Settings::Insertion::replace:
        return localized("PresetEditionCopyOtherValueInsertionReplace");
    case Settings::Insertion::prepend:
        return localized("PresetEditionCopyOtherValueInsertionPrepend");
    case Settings::Insertion::append:
        return localized("PresetEditionCopyOtherValueInsertionAppend");
    }
    return {};
}

// The set the sheet edits: filtered, else as opened.
const ledgerine::ValueSet* sheetValueSet(EditorEditValuesInterfaceController& sheet) {
    return sheet.cache().currentValueSet();
}

} // namespace

// Starts with a real tag name, so m_settings can be saved before a row has been picked. The
// wizard's stored settings may replace this default in setup(); the sheet's setup() reads none and
// keeps it.
PresetEditStepCopyOtherValueViewController::PresetEditStepCopyOtherValueViewController()
    : m_settings(tagwright::TagItem::itemEXIFImageDescription().name(), Settings::Insertion::replace) {}

void PresetEditStepCopyOtherValueViewController::registerOutlets(appkit::OutletTable& table) {
    using Self = PresetEditStepCopyOtherValueViewController;
    table.add("formatterPopUpButton", &Self::m_formatterPopUpButton);
    table.add("insertionPopUpButton", &Self::m_insertionPopUpButton);
    table.add("tableView", &Self::m_tableView);
    table.add("searchField", &Self::m_searchField);
    table.add("progressIndicator", &Self::m_progressIndicator);
}

void PresetEditStepCopyOtherValueViewController::registerActions(foundation::ActionTable& table) {
    using Self = PresetEditStepCopyOtherValueViewController;
    table.add("selectAndContinue:", &Self::selectAndContinue);
    table.add("changeInsertion:", &Self::changeInsertion);
    table.add("changeFormatter:", &Self::changeFormatter);
    table.add("searchString:", &Self::searchString);
    table.add("moveUp:", &Self::moveUp);
    table.add("moveDown:", &Self::moveDown);
}

void PresetEditStepCopyOtherValueViewController::didInit() {
    PresetEditStepViewController::didInit();
    // The engine is made here, ahead of the view, because the table's data methods and
    // setupComponents() use it without a null test.
    m_searchEngine = foundation::make<TagItemSearchEngine>();
}

void PresetEditStepCopyOtherValueViewController::setupComponents() {
    auto table = m_tableView.get();
    table->setAllowsColumnReordering(false);
    table->sizeToFit();
    table->reloadData();
    table->setTarget(selfRef());
    table->setDoubleAction("selectAndContinue:");
    // The controller holds the engine and the engine holds these callbacks, so a strong reference
    // in them would form a cycle and keep both alive.
    auto weak = weakSelf<PresetEditStepCopyOtherValueViewController>();
    m_searchEngine->registerOnStateChange([weak] {
        if (auto self = weak.lock()) self->reloadProgress();
    });
    m_searchEngine->registerOnTagItemChange([weak] {
        if (auto self = weak.lock()) self->didPublishResults();
    });
}

void PresetEditStepCopyOtherValueViewController::reloadComponents() {
    reloadProgress();
}

void PresetEditStepCopyOtherValueViewController::reloadProgress() {
    if (!isViewLoaded()) return;
    bool searching = m_searchEngine->isSearching();
    m_progressIndicator->setHidden(!searching);
    quillet::setAnimating(*m_progressIndicator, searching);
}

// Runs when the engine reports a changed list. A tag's row depends on the search, for instance row
// 12 in the full list and row 0 after typing part of its name, so the selection is rebuilt from
// m_settings.tagName and not from the old row.
void PresetEditStepCopyOtherValueViewController::didPublishResults() {
    if (!isViewLoaded()) return;
    auto table = m_tableView.get();
    // Reloading can change the selection. Without the flag, tableViewSelectionDidChange() could
    // store a tag the user did not pick.
    m_isReloadingTable = true;
    table->reloadData();
    m_isReloadingTable = false;
    reloadSourceTagSelection();
    // There is no selected row when the results lack the chosen tag, and the table is then not
    // scrolled.
    if (auto row = table->selectedRowIndexes().first())
        quillet::centreRow(*table, static_cast<int>(*row), false);
    reloadProgress();
}

void PresetEditStepCopyOtherValueViewController::startSearch() {
    if (!isViewLoaded()) return;
    m_searchEngine->reloadTagItems(m_searchField->stringValue());
}

// Rebuilds the lists behind the two pop-up buttons. They are filled even before the view is
// loaded; the buttons follow only when it is.
void PresetEditStepCopyOtherValueViewController::reloadSettingsChoices() {
    m_allFormatters.assign(Settings::allFormatters.begin(), Settings::allFormatters.end());
    m_allInsertions.assign(ledgerine::PresetEdition::allInsertions.begin(),
                           ledgerine::PresetEdition::allInsertions.end());
    // Despite its name, m_sourceTagItems holds the tags that receive the value, not those offered
    // in the table. The first of them decides: if its editor cannot append or prepend, the list
    // shrinks to the first entry of allInsertions.
    if (m_sourceTagItems && !m_sourceTagItems->empty()) {
        const auto& editor = EditorClasses::editionViewControllerType(*m_sourceTagItems->front());
        if (!editor.supportsAppendPrependAction()) m_allInsertions = {m_allInsertions.front()};
    }
    if (!isViewLoaded()) return;
    quillet::setCaseList<Settings::Formatter>(*m_formatterPopUpButton, m_allFormatters, formatterTitle);
    quillet::setCaseList<Settings::Insertion>(*m_insertionPopUpButton, m_allInsertions, insertionTitle);
}

// Must follow reloadSettingsChoices(), because the selection is looked up in the lists built
// there.
void PresetEditStepCopyOtherValueViewController::reloadSettingsSelection() {
    if (!isViewLoaded()) return;
    quillet::selectCase(*m_formatterPopUpButton, m_allFormatters, m_settings.formatter);
    quillet::selectCase(*m_insertionPopUpButton, m_allInsertions, m_settings.insertion);
}

// Makes the table show m_settings.tagName. Reloading the first column redraws the chosen mark in
// the cells, and the matching rows are then selected: with results A, B, C and the name B, that is
// row 1. No match leaves no row selected and m_settings as it was.
void PresetEditStepCopyOtherValueViewController::reloadSourceTagSelection() {
    if (!isViewLoaded()) return;
    auto table = m_tableView.get();
    quillet::reloadFirstColumnData(*table);
    auto rows = quillet::indexes(m_searchEngine->tagItems(), [&](const tagwright::TagItem* item) {
        return item && item->name() == m_settings.tagName;
    });
    m_isReloadingTable = true;
    quillet::selectOnlyRows(*table, rows);
    m_isReloadingTable = false;
}

void PresetEditStepCopyOtherValueViewController::setup(
    const foundation::Ref<PresetEditEditionInterfaceController>& presetEditEditionindowController) {
    PresetEditStepViewController::setup(presetEditEditionindowController);
    auto wizard = presetWindowController();
    if (!wizard || !wizard->cacheTagItem()) return;
    // Stored settings have to be in place before showSourceTags(), which selects the pop-up
    // entries and the row from m_settings.
    if (auto settings = wizard->cacheCopyTagValueSettings()) m_settings = *settings;
    showSourceTags({wizard->cacheTagItem()});
    if (isViewLoaded()) focus(m_tableView.get());
}

void PresetEditStepCopyOtherValueViewController::setup(
    const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController) {
    PresetEditStepViewController::setup(valuesInterfaceController);
    // The parameter has the same name as the method, so this-> is needed to reach the method.
    auto sheet = this->valuesInterfaceController();
    const auto* set = sheet ? sheetValueSet(*sheet) : nullptr;
    if (!set) return;
    showSourceTags(set->tagItems);
}

// Takes the edited tags from either host and brings the page in line with them. Choices come
// before their selection, which is looked up in them, and the search uses the text now in the
// field.
void PresetEditStepCopyOtherValueViewController::showSourceTags(
    std::vector<const tagwright::TagItem*> sources) {
    m_sourceTagItems = std::move(sources);
    reloadSettingsChoices();
    reloadSettingsSelection();
    startSearch();
    // Selects among the rows the engine holds at this moment; didPublishResults() repeats it when
    // the list changes.
    reloadSourceTagSelection();
    if (!isViewLoaded()) return;
    auto table = m_tableView.get();
    if (auto row = table->selectedRowIndexes().first())
        quillet::centreRow(*table, static_cast<int>(*row), false);
}

void PresetEditStepCopyOtherValueViewController::focusEditorComponents() {
    if (isViewLoaded()) focus(m_tableView.get());
}

// The settings reach the wizard's cache on any save, so they survive a move to another step. Only
// apply writes them on into the preset.
void PresetEditStepCopyOtherValueViewController::saveChangesToPresetEditionCache(bool apply) {
    auto wizard = presetWindowController();
    if (!wizard) return;
    wizard->setCacheCopyTagValueSettings(m_settings);
    if (apply) wizard->saveCacheEdition();
}

// Does nothing without apply, as these settings are not stored in the sheet's cache. With apply,
// each tag of the set gets an entry with the same edition: two tags give two entries that both
// copy from m_settings.tagName. Editors and entries are captured by value, so the task does not
// depend on this page.
void PresetEditStepCopyOtherValueViewController::saveChangesToEditorEditionCache(bool apply) {
    auto sheet = valuesInterfaceController();
    if (!apply || !sheet) return;
    const auto* set = sheetValueSet(*sheet);
    if (!set) return;
    auto edition = ledgerine::PresetEdition::copyTagValue(m_settings);
    std::vector<ledgerine::PresetItemEntry> entries;
    for (const auto* item : set->tagItems)
        entries.emplace_back(item->name(), edition);
    ledgerine::EditionTask::queue([editors = ledgerine::tagEditors(*set), entries] {
        ledgerine::applyPresetEntries(editors, entries);
    });
}

void PresetEditStepCopyOtherValueViewController::selectAndContinue(
    const foundation::Ref<foundation::Object>&) {}

// A button without a valid selection falls back to the first formatter. The result stays in
// m_settings; the wizard's cache receives it with the next row selection or save.
void PresetEditStepCopyOtherValueViewController::changeFormatter(const foundation::Ref<foundation::Object>&) {
    m_settings.formatter = quillet::selectedCase(*m_formatterPopUpButton, m_allFormatters)
                               .value_or(Settings::allFormatters.front());
    reloadSettingsChoices();
    reloadSettingsSelection();
    startSearch();
    reloadSourceTagSelection();
}

// Like changeFormatter(), but the fallback is replace, the same insertion the constructor starts
// with.
void PresetEditStepCopyOtherValueViewController::changeInsertion(const foundation::Ref<foundation::Object>&) {
    m_settings.insertion = quillet::selectedCase(*m_insertionPopUpButton, m_allInsertions)
                               .value_or(Settings::Insertion::replace);
    reloadSettingsChoices();
    reloadSettingsSelection();
    startSearch();
    reloadSourceTagSelection();
}

void PresetEditStepCopyOtherValueViewController::searchString(const foundation::Ref<foundation::Object>&) {
    startSearch();
}

// interpretKeyEvents() translates arrow keys into moveUp: and moveDown:, which the two methods
// below pass on to the table. The selection can thus be moved by key events that arrive here and
// not at the table.
void PresetEditStepCopyOtherValueViewController::keyDown(const appkit::Event& event) {
    interpretKeyEvents({event});
}

void PresetEditStepCopyOtherValueViewController::moveUp(const foundation::Ref<foundation::Object>& sender) {
    forwardMoveToTable("moveUp:", sender, m_tableView.get().get());
}

void PresetEditStepCopyOtherValueViewController::moveDown(const foundation::Ref<foundation::Object>& sender) {
    forwardMoveToTable("moveDown:", sender, m_tableView.get().get());
}

// The count is read straight from the engine, so the table has to be reloaded whenever the
// engine's list changes, as didPublishResults() does.
int PresetEditStepCopyOtherValueViewController::numberOfRows(appkit::TableView&) {
    return static_cast<int>(m_searchEngine->tagItems().size());
}

foundation::Ref<appkit::View> PresetEditStepCopyOtherValueViewController::viewFor(
    appkit::TableView& table, const foundation::Ref<appkit::TableColumn>& column, int row) {
    if (!column || column->identifier() != PresetSelectTagNameTableCellView::columnIdentifier())
        return nullptr;
    return makeNameTableCellView(table, row);
}

foundation::Ref<appkit::View>
PresetEditStepCopyOtherValueViewController::makeNameTableCellView(appkit::TableView& table, int row) {
    // The lookup is bounds-checked: for a row outside the engine's list, or a null item, the view
    // is returned without being given a tag.
    auto item = quillet::safe(m_searchEngine->tagItems(), row);
    auto view = table.makeView(PresetSelectTagNameTableCellView::defaultIdentifier(), selfRef());
    if (auto cell = foundation::dynamicCast<PresetSelectTagNameTableCellView>(view); cell && item && *item) {
        cell->setObjectValue(*item);
        cell->setSelected((*item)->name() == m_settings.tagName);
    }
    return view;
}

foundation::Ref<appkit::TableRowView>
PresetEditStepCopyOtherValueViewController::rowViewForRow(appkit::TableView& table, int) {
    return FileTableRowView::reusedOrMade(table);
}

// Stores the user's pick, then refreshes the marks, which are drawn from m_settings.tagName. The
// selection set during that refresh comes back here with the flag raised and is ignored, so the
// two methods do not call each other endlessly.
void PresetEditStepCopyOtherValueViewController::tableViewSelectionDidChange(
    const foundation::Notification&) {
    if (m_isReloadingTable || !isViewLoaded()) return;
    auto first = m_tableView->selectedRowIndexes().first();
    // An empty selection keeps the chosen tag, so a search that hides its row does not lose it.
    if (!first) return;
    auto item = quillet::safe(m_searchEngine->tagItems(), static_cast<long long>(*first));
    if (!item || !*item) return;
    m_settings.tagName = (*item)->name();
    reloadSourceTagSelection();
    // The wizard's cache is updated at once, without waiting for a save; in the sheet, the pick
    // stays in m_settings until it is applied.
    if (auto wizard = presetWindowController()) wizard->setCacheCopyTagValueSettings(m_settings);
}

} // namespace velloran
