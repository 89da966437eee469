#pragma once

#include <ledgerine/Forward.h>

#include <quillet/Forward.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/OutlineViewDataSource.h>
#include <appkit/PasteboardItem.h>
#include <appkit/ViewController.h>

namespace velloran {

class KeywordManagerInterfaceController;

// The whole keyword tree of the shared keyword manager as an outline of five columns (name, header,
// person, number of synonyms, and the row's menu button). The outline's items are the keywords
// themselves; it keeps no copy of the tree and follows the model's notices. The manager's selected
// keyword is the one source of the selection: a click writes it, and every change of the tree, expand or
// collapse reads it back. A row dragged anywhere moves its keyword there through the model.
//
// It never edits a keyword itself: a double click and the delete key go to the keyword manager window,
// and the rows' menu entries to the row's more cell.
class KeywordOutlineViewController : public appkit::ViewController,
                                     public appkit::OutlineViewDataSource,
                                     public appkit::OutlineViewDelegate {
    VL_OBJECT(KeywordOutlineViewController, appkit::ViewController)
public:
    static constexpr const char* defaultNibName = "KeywordOutlineView";
    // "private.keywordOutlineViewRow" with this run's identifier.
    static const appkit::PasteboardType& keywordOutlineViewRowPBType();
    static void registerOutlets(appkit::OutletTable& table);

    const foundation::Ref<appkit::OutlineView>& outlineView() const { return m_outlineView.ifConnected(); }
    foundation::Ref<KeywordManagerInterfaceController> managerWindowController() const {
        return m_managerWindowController.lock();
    }

    virtual void setupComponents();
    virtual void reloadSelection();
    virtual void keywordManagerDidChangeItems(const foundation::Notification& note);
    virtual void keywordItemDidChangeChildren(const foundation::Notification& note);
    virtual const foundation::Ref<quillet::NoteSubscriber>& keywordManagerDidChangeItemsSubscriber();
    virtual const foundation::Ref<quillet::NoteSubscriber>& keywordItemDidChangeChildrenSubscriber();

    foundation::Ref<appkit::View> makeNameTableCellView(const foundation::Ref<ledgerine::KeywordItem>& item);
    foundation::Ref<appkit::View>
    makeHeaderTableCellView(const foundation::Ref<ledgerine::KeywordItem>& item);
    foundation::Ref<appkit::View>
    makePersonTableCellView(const foundation::Ref<ledgerine::KeywordItem>& item);
    foundation::Ref<appkit::View>
    makeSynonymsTableCellView(const foundation::Ref<ledgerine::KeywordItem>& item);
    foundation::Ref<appkit::View> makeMoreTableCellView(const foundation::Ref<ledgerine::KeywordItem>& item);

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
    explicit KeywordOutlineViewController(
        const foundation::Ref<KeywordManagerInterfaceController>& controller);
    // For the interface registry's description of the class only: files never make the outline.
    KeywordOutlineViewController() : appkit::ViewController(defaultNibName) {}
    static void registerActions(foundation::ActionTable& table);
    void viewDidLoad() override;
    void deinit() override;

private:
    // The keyword a drop carries: the first dragged row of this outline, still showing.
    foundation::Ref<ledgerine::KeywordItem> draggedItem(appkit::DraggingInfo& info) const;
    // Whether the keyword may go below the target (none: the top level) without a loop or too deep a tree.
    static bool canMove(const ledgerine::KeywordItem& dragged,
                        const foundation::Ref<ledgerine::KeywordItem>& target);

    appkit::Outlet<appkit::OutlineView> m_outlineView;
    foundation::Weak<KeywordManagerInterfaceController> m_managerWindowController;
    foundation::Ref<quillet::NoteSubscriber> m_keywordManagerDidChangeItemsSubscriber;
    foundation::Ref<quillet::NoteSubscriber> m_keywordItemDidChangeChildrenSubscriber;
};

} // namespace velloran
