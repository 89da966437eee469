#pragma once

#include <VelloranForPhotos/editors/GenericEditionViewController.h>

#include <tagwright/TagItem.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/TableViewDataSource.h>
#include <appkit/TableViewDelegate.h>

#include <optional>
#include <string>
#include <vector>

namespace velloran {

// The editor of tags whose value is one of a fixed list of choices: a table of "value: description"
// rows that a search field narrows, and a double click that continues the host sheet. The search stays
// from one load to the next.
//
// The edited value is the choice the user picked, not a row: the search reloads the table, so a row
// index would name another choice after it. A search that hides the picked choice shows no row
// selected and keeps the choice; clearing the search shows it selected again.
class EnumEditionViewController : public GenericEditionViewController,
                                  public appkit::TableViewDataSource,
                                  public appkit::TableViewDelegate {
    VL_OBJECT(EnumEditionViewController, GenericEditionViewController)
public:
    using Choice = tagwright::TagItem::Choice;

    static void registerOutlets(appkit::OutletTable& table);

    const foundation::Ref<appkit::TableView>& valuesTableView() const {
        return m_valuesTableView.ifConnected();
    }
    const foundation::Ref<appkit::SearchField>& searchField() const { return m_searchField.ifConnected(); }
    const std::vector<Choice>& originalChoices() const { return m_originalChoices; }
    const std::vector<Choice>& filteredChoices() const { return m_filteredChoices; }
    bool canBeEdited() const { return m_canBeEdited; }

    void setupComponents() override;
    void resetComponents() override;
    void focusComponents() override;
    void viewDidLayout() override;

    void reloadFilteredChoices();
    std::optional<std::size_t> valueIndexFromString(const std::string& value) const;
    std::optional<std::string> stringFromValueIndex(std::size_t index) const;
    void searchString(const foundation::Ref<foundation::Object>& sender);

    int numberOfRows(appkit::TableView& table) override;
    foundation::Ref<appkit::View>
    viewFor(appkit::TableView& table, const foundation::Ref<appkit::TableColumn>& column, int row) override;
    foundation::Ref<appkit::TableRowView> rowViewForRow(appkit::TableView& table, int row) override;
    bool selectionShouldChange(appkit::TableView& table) override { return m_canBeEdited; }
    void tableViewSelectionDidChange(const foundation::Notification& notification) override;
    foundation::Ref<appkit::View> makeDescriptionTableCellView(int row);

protected:
    explicit EnumEditionViewController(const EditorClass& editorClass);
    static void registerActions(foundation::ActionTable& table);
    void loadTagValueSet(const ledgerine::ValueSet* valueSet) override;
    void loadPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue) override;
    std::optional<std::string> editedStringValue() const override;

private:
    // Selects the picked choice's row when the list shows it, none otherwise.
    void showPickedValue();

    appkit::Outlet<appkit::TableView> m_valuesTableView;
    appkit::Outlet<appkit::SearchField> m_searchField;
    std::vector<Choice> m_originalChoices;
    std::vector<Choice> m_filteredChoices;
    bool m_canBeEdited{false};
    std::optional<std::string> m_pickedValue;
    // Set while code changes the table, whose selection notices are then not the user's.
    bool m_isReloading{false};
};

} // namespace velloran
