#pragma once

#include <VelloranForPhotos/edit_actions/presets/PresetEditableProperty.h>
#include <VelloranForPhotos/kit/ContentValue.h>
#include <VelloranForPhotos/kit/RightClickTableViewDelegate.h>

#include <quillet/Forward.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/PasteboardItem.h>
#include <appkit/TableViewDataSource.h>
#include <appkit/TableViewDelegate.h>
#include <appkit/ViewController.h>

#include <optional>
#include <vector>

namespace velloran {

class ContentTableRowView;
class PresetManagerInterfaceController;
class SplitViewTracker;

// The right pane of the preset manager window: the group or preset first among the manager's selected
// items, as a header and its name and description, then, for a preset with entries, a second header and
// one row per entry drawn by the display rule of its tag's editor. A click on a row opens its sheet
// through the window; entries are added through the window's wizard, deleted from their menu and
// reordered by drag. The rows are worked out from the shown item each time they are needed.
class PresetEditionsViewController : public appkit::ViewController,
                                     public appkit::TableViewDataSource,
                                     public appkit::TableViewDelegate,
                                     public RightClickTableViewDelegate {
    VL_OBJECT(PresetEditionsViewController, appkit::ViewController)
public:
    static constexpr const char* defaultNibName = "PresetEditionsView";
    // Rows at and past this one are the shown preset's entries.
    static constexpr int firstEntryRow = 4;
    static constexpr double headerRowHeight = 38;
    // "private.editionsTableViewRow" with this run's identifier.
    static const appkit::PasteboardType& editionsTableViewRowPBType();
    static void registerOutlets(appkit::OutletTable& table);

    const foundation::Ref<appkit::TableView>& tableView() const { return m_tableView.ifConnected(); }
    const foundation::Ref<appkit::View>& contentView() const { return m_contentView.ifConnected(); }
    const foundation::Ref<appkit::View>& placeholderView() const { return m_placeholderView.ifConnected(); }
    const foundation::Ref<appkit::Button>& addEditionButton() const {
        return m_addEditionButton.ifConnected();
    }
    const foundation::Ref<foundation::Object>& selectedItem() const { return m_selectedItem; }
    foundation::Ref<PresetManagerInterfaceController> windowController() const {
        return m_windowController.lock();
    }

    virtual void setupComponents();
    virtual void reloadComponents();
    virtual void editProperty(int row);
    virtual std::vector<PresetEditableProperty> editableProperties() const;
    virtual std::optional<ContentValue> contentValue(const PresetEditableProperty& property) const;
    virtual void presetManagerDidChangeGroups(const foundation::Notification& note);
    virtual void presetGroupDidChangeInfo(const foundation::Notification& note);
    virtual void presetItemDidChangeInfo(const foundation::Notification& note);
    virtual void presetItemDidChangeEntries(const foundation::Notification& note);
    virtual const foundation::Ref<quillet::NoteSubscriber>& managerDidChangeGroupsSubscriber();
    virtual const foundation::Ref<quillet::NoteSubscriber>& presetGroupDidChangeInfoSubscriber();
    virtual const foundation::Ref<quillet::NoteSubscriber>& presetItemDidChangeInfoSubscriber();
    virtual const foundation::Ref<quillet::NoteSubscriber>& presetItemDidChangeEntriesSubscriber();
    virtual const foundation::Ref<quillet::NoteSubscriber>& splitViewDidEndResizingSubscriber();

    bool canCreatePresetEdition() const;
    bool canDeleteClickedEntries() const;
    bool canEditClickedEntries() const;
    void createPresetEdition(const foundation::Ref<foundation::Object>& sender);
    void deleteClickedEntries(const foundation::Ref<foundation::Object>& sender);
    void editClickedEntries(const foundation::Ref<foundation::Object>& sender);

    foundation::Ref<ContentTableRowView> makeRowView(int row);
    foundation::Ref<appkit::View> makeHeaderCellView(int row);
    foundation::Ref<appkit::View> makeValueCellView(int row);

    int numberOfRows(appkit::TableView& table) override;
    bool writeRowsWith(appkit::TableView& table, const foundation::IndexSet& rows,
                       appkit::Pasteboard& pasteboard) override;
    appkit::DragOperation validateDrop(appkit::TableView& table, appkit::DraggingInfo& info, int proposedRow,
                                       appkit::TableViewDropOperation operation) override;
    bool acceptDrop(appkit::TableView& table, appkit::DraggingInfo& info, int row,
                    appkit::TableViewDropOperation operation) override;
    foundation::Ref<appkit::View>
    viewFor(appkit::TableView& table, const foundation::Ref<appkit::TableColumn>& column, int row) override;
    foundation::Ref<appkit::TableRowView> rowViewForRow(appkit::TableView& table, int row) override;
    double heightOfRow(appkit::TableView& table, int row) override;
    bool shouldSelectRow(appkit::TableView& table, int row) override;
    void tableViewSelectionDidChange(const foundation::Notification& notification) override;
    bool canRightClickAt(appkit::TableView& table, int row) override;
    void willShowMenu(appkit::TableView& table, const foundation::Ref<appkit::Menu>& menu) override;

protected:
    explicit PresetEditionsViewController(
        const foundation::Ref<PresetManagerInterfaceController>& controller);
    // For the interface registry's description of the class only: files never make the pane.
    PresetEditionsViewController() : appkit::ViewController(defaultNibName) {}
    static void registerActions(foundation::ActionTable& table);
    void viewDidLoad() override;
    void deinit() override;

private:
    std::optional<PresetEditableProperty> propertyAt(int row) const;
    // The menu's rows: the clicked row, with the selection when the click was on a selected row.
    foundation::IndexSet clickedRowIndexes() const;
    void reloadTable();

    appkit::Outlet<appkit::TableView> m_tableView;
    appkit::Outlet<appkit::View> m_contentView;
    appkit::Outlet<appkit::View> m_placeholderView;
    appkit::Outlet<appkit::Button> m_addEditionButton;
    appkit::Outlet<appkit::Menu> m_entriesMoreMenu;
    foundation::Weak<PresetManagerInterfaceController> m_windowController;
    foundation::Ref<SplitViewTracker> m_splitViewTracker;
    foundation::Ref<foundation::Object> m_selectedItem;
    foundation::Ref<quillet::NoteSubscriber> m_managerDidChangeGroupsSubscriber;
    foundation::Ref<quillet::NoteSubscriber> m_presetGroupDidChangeInfoSubscriber;
    foundation::Ref<quillet::NoteSubscriber> m_presetItemDidChangeInfoSubscriber;
    foundation::Ref<quillet::NoteSubscriber> m_presetItemDidChangeEntriesSubscriber;
    foundation::Ref<quillet::NoteSubscriber> m_splitViewDidEndResizingSubscriber;
};

} // namespace velloran
