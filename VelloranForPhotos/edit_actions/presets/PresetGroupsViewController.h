#pragma once

#include <quillet/Forward.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/OutlineViewDataSource.h>
#include <appkit/PasteboardItem.h>
#include <appkit/ViewController.h>

namespace velloran {

class PresetManagerInterfaceController;

// The left pane of the preset manager window: the shared preset manager's groups, each with its presets,
// as an always open outline whose items are the model objects themselves. It keeps no copy of the tree
// and follows the model's notices row by row. The manager's selected items are the one source of the
// selection: the outline writes them, and reads them back after every change, so that a removed item is
// never shown as selected. A dragged row moves its preset into another group, or its group elsewhere.
class PresetGroupsViewController : public appkit::ViewController,
                                   public appkit::OutlineViewDataSource,
                                   public appkit::OutlineViewDelegate {
    VL_OBJECT(PresetGroupsViewController, appkit::ViewController)
public:
    static constexpr const char* defaultNibName = "PresetGroupsView";
    // "private.presetOutlineViewRow" with this run's identifier.
    static const appkit::PasteboardType& presetOutlineViewRowPBType();
    static void registerOutlets(appkit::OutletTable& table);

    const foundation::Ref<appkit::OutlineView>& outlineView() const { return m_outlineView.ifConnected(); }
    foundation::Ref<PresetManagerInterfaceController> windowController() const {
        return m_windowController.lock();
    }

    virtual void setupComponents();
    virtual void reloadSelection();
    virtual void presetManagerDidChangeGroups(const foundation::Notification& note);
    virtual void presetGroupDidChangePresets(const foundation::Notification& note);
    virtual const foundation::Ref<quillet::NoteSubscriber>& presetManagerDidChangeGroupsSubscriber();
    virtual const foundation::Ref<quillet::NoteSubscriber>& presetGroupDidChangePresetsSubscriber();

    foundation::Ref<appkit::View> makeNameTableCellView(const appkit::OutlineItem& item);
    foundation::Ref<appkit::View> makeCountTableCellView(const appkit::OutlineItem& item);
    foundation::Ref<appkit::View> makeMoreTableCellView(const appkit::OutlineItem& item);

    void keyDown(const appkit::Event& event) override;
    void moveUp(const foundation::Ref<foundation::Object>& sender);
    void moveDown(const foundation::Ref<foundation::Object>& sender);
    void deleteBackward(const foundation::Ref<foundation::Object>& sender);

    int numberOfChildrenOfItem(appkit::OutlineView& outline, const appkit::OutlineItem& item) override;
    appkit::OutlineItem child(appkit::OutlineView& outline, int index,
                              const appkit::OutlineItem& ofItem) override;
    bool isItemExpandable(appkit::OutlineView& outline, const appkit::OutlineItem& item) override;
    foundation::Ref<appkit::PasteboardWriting>
    pasteboardWriterForItem(appkit::OutlineView& outline, const appkit::OutlineItem& item) override;
    appkit::DragOperation validateDrop(appkit::OutlineView& outline, appkit::DraggingInfo& info,
                                       const appkit::OutlineItem& proposedItem, int childIndex) override;
    bool acceptDrop(appkit::OutlineView& outline, appkit::DraggingInfo& info, const appkit::OutlineItem& item,
                    int childIndex) override;

    foundation::Ref<appkit::View> viewFor(appkit::OutlineView& outline,
                                          const foundation::Ref<appkit::TableColumn>& column,
                                          const appkit::OutlineItem& item) override;
    foundation::Ref<appkit::TableRowView> rowViewForItem(appkit::OutlineView& outline,
                                                         const appkit::OutlineItem& item) override;
    bool isGroupItem(appkit::OutlineView& outline, const appkit::OutlineItem& item) override;
    bool shouldShowOutlineCellForItem(appkit::OutlineView& outline, const appkit::OutlineItem& item) override;
    bool selectionShouldChange(appkit::OutlineView& outline) override;
    bool shouldSelectItem(appkit::OutlineView& outline, const appkit::OutlineItem& item) override;
    bool shouldExpandItem(appkit::OutlineView& outline, const appkit::OutlineItem& item) override;
    bool shouldCollapseItem(appkit::OutlineView& outline, const appkit::OutlineItem& item) override;
    void outlineViewSelectionDidChange(const foundation::Notification& notification) override;
    void outlineViewItemDidExpand(const foundation::Notification& notification) override;
    void outlineViewItemDidCollapse(const foundation::Notification& notification) override;

protected:
    explicit PresetGroupsViewController(const foundation::Ref<PresetManagerInterfaceController>& controller);
    // For the interface registry's description of the class only: files never make the pane.
    PresetGroupsViewController() : appkit::ViewController(defaultNibName) {}
    static void registerActions(foundation::ActionTable& table);
    void viewDidLoad() override;
    void deinit() override;

private:
    // The item a drop carries: the first dragged row of this outline, still showing.
    appkit::OutlineItem draggedItem(appkit::DraggingInfo& info) const;
    void followModelChange();

    appkit::Outlet<appkit::OutlineView> m_outlineView;
    foundation::Weak<PresetManagerInterfaceController> m_windowController;
    foundation::Ref<quillet::NoteSubscriber> m_presetManagerDidChangeGroupsSubscriber;
    foundation::Ref<quillet::NoteSubscriber> m_presetGroupDidChangePresetsSubscriber;
};

} // namespace velloran
