#pragma once

#include <appkit/DraggingInfo.h>
#include <appkit/Forward.h>

#include <foundation/Notification.h>
#include <foundation/SortDescriptor.h>

#include <any>
#include <vector>

namespace appkit {

class OutlineView;
class PasteboardWriting;
class TableCell;
class TableColumn;
class TableRowView;

// Items are objects, known by identity; the null item is the invisible root.
using OutlineItem = Ref<foundation::Object>;

// What an outline asks of the object that holds its tree. The defaults describe an empty tree.
class OutlineViewDataSource {
public:
    virtual ~OutlineViewDataSource() = default;

    virtual int numberOfChildrenOfItem(OutlineView& outline, const OutlineItem& item) { return 0; }
    virtual OutlineItem child(OutlineView& outline, int index, const OutlineItem& ofItem) { return nullptr; }
    virtual bool isItemExpandable(OutlineView& outline, const OutlineItem& item) { return false; }
    virtual std::any objectValueFor(OutlineView& outline, const Ref<TableColumn>& column,
                                    const OutlineItem& item) {
        return {};
    }
    virtual void setObjectValue(OutlineView& outline, const std::any& value, const Ref<TableColumn>& column,
                                const OutlineItem& item) {}
    virtual void sortDescriptorsDidChange(OutlineView& outline,
                                          const std::vector<foundation::SortDescriptor>& oldDescriptors) {}

    virtual Ref<PasteboardWriting> pasteboardWriterForItem(OutlineView& outline, const OutlineItem& item) {
        return nullptr;
    }
    // A drop on an item has the child index -1; a drop between items names the parent and the index
    // the dropped items would take among its children.
    virtual DragOperation validateDrop(OutlineView& outline, DraggingInfo& info,
                                       const OutlineItem& proposedItem, int childIndex) {
        return DragOperation::none;
    }
    virtual bool acceptDrop(OutlineView& outline, DraggingInfo& info, const OutlineItem& item,
                            int childIndex) {
        return false;
    }
};

// What an outline asks of, and tells, its delegate.
class OutlineViewDelegate {
public:
    virtual ~OutlineViewDelegate() = default;

    virtual Ref<View> viewFor(OutlineView& outline, const Ref<TableColumn>& column, const OutlineItem& item) {
        return nullptr;
    }
    virtual Ref<TableRowView> rowViewForItem(OutlineView& outline, const OutlineItem& item) {
        return nullptr;
    }
    // Negative: the outline's row height.
    virtual double heightOfRowByItem(OutlineView& outline, const OutlineItem& item) { return -1; }
    virtual bool isGroupItem(OutlineView& outline, const OutlineItem& item) { return false; }
    virtual bool shouldShowOutlineCellForItem(OutlineView& outline, const OutlineItem& item) { return true; }

    virtual bool selectionShouldChange(OutlineView& outline) { return true; }
    virtual bool shouldSelectItem(OutlineView& outline, const OutlineItem& item) { return true; }
    virtual void outlineViewSelectionDidChange(const foundation::Notification& notification) {}

    virtual bool shouldExpandItem(OutlineView& outline, const OutlineItem& item) { return true; }
    virtual bool shouldCollapseItem(OutlineView& outline, const OutlineItem& item) { return true; }
    // The notification's user info holds the item under "NSObject".
    virtual void outlineViewItemDidExpand(const foundation::Notification& notification) {}
    virtual void outlineViewItemDidCollapse(const foundation::Notification& notification) {}

    virtual void willDisplayCell(OutlineView& outline, const Ref<TableCell>& cell,
                                 const Ref<TableColumn>& column, const OutlineItem& item) {}
    virtual bool shouldEdit(OutlineView& outline, const Ref<TableColumn>& column, const OutlineItem& item) {
        return true;
    }
};

} // namespace appkit
