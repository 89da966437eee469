/*
 * Presents a wizard page built around one table, for which it is both data source and delegate.
 * The table's rows come from m_presetEditions, and the chosen action is held apart from them as a
 * value, so the selection can be rebuilt whenever the table is reloaded. The step methods tell
 * where the page stands in the wizard and whether it can be left, and the save method passes the
 * choice on to the cache.
 */
#pragma once

#include <VelloranForPhotos/edit_actions/PresetEditStepViewController.h>
#include <VelloranForPhotos/editors/FlatPresetEdition.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/TableViewDataSource.h>
#include <appkit/TableViewDelegate.h>

#include <optional>
#include <vector>

namespace velloran {

// The wizard's second page: the actions the chosen tag's editor offers, of which the user picks the
// entry's. A pick goes into the wizard's cache at once, so the wizard's continue button says whether a
// settings page follows or the entry is saved.
class PresetEditStepSelectActionViewController : public PresetEditStepViewController,
                                                 public appkit::TableViewDataSource,
                                                 public appkit::TableViewDelegate {
    VL_OBJECT(PresetEditStepSelectActionViewController, PresetEditStepViewController)
public:
    static void registerOutlets(appkit::OutletTable& table);

    // May be read before the outlet is connected, unlike the uses of get() in the implementation,
    // which count on a loaded view.
    const foundation::Ref<appkit::TableView>& tableView() const { return m_tableView.ifConnected(); }
    const std::vector<FlatPresetEdition>& presetEditions() const { return m_presetEditions; }
    const std::optional<FlatPresetEdition>& flatPresetEdition() const { return m_flatPresetEdition; }

    std::string defaultNibName() const override { return "PresetEditStepSelectActionView"; }
    void setupComponents() override;
    virtual void reloadSelection();
    void selectAndContinue(const foundation::Ref<foundation::Object>& sender);

    using PresetEditStepViewController::setup;
    void setup(const foundation::Ref<PresetEditEditionInterfaceController>& presetEditEditionindowController)
        override;
    std::optional<PresetEditionStep> currentPresetEditionStep() const override {
        return PresetEditionStep::actionSelection;
    }
    // The previous step comes straight from the step graph, while the next one also depends on the
    // chosen action.
    std::optional<PresetEditionStep> previousPresetEditionStep() const override {
        return previousStepInGraph();
    }
    std::optional<PresetEditionStep> nextPresetEditionStep() const override;
    // An action outside the offered list still counts as a choice, so an entry carrying one can be
    // continued without picking again.
    bool canSavePresetEditionChangesAndContinue() const override { return m_flatPresetEdition.has_value(); }
    void saveChangesToPresetEditionCache(bool apply) override;
    void focusEditorComponents() override;
    void
    setup(const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController) override;
    bool canSaveEditorEditionChangesAndContinue() const override;
    void saveChangesToEditorEditionCache(bool apply) override;

    void keyDown(const appkit::Event& event) override;
    void moveUp(const foundation::Ref<foundation::Object>& sender);
    void moveDown(const foundation::Ref<foundation::Object>& sender);

    int numberOfRows(appkit::TableView& table) override;
    foundation::Ref<appkit::View>
    viewFor(appkit::TableView& table, const foundation::Ref<appkit::TableColumn>& column, int row) override;
    foundation::Ref<appkit::TableRowView> rowViewForRow(appkit::TableView& table, int row) override;
    void tableViewSelectionDidChange(const foundation::Notification& notification) override;
    foundation::Ref<appkit::View> makeActionTableCellView(int row);

protected:
    PresetEditStepSelectActionViewController() = default;
    static void registerActions(foundation::ActionTable& table);
    void viewDidLoad() override;

private:
    // Shared by the selection handler and the save method, so both turn an unset choice into the
    // same cached action.
    void writeChoiceToCache();

    appkit::Outlet<appkit::TableView> m_tableView;
    // One element for each table row, in the same order, so a row number is also an index here.
    std::vector<FlatPresetEdition> m_presetEditions;
    // Unset when no row is selected or no wizard is found. It may hold a value that
    // m_presetEditions lacks, in which case no row is selected.
    std::optional<FlatPresetEdition> m_flatPresetEdition;
};

} // namespace velloran
