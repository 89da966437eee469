/*
 * Lets the user pick a country for a tag from a searchable table. The picked code in m_pickedValue
 * is the truth, and the table selection merely shows it: a search changes m_filteredCountries and
 * the selection, but not the pick. Loading a value resets the editor and then picks the stored
 * code, while a selection made by the user sets the pick and reports an edit. The flag
 * m_isReloading tells these two apart and has to be set around each change the code makes to the
 * table.
 */
#include <VelloranForPhotos/editors/CountryEditionViewController.h>

#include "EditorClass_p.h"

#include <VelloranForPhotos/editors/CountryNameTableCellView.h>
#include <VelloranForPhotos/kit/FileTableRowView.h>
#include <VelloranForPhotos/kit/ModelAdditions.h>
#include <VelloranForPhotos/kit/StringSearch.h>

#include <ledgerine/editions/PresetEditionTableRowValue.h>
#include <ledgerine/tables/ValueSet.h>

#include <quillet/ui/TableHelpers.h>

#include <appkit/OutletTable.h>
#include <appkit/SearchField.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/Window.h>

#include <foundation/Text.h>

#include <algorithm>

#include <VelloranForPhotos/editors/TagItemDisplay.h>

namespace velloran {

using ledgerine::CountryCode;

// Built once, on the first call, and kept for the life of the program. Searches copy from this
// list, so filtered results keep its order without sorting again.
const std::vector<CountryCode>& CountryEditionViewController::sortedCountries() {
    static const std::vector<CountryCode> countries = [] {
        // Pairs each country with its name, so the localized name is looked up once per country
        // and not again in each comparison.
        struct Named {
            CountryCode country;
            std::string name;
        };
        std::vector<Named> named;
        for (const auto& country : CountryCode::allCases())
            named.push_back({country, country.localizedName()});
        // True just when the first name sorts strictly before the second, as the sort requires;
        // countries with equal names keep the order of allCases().
        std::stable_sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
            return foundation::Text::compare(a.name, b.name) ==
                   foundation::ComparisonResult::orderedAscending;
        });
        std::vector<CountryCode> sorted;
        for (auto& entry : named)
            sorted.push_back(std::move(entry.country));
        return sorted;
    }();
    return countries;
}

CountryEditionViewController::CountryEditionViewController(const EditorClass& editorClass)
    : GenericEditionViewController(editorClass) {}

void CountryEditionViewController::registerOutlets(appkit::OutletTable& table) {
    table.add("valuesTableView", &CountryEditionViewController::m_valuesTableView);
    table.add("searchField", &CountryEditionViewController::m_searchField);
}

void CountryEditionViewController::registerActions(foundation::ActionTable& table) {
    table.add("searchString:", &CountryEditionViewController::searchString);
}

void CountryEditionViewController::setupComponents() {
    m_valuesTableView->sizeToFit();
    // The double action below is sent to the table's target, so both have to be set for a double
    // click on a row to reach this controller.
    m_valuesTableView->setTarget(selfRef());
    m_valuesTableView->setDoubleAction(foundation::Selector("validateEdition:"));
    // Reloading may change the selection; the flag keeps tableViewSelectionDidChange() from taking
    // that for a choice by the user.
    m_isReloading = true;
    m_valuesTableView->reloadData();
    m_isReloading = false;
}

void CountryEditionViewController::resetComponents() {
    m_canBeEdited = true;
    // The pick is dropped before the list is refilled, because reloadFilteredCountries() ends by
    // selecting the picked row again.
    m_pickedValue.reset();
    m_isReloading = true;
    quillet::selectOnlyRows(*m_valuesTableView, {});
    m_isReloading = false;
    m_valuesTableView->setFocusRingType(appkit::FocusRingType::defaultType);
    // Emptied before the reload below, which reads the field: a search left from the last tag
    // would otherwise hide countries.
    m_searchField->setStringValue("");
    reloadFilteredCountries();
}

void CountryEditionViewController::focusComponents() {
    if (!isViewLoaded() || !m_valuesTableView) return;
    if (auto window = view()->window()) window->makeFirstResponder(m_valuesTableView.ifConnected());
}

// Refills the rows from the search text, then shows the pick again, since its row number may have
// changed or its row may be gone.
void CountryEditionViewController::reloadFilteredCountries() {
    auto words = searchWords(m_searchField->stringValue());
    const auto& all = sortedCountries();
    // Without search words the whole list is shown; otherwise a country stays if searches()
    // accepts it for the words.
    if (words.empty()) {
        m_filteredCountries = all;
    } else {
        m_filteredCountries.clear();
        std::copy_if(all.begin(), all.end(), std::back_inserter(m_filteredCountries),
                     [&](const CountryCode& country) { return searches(country, words); });
    }
    m_isReloading = true;
    m_valuesTableView->reloadData();
    m_isReloading = false;
    // Called after the flag is cleared, because showPickedValue() sets and clears it itself; as a
    // plain bool it cannot be nested.
    showPickedValue();
}

void CountryEditionViewController::showPickedValue() {
    m_isReloading = true;
    // No index means no pick, or a pick the search has filtered out. Row -1 then clears the
    // selection while m_pickedValue stays, so the country is selected again once the search is
    // emptied.
    auto index = m_pickedValue ? valueIndexFromString(*m_pickedValue) : std::nullopt;
    quillet::selectOnlyRow(*m_valuesTableView, index ? static_cast<int>(*index) : -1);
    quillet::scrollToFirstSelectedRow(*m_valuesTableView);
    m_isReloading = false;
}

