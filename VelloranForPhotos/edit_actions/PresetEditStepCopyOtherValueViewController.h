/*
 * Declares a settings page that serves two hosts through paired overrides: one setup and one save
 * for the preset wizard, another pair for the edit-values sheet. The page is also the data source
 * and delegate of its own table, so row counts, row views and selection changes all come back to
 * this class. The choices made are held in one settings value, next to the list of source tags and
 * the search engine. Three of the reload steps are virtual, so a subclass can change how the
 * controls are filled without touching the host code.
 */
#pragma once

#include <VelloranForPhotos/edit_actions/PresetEditStepViewController.h>

#include <tagwright/Forward.h>

#include <appkit/Outlet.h>
#include <appkit/PopUpButton.h>
#include <appkit/ProgressIndicator.h>
#include <appkit/SearchField.h>
#include <appkit/TableView.h>
#include <appkit/TableViewDataSource.h>
#include <appkit/TableViewDelegate.h>

#include <ledgerine/editions/PresetEdition.h>

#include <optional>
#include <vector>

namespace velloran {

// Forward declaration is enough for the reference held below; code that calls the engine has to
// include its full header.
class TagItemSearchEngine;

// The settings page of copying another tag's value: the tag to copy from, picked in a searchable list of
// the whole catalogue, the copied value's form (stored or shown) and where it goes in the edited tag.
// In the wizard the picked tag reaches the cache at once and the two choices when the wizard saves; in the
// edit-values sheet the copy is applied to the sheet's files when the sheet ends.
class PresetEditStepCopyOtherValueViewController : public PresetEditStepViewController,
                                                   public appkit::TableViewDataSource,
                                                   public appkit::TableViewDelegate {
    VL_OBJECT(PresetEditStepCopyOtherValueViewController, PresetEditStepViewController)
public:
    using Settings = ledgerine::PresetEdition::CopyTagValueSettings;

    static void registerOutlets(appkit::OutletTable& table);

    foundation::Ref<appkit::PopUpButton> formatterPopUpButton() const { return m_formatterPopUpButton.get(); }
    foundation::Ref<appkit::PopUpButton> insertionPopUpButton() const { return m_insertionPopUpButton.get(); }
    foundation::Ref<appkit::TableView> tableView() const { return m_tableView.get(); }
    foundation::Ref<appkit::SearchField> searchField() const { return m_searchField.get(); }
    foundation::Ref<appkit::ProgressIndicator> progressIndicator() const { return m_progressIndicator.get(); }
    const foundation::Ref<TagItemSearchEngine>& searchEngine() const { return m_searchEngine; }
    const std::vector<Settings::Formatter>& allFormatters() const { return m_allFormatters; }
    const std::vector<Settings::Insertion>& allInsertions() const { return m_allInsertions; }
    // Not set and set but empty are two different states, so callers must test the optional before
    // reading the list.
    const std::optional<std::vector<const tagwright::TagItem*>>& sourceTagItems() const {
        return m_sourceTagItems;
    }
    const Settings& settings() const { return m_settings; }

    // The string must match the nib resource's name; the compiler cannot check it, so renaming
    // only one side goes unnoticed until the view loads.
    std::string defaultNibName() const override { return "PresetEditStepCopyOtherValueView"; }
    void setupComponents() override;
    void reloadComponents() override;

    using PresetEditStepViewController::setup;
    // Declaring any setup here hides every inherited overload of that name. The using line above
    // brings them back, so overloads that are not overridden stay callable on this type.
    void setup(const foundation::Ref<PresetEditEditionInterfaceController>& presetEditEditionindowController)
        override;
    std::optional<PresetEditionStep> currentPresetEditionStep() const override {
        return PresetEditionStep::actionEdition;
    }
    std::optional<PresetEditionStep> previousPresetEditionStep() const override {
        return previousStepInGraph();
    }
    std::optional<PresetEditionStep> nextPresetEditionStep() const override { return nextStepInGraph(); }
    // True without any condition, so this answer does not tell whether a tag has been picked.
    bool canSavePresetEditionChangesAndContinue() const override { return true; }
    void saveChangesToPresetEditionCache(bool apply) override;

    void
    setup(const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController) override;
    void focusEditorComponents() override;
    bool canSaveEditorEditionChangesAndContinue() const override { return true; }
    void saveChangesToEditorEditionCache(bool apply) override;

    virtual void reloadSettingsChoices();
    virtual void reloadSettingsSelection();
    virtual void reloadSourceTagSelection();
    void selectAndContinue(const foundation::Ref<foundation::Object>& sender);
    void changeInsertion(const foundation::Ref<foundation::Object>& sender);
    void changeFormatter(const foundation::Ref<foundation::Object>& sender);
    void searchString(const foundation::Ref<foundation::Object>& sender);

    void keyDown(const appkit::Event& event) override;
    void moveUp(const foundation::Ref<foundation::Object>& sender);
    void moveDown(const foundation::Ref<foundation::Object>& sender);

    // The table asks for the count and then for views of rows below it, so both answers must come
    // from the same list: a count of 3 means rows 0, 1 and 2.
    int numberOfRows(appkit::TableView& table) override;
    foundation::Ref<appkit::View>
    viewFor(appkit::TableView& table, const foundation::Ref<appkit::TableColumn>& column, int row) override;
    foundation::Ref<appkit::TableRowView> rowViewForRow(appkit::TableView& table, int row) override;
    // AppKit also sends this when code changes the selection, so its arrival alone does not prove
    // that the user picked a row.
    void tableViewSelectionDidChange(const foundation::Notification& notification) override;

protected:
    // Protected, so outside code cannot construct the page directly while subclasses still can.
    PresetEditStepCopyOtherValueViewController();
    static void registerActions(foundation::ActionTable& table);
    void didInit() override;

private:
    foundation::Ref<appkit::View> makeNameTableCellView(appkit::TableView& table, int row);
    void reloadProgress();
    void didPublishResults();
    void startSearch();
    // What both hosts do once they have given the tags to copy from: the settings and the list follow
    // them, with the chosen tag in view.
    void showSourceTags(std::vector<const tagwright::TagItem*> sources);

    appkit::Outlet<appkit::PopUpButton> m_formatterPopUpButton;
    appkit::Outlet<appkit::PopUpButton> m_insertionPopUpButton;
    appkit::Outlet<appkit::TableView> m_tableView;
    appkit::Outlet<appkit::SearchField> m_searchField;
    appkit::Outlet<appkit::ProgressIndicator> m_progressIndicator;
    foundation::Ref<TagItemSearchEngine> m_searchEngine;
    std::vector<Settings::Formatter> m_allFormatters;
    std::vector<Settings::Insertion> m_allInsertions;
    // Plain pointers that own nothing: the tag items must outlive this list.
    std::optional<std::vector<const tagwright::TagItem*>> m_sourceTagItems;
    Settings m_settings;
    bool m_isReloadingTable{false};
};

} // namespace velloran
