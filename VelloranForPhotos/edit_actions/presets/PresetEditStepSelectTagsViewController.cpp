/*
 * Lets the user search the tags and choose the one a preset entry is about. The search engine owns
 * the list the table shows: a new search text goes to the engine, and its callbacks reload the
 * table and the progress indicator. The chosen tag is remembered by name and not by row, because a
 * search can move or remove its row. A selection change updates that name, then the wizard's
 * cache, then the wizard's controls. The cached action is adjusted along with the tag, so the two
 * are written together.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetEditStepSelectTagsViewController.h>

#include <VelloranForPhotos/edit_actions/PresetSelectTagNameTableCellView.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditionCache.h>
#include <VelloranForPhotos/edit_actions/presets/PresetWizardInterfaceController.h>
#include <VelloranForPhotos/editors/EditorClass.h>
#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/GenericEditionViewController.h>
#include <VelloranForPhotos/kit/FileTableRowView.h>
#include <VelloranForPhotos/tag_panels/TagItemSearchEngine.h>

#include <ledgerine/values/TagwrightExtensions.h>

#include <quillet/ui/TableHelpers.h>
#include <quillet/ui/ViewHelpers.h>

#include <appkit/OutletTable.h>
#include <appkit/ProgressIndicator.h>
#include <appkit/SearchField.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/Window.h>

#include <foundation/ActionTable.h>
#include <foundation/Fatal.h>

#include <algorithm>

namespace velloran {

using foundation::Ref;

void PresetEditStepSelectTagsViewController::registerOutlets(appkit::OutletTable& table) {
    using Self = PresetEditStepSelectTagsViewController;
    table.add("tableView", &Self::m_tableView);
    table.add("searchField", &Self::m_searchField);
    table.add("progressIndicator", &Self::m_progressIndicator);
}

void PresetEditStepSelectTagsViewController::registerActions(foundation::ActionTable& table) {
    using Self = PresetEditStepSelectTagsViewController;
    table.add("selectAndContinue:", &Self::selectAndContinue);
    table.add("searchString:", &Self::searchString);
    table.add("moveUp:", &Self::moveUp);
    table.add("moveDown:", &Self::moveDown);
}

// The engine is made this early because the view methods and the table's data source use it
// without a null check.
void PresetEditStepSelectTagsViewController::didInit() {
    PresetEditStepViewController::didInit();
    m_searchEngine = foundation::make<TagItemSearchEngine>();
}

// Starts the first search with whatever text the field holds, so the list is filled without the
// user typing.
void PresetEditStepSelectTagsViewController::viewDidLoad() {
    PresetEditStepViewController::viewDidLoad();
    m_searchEngine->reloadTagItems(m_searchField.get()->stringValue());
}

void PresetEditStepSelectTagsViewController::setupComponents() {
    const auto& table = m_tableView.get();
    table->setAllowsColumnReordering(false);
    table->sizeToFit();
    table->reloadData();
    reloadSelection();
    table->setTarget(selfRef());
    table->setDoubleAction("selectAndContinue:");
    m_progressIndicator.get()->setHidden(true);
    using Self = PresetEditStepSelectTagsViewController;
    // This controller holds the engine and the engine holds the callbacks, so a strong capture
    // would keep both alive in a cycle. Each callback locks the weak reference and does nothing
    // once the controller is gone.
    foundation::Weak<Self> weak = weakSelf<Self>();
    m_searchEngine->registerOnStateChange([weak] {
        if (auto self = weak.lock()) self->showSearchState();
    });
    m_searchEngine->registerOnTagItemChange([weak] {
        auto self = weak.lock();
        if (!self) return;
        // While the flag is set, tableViewSelectionDidChange returns at once. Without it, a
        // selection change reported during reloadData would be taken for a user's pick and
        // overwrite the chosen name and the cache.
        self->m_isUpdatingTags = true;
        self->m_tableView.get()->reloadData();
        self->m_isUpdatingTags = false;
        // The rows are new, so the selection is looked up again by name before it is centred: a
        // tag that stood at row 12 may be at row 0 after a search.
        self->reloadSelection();
        self->centreSelection();
        self->showSearchState();
    });
}

void PresetEditStepSelectTagsViewController::reloadComponents() {
    showSearchState();
}

// Visibility and animation follow the same reading of isSearching, so the indicator does not spin
// while hidden.
void PresetEditStepSelectTagsViewController::showSearchState() {
    const auto& indicator = m_progressIndicator.get();
    const bool searching = m_searchEngine->isSearching();
    indicator->setHidden(!searching);
    quillet::setAnimating(*indicator, searching);
}

void PresetEditStepSelectTagsViewController::centreSelection() {
    const auto& table = m_tableView.get();
    if (auto first = table->selectedRowIndexes().first())
        quillet::centreRow(*table, static_cast<int>(*first), false);
}

// Selects the rows whose item bears the chosen name. Items may be null and are tested before their
// name is read. If the current search result lacks the tag, the index set stays empty and no row
// is selected.
void PresetEditStepSelectTagsViewController::reloadSelection() {
    const auto& table = m_tableView.get();
    quillet::reloadFirstColumnData(*table);
    foundation::IndexSet rows;
    if (m_selectedTagName) {
        const auto& items = m_searchEngine->tagItems();
        for (std::size_t row = 0; row < items.size(); ++row)
            if (items[row] && items[row]->name() == *m_selectedTagName) rows.insert(row);
    }
    quillet::selectOnlyRows(*table, rows);
}

// Takes the starting choice from the tag in the cache; without a controller or a cached tag
// nothing is chosen.
void PresetEditStepSelectTagsViewController::setup(
    const Ref<PresetEditEditionInterfaceController>& presetEditEditionindowController) {
    PresetEditStepViewController::setup(presetEditEditionindowController);
    const auto* tagItem =
        presetEditEditionindowController ? presetEditEditionindowController->cacheTagItem() : nullptr;
    m_selectedTagName = tagItem ? std::optional(tagItem->name()) : std::nullopt;
    reloadSelection();
    centreSelection();
    focusEditorComponents();
}

// Writes the tag and a fitting action to the cache. An action still offered for the new tag is
// kept; otherwise it falls back to keepCurrentValue. If the cache holds A and the new tag offers
// only keepCurrentValue and B, A is replaced by keepCurrentValue. When no tag is chosen or the
// name finds no item, the cached tag becomes null and the action stays as it was.
void PresetEditStepSelectTagsViewController::commitSelectedTag() {
    auto* wizard = PresetWizardInterfaceController::of(presetWindowController());
    if (!wizard) return;
    auto& cache = wizard->cache();
    const auto* tagItem = m_selectedTagName ? ledgerine::item(*m_selectedTagName) : nullptr;
    if (tagItem) {
        const auto candidate = cache.flatEdition.value_or(FlatPresetEdition::keepCurrentValue);
        const auto offered = EditorClasses::actionViewControllerType(*tagItem).supportedFlatPresetEditions();
        cache.flatEdition = std::find(offered.begin(), offered.end(), candidate) != offered.end()
                                ? candidate
                                : FlatPresetEdition(FlatPresetEdition::keepCurrentValue);
    }
    cache.tagItem = tagItem;
}

// The flag is ignored because this page only fills the cache and does not save the entry,
// whichever value is passed.
void PresetEditStepSelectTagsViewController::saveChangesToPresetEditionCache(bool) {
    commitSelectedTag();
}

void PresetEditStepSelectTagsViewController::focusEditorComponents() {
    focus(m_tableView.ifConnected());
}

// As on the action page, the overrides for editing an editor's values stop with an error, since
// this page serves presets only.
void PresetEditStepSelectTagsViewController::setup(const Ref<EditorEditValuesInterfaceController>&) {
    foundation::fatal("Editor quick actions is not supported");
}

bool PresetEditStepSelectTagsViewController::canSaveEditorEditionChangesAndContinue() const {
    foundation::fatal("Editor quick actions is not supported");
}

void PresetEditStepSelectTagsViewController::saveChangesToEditorEditionCache(bool) {
    foundation::fatal("Editor quick actions is not supported");
}

void PresetEditStepSelectTagsViewController::selectAndContinue(const Ref<foundation::Object>&) {
    if (auto* wizard = PresetWizardInterfaceController::of(presetWindowController()))
        wizard->continueEdition(selfRef());
}

// Only starts the search; the table is reloaded later, when the engine reports changed items
// through the callback set in setupComponents.
void PresetEditStepSelectTagsViewController::searchString(const Ref<foundation::Object>&) {
    m_searchEngine->reloadTagItems(m_searchField.get()->stringValue());
}

// Arrow keys become moveUp: and moveDown: here and are handed to the table, so the list can be
// walked from the keyboard.
void PresetEditStepSelectTagsViewController::keyDown(const appkit::Event& event) {
    interpretKeyEvents({event});
}

void PresetEditStepSelectTagsViewController::moveUp(const Ref<foundation::Object>& sender) {
    m_tableView.get()->moveUp(sender);
}

void PresetEditStepSelectTagsViewController::moveDown(const Ref<foundation::Object>& sender) {
    m_tableView.get()->moveDown(sender);
}

int PresetEditStepSelectTagsViewController::numberOfRows(appkit::TableView&) {
    return static_cast<int>(m_searchEngine->tagItems().size());
}

Ref<appkit::View> PresetEditStepSelectTagsViewController::viewFor(appkit::TableView&,
                                                                  const Ref<appkit::TableColumn>& column,
                                                                  int row) {
    if (!column || column->identifier() != PresetSelectTagNameTableCellView::columnIdentifier())
        return nullptr;
    return makeNameTableCellView(row);
}

// A row outside the list is treated like a null item: the cell is given null and marked
// unselected, so a reused cell does not go on showing its former tag.
Ref<appkit::View> PresetEditStepSelectTagsViewController::makeNameTableCellView(int row) {
    const auto& items = m_searchEngine->tagItems();
    auto view = m_tableView.get()->makeView(PresetSelectTagNameTableCellView::defaultIdentifier(), selfRef());
    if (auto cell = foundation::dynamicCast<PresetSelectTagNameTableCellView>(view)) {
        const auto* item = row >= 0 && static_cast<std::size_t>(row) < items.size() ? items[row] : nullptr;
        cell->setObjectValue(item);
        cell->setSelected(item && m_selectedTagName && item->name() == *m_selectedTagName);
    }
    return view;
}

Ref<appkit::TableRowView> PresetEditStepSelectTagsViewController::rowViewForRow(appkit::TableView& table,
                                                                                int) {
    return FileTableRowView::reusedOrMade(table);
}

// The name is set before reloadSelection compares against it, and the cache before the wizard
// refreshes its controls. If the first selected row is 3, the name of items[3] is taken; no
// selection, a row past the end or a null item clears the choice, and commitSelectedTag then
// clears the cached tag.
void PresetEditStepSelectTagsViewController::tableViewSelectionDidChange(const foundation::Notification&) {
    if (m_isUpdatingTags) return;
    const auto& items = m_searchEngine->tagItems();
    const auto first = m_tableView.get()->selectedRowIndexes().first();
    const auto* item = first && *first < items.size() ? items[*first] : nullptr;
    m_selectedTagName = item ? std::optional(item->name()) : std::nullopt;
    reloadSelection();
    commitSelectedTag();
    if (auto* wizard = PresetWizardInterfaceController::of(presetWindowController()))
        wizard->reloadEditionComponents();
}

} // namespace velloran
