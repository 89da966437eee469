/*
 * Edits a tag by picking one of its choices from a searchable table. A load resets the state,
 * fills m_originalChoices, sets m_pickedValue and then calls reloadFilteredChoices(), which
 * derives the rows the table shows and selects the picked one. The table reads its rows from
 * m_filteredChoices alone, while a selection by the user travels back through
 * tableViewSelectionDidChange into m_pickedValue, which editedStringValue() reports. m_isReloading
 * separates the selection changes made by this code from those of the user.
 */
#include <VelloranForPhotos/editors/EnumEditionViewController.h>

#include "EditorClass_p.h"

#include <VelloranForPhotos/editors/EnumDescriptionTableCellView.h>
#include <VelloranForPhotos/kit/FileTableRowView.h>
#include <VelloranForPhotos/kit/StringSearch.h>

#include <ledgerine/editions/PresetEditionTableRowValue.h>
#include <ledgerine/tables/ValueSet.h>

#include <quillet/ui/TableHelpers.h>

#include <appkit/OutletTable.h>
#include <appkit/SearchField.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/Window.h>

#include <algorithm>

#include <tagwright/TagItem.h>

namespace velloran {

namespace {

// Used for both the cell and the search, so a search matches what the row shows. Value "2" with
// description "Center" gives "2: Center", found by its value or by its description.
std::string rowText(const tagwright::TagItem::Choice& choice) {
    return choice.value + ": " + choice.description;
}

} // namespace

EnumEditionViewController::EnumEditionViewController(const EditorClass& editorClass)
    : GenericEditionViewController(editorClass) {}

void EnumEditionViewController::registerOutlets(appkit::OutletTable& table) {
    table.add("valuesTableView", &EnumEditionViewController::m_valuesTableView);
    table.add("searchField", &EnumEditionViewController::m_searchField);
}

void EnumEditionViewController::registerActions(foundation::ActionTable& table) {
    table.add("searchString:", &EnumEditionViewController::searchString);
}

void EnumEditionViewController::setupComponents() {
    // A double click on a row sends validateEdition: with this controller as the target.
    m_valuesTableView->setTarget(selfRef());
    m_valuesTableView->setDoubleAction(foundation::Selector("validateEdition:"));
    m_isReloading = true;
    m_valuesTableView->reloadData();
    m_isReloading = false;
}

void EnumEditionViewController::viewDidLayout() {
    GenericEditionViewController::viewDidLayout();
    m_valuesTableView->sizeToFit();
}

// Returns to an empty, editable list with nothing picked. The choices and the pick are cleared
// before the reload, so the table drops its old rows and selects none. The search text is left
// alone and narrows the next list too.
void EnumEditionViewController::resetComponents() {
    m_canBeEdited = true;
    m_originalChoices.clear();
    m_filteredChoices.clear();
    m_pickedValue.reset();
    reloadFilteredChoices();
    m_valuesTableView->setFocusRingType(appkit::FocusRingType::defaultType);
}

void EnumEditionViewController::focusComponents() {
    // Does nothing until the view is loaded and the table connected; a view outside a window has
    // no first responder to set.
    if (!isViewLoaded() || !m_valuesTableView) return;
    if (auto window = view()->window()) window->makeFirstResponder(m_valuesTableView.ifConnected());
}

// Filters from the full list each time, never from the previous result, so shortening the search
// brings rows back. A search without words shows every choice.
void EnumEditionViewController::reloadFilteredChoices() {
    auto words = searchWords(m_searchField->stringValue());
    if (words.empty()) {
        m_filteredChoices = m_originalChoices;
    } else {
        m_filteredChoices.clear();
        std::copy_if(m_originalChoices.begin(), m_originalChoices.end(),
                     std::back_inserter(m_filteredChoices),
                     [&](const Choice& choice) { return search(rowText(choice), words); });
    }
    m_isReloading = true;
    m_valuesTableView->reloadData();
    m_isReloading = false;
    // Comes after the reload because the picked choice may now sit at another row, or at none.
    showPickedValue();
}

void EnumEditionViewController::showPickedValue() {
    // Set again here, as reloadFilteredChoices() has already cleared it. Without it, deselecting a
    // hidden choice would reach tableViewSelectionDidChange as an edit and erase the pick.
    m_isReloading = true;
    auto index = m_pickedValue ? valueIndexFromString(*m_pickedValue) : std::nullopt;
    // -1 stands for no row: nothing is picked, or the search hides the pick.
    quillet::selectOnlyRow(*m_valuesTableView, index ? static_cast<int>(*index) : -1);
    quillet::scrollToFirstSelectedRow(*m_valuesTableView);
    m_isReloading = false;
}

// The index counts filtered rows, not original choices. With values 1, 2, 3 narrowed to 1 and 3,
// "3" gives 1 and "2" gives none. The first match wins if a value occurs twice.
std::optional<std::size_t> EnumEditionViewController::valueIndexFromString(const std::string& value) const {
    auto found = std::find_if(m_filteredChoices.begin(), m_filteredChoices.end(),
                              [&](const Choice& choice) { return choice.value == value; });
    if (found == m_filteredChoices.end()) return std::nullopt;
    return static_cast<std::size_t>(found - m_filteredChoices.begin());
}

// The reverse of valueIndexFromString, also over the filtered rows; an index past the end gives
// none.
std::optional<std::string> EnumEditionViewController::stringFromValueIndex(std::size_t index) const {
    if (index >= m_filteredChoices.size()) return std::nullopt;
    return m_filteredChoices[index].value;
}

void EnumEditionViewController::searchString(const foundation::Ref<foundation::Object>&) {
    reloadFilteredChoices();
}

namespace {

// The value when it is one of the choices; a value that is none of them is no pick.
std::optional<std::string> choiceValue(const std::vector<tagwright::TagItem::Choice>& choices,
                                       const std::string& value) {
    bool isChoice =
        std::any_of(choices.begin(), choices.end(),
                    [&](const tagwright::TagItem::Choice& choice) { return choice.value == value; });
    return isChoice ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

// The reset comes first, so a null value set leaves an empty list instead of the previous tag's
// choices.
void EnumEditionViewController::loadTagValueSet(const ledgerine::ValueSet* valueSet) {
    resetComponents();
    if (!valueSet) return;
    m_canBeEdited = valueSet->isEditable;
    m_originalChoices = valueSet->choices;
    // A list that cannot be edited shows no focus ring, in step with selectionShouldChange, which
    // then refuses the user's selection.
    m_valuesTableView->setFocusRingType(m_canBeEdited ? appkit::FocusRingType::defaultType
                                                      : appkit::FocusRingType::none);
    // Set before the reload below, which selects the row of the pick. Without a single value the
    // pick stays empty from the reset.
    if (auto value = valueSet->value.oneValue()) m_pickedValue = choiceValue(m_originalChoices, *value);
    reloadFilteredChoices();
}

// Only an edition with custom value settings fills the list; another kind, or no row, leaves it
// empty. The list stays editable, as resetComponents() set it.
void EnumEditionViewController::loadPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue) {
    resetComponents();
    const auto* settings = rowValue ? rowValue->edition.customValueSettings() : nullptr;
    if (!settings) return;
    m_originalChoices = rowValue->tagItem->makeFilteredChoices();
    m_pickedValue = choiceValue(m_originalChoices, settings->value);
    reloadFilteredChoices();
}

// Having no pick is reported as an empty string, never as nullopt. That includes a loaded value
// that is none of the choices.
std::optional<std::string> EnumEditionViewController::editedStringValue() const {
    return m_pickedValue.value_or(std::string());
}

int EnumEditionViewController::numberOfRows(appkit::TableView&) {
    return static_cast<int>(m_filteredChoices.size());
}

foundation::Ref<appkit::View>
EnumEditionViewController::viewFor(appkit::TableView&, const foundation::Ref<appkit::TableColumn>& column,
                                   int row) {
    if (!column || column->identifier() != EnumDescriptionTableCellView::columnIdentifier()) return nullptr;
    return makeDescriptionTableCellView(row);
}

foundation::Ref<appkit::View> EnumEditionViewController::makeDescriptionTableCellView(int row) {
    auto view = m_valuesTableView->makeView(EnumDescriptionTableCellView::defaultIdentifier(), selfRef());
    auto cell = foundation::dynamicCast<EnumDescriptionTableCellView>(view);
    // The sign is tested before the cast, which would turn a negative row into a huge index. A row
    // out of range still gets its view, but no text is set on it.
    if (cell && row >= 0 && static_cast<std::size_t>(row) < m_filteredChoices.size())
        cell->setObjectValue(rowText(m_filteredChoices[static_cast<std::size_t>(row)]));
    return view;
}

foundation::Ref<appkit::TableRowView> EnumEditionViewController::rowViewForRow(appkit::TableView& table,
                                                                               int) {
    return FileTableRowView::reusedOrMade(table);
}

// Turns the selected row into its value at once, since the row number holds only until the next
// search. When the user deselects the row, the pick is cleared, and that counts as an edit as
// well.
void EnumEditionViewController::tableViewSelectionDidChange(const foundation::Notification&) {
    if (m_isReloading) return;
    auto first = m_valuesTableView->selectedRowIndexes().first();
    m_pickedValue = first ? stringFromValueIndex(*first) : std::nullopt;
    userDidEditValue();
}

// Built on the first call and shared by later ones. The controller is written with velloran::
// because the plain name here finds this function, not the class.
const EditorClass& EditorClasses::EnumEditionViewController() {
    static const detail::FormattedValueClass editorClass(
        "EnumEditionViewController", "EnumEditionView",
        detail::editorType<velloran::EnumEditionViewController>(),
        [](const tagwright::TagItem& item, const std::string& value) {
            // The title of the choice the value is, or the value when it is none of the choices.
            auto index = item.index(value);
            // The index is checked against the titles too, so a choice without a title falls back
            // to the raw value.
            auto titles = item.choiceTitles();
            return index && *index < titles.size() ? titles[*index] : value;
        });
    return editorClass;
}

} // namespace velloran
