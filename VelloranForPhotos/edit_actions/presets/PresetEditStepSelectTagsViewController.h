/*
 * Puts the first wizard page in front of a tag search and keeps the outcome as one optional tag
 * name. Two hosts can drive the page: one setup overload takes the preset edition controller, the
 * other the editor values controller, and either host has its own can-save and save-changes pair.
 * On the preset side the page allows moving on exactly when m_selectedTagName has a value. The
 * step before and the step after come from the base class's step graph, so this page knows its own
 * position but not its neighbours.
 */
#pragma once

#include <VelloranForPhotos/edit_actions/PresetEditStepViewController.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/TableViewDataSource.h>
#include <appkit/TableViewDelegate.h>

#include <tagwright/TagName.h>

#include <optional>

namespace velloran {

class TagItemSearchEngine;

// The wizard's first page: every catalogued tag, searched in the background, of which the user picks the
// one the entry acts on. A pick goes into the wizard's cache at once, and the cache keeps its action only
// when the new tag's action editor offers it.
class PresetEditStepSelectTagsViewController : public PresetEditStepViewController,
                                               public appkit::TableViewDataSource,
                                               public appkit::TableViewDelegate {
    VL_OBJECT(PresetEditStepSelectTagsViewController, PresetEditStepViewController)
public:
    static void registerOutlets(appkit::OutletTable& table);

    // The outlet accessors go through ifConnected(), so a caller has to be ready for a null
    // reference while the view is not loaded.
    const foundation::Ref<appkit::TableView>& tableView() const { return m_tableView.ifConnected(); }
    const foundation::Ref<appkit::SearchField>& searchField() const { return m_searchField.ifConnected(); }
    const foundation::Ref<appkit::ProgressIndicator>& progressIndicator() const {
        return m_progressIndicator.ifConnected();
    }
    const foundation::Ref<TagItemSearchEngine>& searchEngine() const { return m_searchEngine; }
    // Hands out a reference to the member, so a held reference sees later picks; copy the value to
    // keep the current one.
    const std::optional<tagwright::TagName>& selectedTagName() const { return m_selectedTagName; }

    std::string defaultNibName() const override { return "PresetEditStepSelectTagsView"; }
    void setupComponents() override;
    void reloadComponents() override;
    virtual void reloadSelection();
    void selectAndContinue(const foundation::Ref<foundation::Object>& sender);
    void searchString(const foundation::Ref<foundation::Object>& sender);

    using PresetEditStepViewController::setup;
    // The using-declaration above is needed because declaring a setup here hides the base
    // overloads of that name, which calls through this type could then no longer reach.
    void setup(const foundation::Ref<PresetEditEditionInterfaceController>& presetEditEditionindowController)
        override;
    // The same step PresetEditionCache::initialEditionStepp() gives when the cache has no tag
    // item, so a new entry starts on this page.
    std::optional<PresetEditionStep> currentPresetEditionStep() const override {
        return PresetEditionStep::tagSelection;
    }
    std::optional<PresetEditionStep> previousPresetEditionStep() const override {
        return previousStepInGraph();
    }
    std::optional<PresetEditionStep> nextPresetEditionStep() const override { return nextStepInGraph(); }
    // The tag alone decides; whether an action has been chosen is not asked here.
    bool canSavePresetEditionChangesAndContinue() const override { return m_selectedTagName.has_value(); }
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
    foundation::Ref<appkit::View> makeNameTableCellView(int row);

protected:
    PresetEditStepSelectTagsViewController() = default;
    static void registerActions(foundation::ActionTable& table);
    void didInit() override;
    void viewDidLoad() override;

private:
    // The cache's tag becomes the chosen one; its action stays only when that tag's action editor offers it.
    void commitSelectedTag();
    void showSearchState();
    void centreSelection();

    appkit::Outlet<appkit::TableView> m_tableView;
    appkit::Outlet<appkit::SearchField> m_searchField;
    appkit::Outlet<appkit::ProgressIndicator> m_progressIndicator;
    foundation::Ref<TagItemSearchEngine> m_searchEngine;
    // Empty until a tag is chosen, and emptying it again closes the way to the next page.
    std::optional<tagwright::TagName> m_selectedTagName;
    bool m_isUpdatingTags{false};
};

} // namespace velloran
