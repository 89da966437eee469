#pragma once

#include <VelloranForPhotos/editors/GenericEditionViewController.h>

#include <ledgerine/values/CountryCode.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/TableViewDataSource.h>
#include <appkit/TableViewDelegate.h>

#include <optional>
#include <string>
#include <vector>

namespace velloran {

// The editor of country-code tags: every country, ordered by its name, as "name: code" rows that a
// search field narrows; the edited value is the picked country's code, the form the tag stores. Each
// load clears the search. As in the enumerated-value editor, the edited value is the country picked,
// whatever rows a search shows.
class CountryEditionViewController : public GenericEditionViewController,
                                     public appkit::TableViewDataSource,
                                     public appkit::TableViewDelegate {
    VL_OBJECT(CountryEditionViewController, GenericEditionViewController)
public:
    static void registerOutlets(appkit::OutletTable& table);

    // Every country, by name in code-point order of the canonically normalised names (no locale's
    // collation), made once.
    static const std::vector<ledgerine::CountryCode>& sortedCountries();

    const foundation::Ref<appkit::TableView>& valuesTableView() const {
        return m_valuesTableView.ifConnected();
    }
    const foundation::Ref<appkit::SearchField>& searchField() const { return m_searchField.ifConnected(); }
    const std::vector<ledgerine::CountryCode>& filteredCountries() const { return m_filteredCountries; }
    bool canBeEdited() const { return m_canBeEdited; }

    void setupComponents() override;
    void resetComponents() override;
    void focusComponents() override;

    void reloadFilteredCountries();
    std::optional<std::size_t> valueIndexFromString(const std::string& code) const;
    std::optional<std::string> stringFromValueIndex(std::size_t index) const;
    void searchString(const foundation::Ref<foundation::Object>& sender);

    int numberOfRows(appkit::TableView& table) override;
    foundation::Ref<appkit::View>
    viewFor(appkit::TableView& table, const foundation::Ref<appkit::TableColumn>& column, int row) override;
    foundation::Ref<appkit::TableRowView> rowViewForRow(appkit::TableView& table, int row) override;
    bool selectionShouldChange(appkit::TableView& table) override { return m_canBeEdited; }
    void tableViewSelectionDidChange(const foundation::Notification& notification) override;
    foundation::Ref<appkit::View> makeNameTableCellView(int row);

protected:
    explicit CountryEditionViewController(const EditorClass& editorClass);
    static void registerActions(foundation::ActionTable& table);
    void loadTagValueSet(const ledgerine::ValueSet* valueSet) override;
    void loadPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue) override;
    std::optional<std::string> editedStringValue() const override;

private:
    void showPickedValue();
    void pick(const std::string& code);

    appkit::Outlet<appkit::TableView> m_valuesTableView;
    appkit::Outlet<appkit::SearchField> m_searchField;
    bool m_canBeEdited{false};
    std::vector<ledgerine::CountryCode> m_filteredCountries;
    std::optional<std::string> m_pickedValue;
    bool m_isReloading{false};
};

} // namespace velloran
