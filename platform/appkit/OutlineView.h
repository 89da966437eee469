#pragma once

#include <appkit/OutlineViewDataSource.h>
#include <appkit/TableView.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace appkit {

// A table whose rows are the visible items of a tree: the root's children, and the children of each
// expanded item after it. Items are known by identity; expanded items are remembered (weakly) across
// reloads, so a reload shows the same branches open. The selection follows its items through expands,
// collapses and reloads without a notice; items that a collapse hides or a reload removes leave it,
// which is a change.
//
// The outline column keeps room before each cell for a disclosure triangle, shown for expandable items:
// a click on it opens or closes the item (with Option, the item and everything below it), as do the
// Right and Left arrows for the selected item. These go through expandItem and collapseItem, so the
// delegate is asked and told the same way whether code or the user opens an item.
class OutlineView : public TableView {
    VL_OBJECT(OutlineView, TableView)
public:
    static inline const std::string selectionDidChangeNotification{
        "NSOutlineViewSelectionDidChangeNotification"};
    static inline const std::string itemDidExpandNotification{"NSOutlineViewItemDidExpandNotification"};
    static inline const std::string itemDidCollapseNotification{"NSOutlineViewItemDidCollapseNotification"};
    // The user-info key of the expand and collapse notifications.
    static inline const std::string itemKey{"NSObject"};

    static void registerProperties(PropertyTable& table);
    ~OutlineView() override;

    OutlineViewDataSource* outlineDataSource() const;
    OutlineViewDelegate* outlineDelegate() const;

    // Rows and items
    OutlineItem itemAtRow(int row) const;
    // -1 for an item that is not showing.
    int rowForItem(const OutlineItem& item) const;
    // The parent of a showing item; null for the root's children and for unknown items.
    OutlineItem parentForItem(const OutlineItem& item) const;
    // 0 for the root's children; -1 for an item that is not showing.
    int levelForItem(const OutlineItem& item) const;
    int levelForRow(int row) const;
    int childIndexForItem(const OutlineItem& item) const;
    int numberOfChildrenOfItem(const OutlineItem& item);
    OutlineItem child(int index, const OutlineItem& ofItem);
    bool isExpandable(const OutlineItem& item);
    bool isItemExpanded(const OutlineItem& item) const;

    // The null item with expandChildren opens every item of the tree; items the delegate refuses stay
    // closed, with their branches.
    void expandItem(const OutlineItem& item, bool expandChildren = false);
    void collapseItem(const OutlineItem& item, bool collapseChildren = false);
    // Asks the data source again; items keep their expanded state and selection.
    void reloadItem(const OutlineItem& item, bool reloadChildren = false);
    void insertItems(const foundation::IndexSet& indexes, const OutlineItem& parent,
                     TableViewAnimation animation = TableViewAnimation::none);
    void removeItems(const foundation::IndexSet& indexes, const OutlineItem& parent,
                     TableViewAnimation animation = TableViewAnimation::none);
    void moveItem(int fromIndex, const OutlineItem& oldParent, int toIndex, const OutlineItem& newParent);

    // Where the item's disclosure triangle is, in the outline's coordinates; zero when the row shows none.
    graphics::Rect frameOfOutlineCellAtRow(int row) const;

    Ref<TableColumn> outlineTableColumn() const;
    void setOutlineTableColumn(const Ref<TableColumn>& column) { m_outlineColumn = column; }
    double indentationPerLevel() const { return m_indentationPerLevel; }
    void setIndentationPerLevel(double indentation) { m_indentationPerLevel = indentation; }
    bool autosaveExpandedItems() const { return m_autosaveExpandedItems; }
    void setAutosaveExpandedItems(bool flag) { m_autosaveExpandedItems = flag; }

    // Within validateDrop: where the drop will go instead.
    void setDropItem(const OutlineItem& item, int childIndex);
    OutlineItem dropItem() const { return m_dropItem; }
    int dropChildIndex() const { return m_dropChildIndex; }

    // Builds the rows again from the data source; expanded items stay open and selected items selected.
    void reloadOutline();
    void reloadData() override;
    void noteNumberOfRowsChanged() override;

    // The user's keys: Right opens the selected item, Left closes it or, when it is closed or has no
    // children, selects its parent.
    void moveRight(const Ref<foundation::Object>& sender);
    void moveLeft(const Ref<foundation::Object>& sender);
    void mouseDown(const Event& event) override;
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    OutlineView();
    explicit OutlineView(const graphics::Rect& frame);
    TableViewDataSource* tableDataSource() const override;
    TableViewDelegate* tableDelegate() const override;
    void selectionDidChange() override;
    double indentation(int column, int row) const override;
    void didLayoutRowView(const Ref<TableRowView>& rowView, int row) override;
    static void registerActions(foundation::ActionTable& table);

private:
    class Adapter;
    friend class Adapter;

    struct Node {
        OutlineItem item;
        OutlineItem parent;
        int level{0};
        int childIndex{0};
        // Asked when the rows are built: whether the row has a triangle to show.
        bool showsTriangle{false};
    };

    void rebuild();
    void appendChildren(const OutlineItem& parent, int level, std::vector<Node>& rows, int depth);
    void reloadKeepingSelection();
    void setExpanded(const OutlineItem& item, bool expanded);
    void post(const std::string& name, const OutlineItem& item);
    bool isOutlineColumn(int column) const;
    void toggle(const OutlineItem& item, bool withDescendants);
    std::pair<OutlineItem, int> dropPlace(int row, TableViewDropOperation operation) const;

    std::unique_ptr<Adapter> m_adapter;
    std::vector<Node> m_nodes;
    std::unordered_map<const foundation::Object*, int> m_rowOfItem;
    std::unordered_map<const foundation::Object*, Weak<foundation::Object>> m_expanded;
    bool m_rootExpanded{true};
    Weak<TableColumn> m_outlineColumn;
    double m_indentationPerLevel{16};
    bool m_autosaveExpandedItems{false};
    OutlineItem m_dropItem;
    int m_dropChildIndex{-1};
    bool m_quietSelection{false};
};

} // namespace appkit
