#pragma once

#include <VelloranForPhotos/edit_actions/EditionEditStepViewController.h>
#include <VelloranForPhotos/editors/FlatActionEdition.h>

#include <appkit/Outlet.h>
#include <appkit/TableView.h>
#include <appkit/TableViewDataSource.h>
#include <appkit/TableViewDelegate.h>

#include <optional>
#include <vector>

namespace velloran {

// The sheet's action list: the actions the first tag's editor offers, the chosen one marked. Every choice
// goes into the sheet's cache at once. An action without settings is applied from here to every tag of
// every file; the others lead to the action's own page. What a wrong pick could do to a tag that is not
// of the first tag's kind is refused by the editing engine (text actions on binary data, dates on text).
class EditorEditStepSelectActionViewController : public EditionEditStepViewController,
                                                 public appkit::TableViewDataSource,
                                                 public appkit::TableViewDelegate {
    VL_OBJECT(EditorEditStepSelectActionViewController, EditionEditStepViewController)
public:
    static void registerOutlets(appkit::OutletTable& table);

    foundation::Ref<appkit::TableView> tableView() const { return m_tableView.get(); }
    const std::vector<FlatActionEdition>& actionEditions() const { return m_actionEditions; }
    const std::optional<FlatActionEdition>& flatActionEdition() const { return m_flatActionEdition; }

    std::string defaultNibName() const override { return "EditorEditStepSelectActionView"; }
    void setupComponents() override;
    void
    setup(const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController) override;
    void focusEditorComponents() override { focus(m_tableView.get()); }
    std::optional<EditorEditionCache::Step> currentEditorEditionStep() const override {
        return EditorEditionCache::Step::actionSelection;
    }
    std::optional<EditorEditionCache::Step> previousEditorEditionStep() const override {
        return EditorEditionCache::Step::tagEdition;
    }
    std::optional<EditorEditionCache::Step> nextEditorEditionStep() const override;
    bool canSaveEditorChangesAndContinue() const override { return m_flatActionEdition.has_value(); }
    void saveEditorChangesToCache(bool apply) override;

    virtual void reloadSelection();
    virtual void applyQuickAction();
    void selectAndContinue(const foundation::Ref<foundation::Object>& sender);
    void keyDown(const appkit::Event& event) override { interpretKeyEvents({event}); }
    void moveUp(const foundation::Ref<foundation::Object>& sender);
    void moveDown(const foundation::Ref<foundation::Object>& sender);

    int numberOfRows(appkit::TableView& table) override { return static_cast<int>(m_actionEditions.size()); }
    foundation::Ref<appkit::View>
    viewFor(appkit::TableView& table, const foundation::Ref<appkit::TableColumn>& column, int row) override;
    foundation::Ref<appkit::TableRowView> rowViewForRow(appkit::TableView& table, int row) override;
    void tableViewSelectionDidChange(const foundation::Notification& notification) override;

protected:
    EditorEditStepSelectActionViewController() = default;
    static void registerActions(foundation::ActionTable& table);
    void viewDidLoad() override;

private:
    foundation::Ref<appkit::View> makeActionTableCellView(appkit::TableView& table, int row);
    FlatActionEdition choiceOrKeep() const;

    appkit::Outlet<appkit::TableView> m_tableView;
    std::vector<FlatActionEdition> m_actionEditions;
    std::optional<FlatActionEdition> m_flatActionEdition;
    bool m_isReloading{false};
};

} // namespace velloran