// The index counts within the filtered rows, not the full list: the country at 40 in
// sortedCountries() has index 0 if it is the first match of a search. The result holds until the
// next filtering.
std::optional<std::size_t> CountryEditionViewController::valueIndexFromString(const std::string& code) const {
    auto found = std::find_if(m_filteredCountries.begin(), m_filteredCountries.end(),
                              [&](const CountryCode& country) { return country.code == code; });
    if (found == m_filteredCountries.end()) return std::nullopt;
    return static_cast<std::size_t>(found - m_filteredCountries.begin());
}

// The inverse of valueIndexFromString(), on the same filtered rows; an index past the end gives no
// code.
std::optional<std::string> CountryEditionViewController::stringFromValueIndex(std::size_t index) const {
    if (index >= m_filteredCountries.size()) return std::nullopt;
    return m_filteredCountries[index].code;
}

void CountryEditionViewController::searchString(const foundation::Ref<foundation::Object>&) {
    reloadFilteredCountries();
}

// A code that is no listed country is no pick; the comparison keeps letter case, as the tag does.
void CountryEditionViewController::pick(const std::string& code) {
    // Checks against the full list, so a pick does not depend on what the search is showing.
    const auto& all = sortedCountries();
    bool listed =
        std::any_of(all.begin(), all.end(), [&](const CountryCode& country) { return country.code == code; });
    m_pickedValue = listed ? std::optional<std::string>(code) : std::nullopt;
    showPickedValue();
}

void CountryEditionViewController::loadTagValueSet(const ledgerine::ValueSet* valueSet) {
    resetComponents();
    // Without a value set the editor stays as reset: the full list, no search and no pick.
    if (!valueSet) return;
    m_canBeEdited = valueSet->isEditable;
    // A value that cannot be edited loses the focus ring, and the reset brings it back for the
    // next tag.
    m_valuesTableView->setFocusRingType(m_canBeEdited ? appkit::FocusRingType::defaultType
                                                      : appkit::FocusRingType::none);
    // Picked after the reset, which would otherwise wipe it. A value set without one value leaves
    // the table with no selection.
    if (auto value = valueSet->value.oneValue()) pick(*value);
}

void CountryEditionViewController::loadPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue) {
    resetComponents();
    const auto* settings = rowValue ? rowValue->edition.customValueSettings() : nullptr;
    // A missing row, or an edition without custom value settings, has no code to pick.
    if (!settings) return;
    pick(settings->value);
}

std::optional<std::string> CountryEditionViewController::editedStringValue() const {
    // No pick is reported as an empty string, not as a missing value.
    return m_pickedValue.value_or(std::string());
}

// Rows are counted from the filtered list, which the cells and the selection index too, so a
// change to that list has to be followed by reloadData().
int CountryEditionViewController::numberOfRows(appkit::TableView&) {
    return static_cast<int>(m_filteredCountries.size());
}

foundation::Ref<appkit::View>
CountryEditionViewController::viewFor(appkit::TableView&, const foundation::Ref<appkit::TableColumn>& column,
                                      int row) {
    // Just the name column gets a cell; a null column or another identifier gets no view.
    if (!column || column->identifier() != CountryNameTableCellView::columnIdentifier()) return nullptr;
    return makeNameTableCellView(row);
}

foundation::Ref<appkit::View> CountryEditionViewController::makeNameTableCellView(int row) {
    auto view = m_valuesTableView->makeView(CountryNameTableCellView::defaultIdentifier(), selfRef());
    auto cell = foundation::dynamicCast<CountryNameTableCellView>(view);
    // The row is checked against the filtered list before it is used as an index. If it is out of
    // range or the view is of another class, the view is returned without being filled.
    if (cell && row >= 0 && static_cast<std::size_t>(row) < m_filteredCountries.size())
        cell->setObjectValue(localizedDescription(m_filteredCountries[static_cast<std::size_t>(row)]));
    return view;
}

foundation::Ref<appkit::TableRowView> CountryEditionViewController::rowViewForRow(appkit::TableView& table,
                                                                                  int) {
    return FileTableRowView::reusedOrMade(table);
}

void CountryEditionViewController::tableViewSelectionDidChange(const foundation::Notification&) {
    // Stops here when the code itself is moving the selection. Otherwise a search that hides the
    // picked row would clear the pick and be reported as an edit by the user.
    if (m_isReloading) return;
    auto first = m_valuesTableView->selectedRowIndexes().first();
    // Deselecting the row clears the pick, after which editedStringValue() gives an empty string.
    m_pickedValue = first ? stringFromValueIndex(*first) : std::nullopt;
    userDidEditValue();
}

const EditorClass& EditorClasses::CountryEditionViewController() {
    // The controller is named with its namespace because, inside this function, the bare name
    // would find the function of the same name instead of the class.
    static const detail::FormattedValueClass editorClass(
        "CountryEditionViewController", "CountryEditionView",
        detail::editorType<velloran::CountryEditionViewController>(),
        [](const tagwright::TagItem& item, const std::string& value) {
            return detail::orValue(countryString(item, value), value);
        });
    return editorClass;
}

} // namespace velloran
