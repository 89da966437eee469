/*
 * Shows a tree as the rows of a table by flattening its open branches into m_nodes, one entry per
 * visible row. The inherited table code asks the Adapter about rows, and the Adapter turns each
 * row into an item and passes the question to the outline's data source or delegate. Opening or
 * closing an item first changes m_expanded, then calls reloadOutline, which walks the data source
 * again, maps the selection to the new rows and redisplays them. Expand and collapse notices go
 * out after that, so their receivers see the new rows.
 */
#include <appkit/OutlineView.h>

#include <appkit/PropertyTable.h>
#include <appkit/StylePainter.h>
#include <appkit/TableColumn.h>
#include <appkit/TableRowView.h>

#include <foundation/NotificationCenter.h>

#include <graphics/GraphicsContext.h>

#include <algorithm>

namespace appkit {

namespace {

// Deeper than any real tree; stops a data source whose items contain themselves.
constexpr int maxDepth = 1000;

// The room the outline column keeps before every cell for the disclosure triangle.
constexpr double triangleWidth = 14;
// Caps the triangle's height: in a row 40 high it gets the top 18, in a row 16 high it gets all
// 16.
constexpr double triangleLineHeight = 18;

// The triangle inside a row view. It takes no clicks: they reach the outline, which knows where its
// triangles are.
class DisclosureTriangle : public View {
    VL_OBJECT(DisclosureTriangle, View)
public:
    bool isOpen() const { return m_open; }
    void setOpen(bool open) {
        // didLayoutRowView calls this on every layout of a row with a triangle, so an unchanged
        // state must not ask for a redraw.
        if (m_open == open) return;
        m_open = open;
        setNeedsDisplay();
    }
    bool isFlipped() const override { return true; }
    Ref<View> hitTest(graphics::Point) override { return nullptr; }
    void draw(graphics::GraphicsContext& context, const graphics::Rect&) override {
        // The triangle follows the background its row paints behind it, as in a selected row.
        // Outside a TableRowView it falls back to the normal style.
        auto row = foundation::dynamicCast<TableRowView>(superview());
        StylePainter::paintDisclosureTriangle(context, bounds(), m_open,
                                              row ? row->interiorBackgroundStyle() : BackgroundStyle::normal);
    }

protected:
    DisclosureTriangle() = default;

private:
    bool m_open{false};
};

// Finds the triangle by its type among the subviews. Nothing else records which triangle belongs
// to a row view, so this lookup is what lets a second layout reuse the first one's triangle. Null
// when the row view has none.
Ref<DisclosureTriangle> triangleIn(const Ref<TableRowView>& rowView) {
    for (const auto& view : rowView->subviews()) {
        if (auto triangle = foundation::dynamicCast<DisclosureTriangle>(view)) return triangle;
    }
    return nullptr;
}

} // namespace

// The outline is its own table's data source and delegate: this turns rows into items.
class OutlineView::Adapter : public TableViewDataSource, public TableViewDelegate {
public:
    // The outline owns its adapter through m_adapter, so the reference stays valid for the
    // adapter's whole life.
    explicit Adapter(OutlineView& outline) : m_outline(outline) {}

    // The count comes from the rows already built, not from the data source. A change in the tree
    // therefore shows up here after the next rebuild.
    int numberOfRows(TableView&) override { return static_cast<int>(m_outline.m_nodes.size()); }
    std::any objectValueFor(TableView&, const Ref<TableColumn>& column, int row) override {
        auto* source = m_outline.outlineDataSource();
        return source ? source->objectValueFor(m_outline, column, m_outline.itemAtRow(row)) : std::any{};
    }
    void setObjectValue(TableView&, const std::any& value, const Ref<TableColumn>& column, int row) override {
        if (auto* source = m_outline.outlineDataSource())
            source->setObjectValue(m_outline, value, column, m_outline.itemAtRow(row));
    }
    void sortDescriptorsDidChange(TableView&, const std::vector<foundation::SortDescriptor>& old) override {
        if (auto* source = m_outline.outlineDataSource()) source->sortDescriptorsDidChange(m_outline, old);
    }
    Ref<PasteboardWriting> pasteboardWriterForRow(TableView&, int row) override {
        auto* source = m_outline.outlineDataSource();
        return source ? source->pasteboardWriterForItem(m_outline, m_outline.itemAtRow(row)) : nullptr;
    }
    DragOperation validateDrop(TableView&, DraggingInfo& info, int row,
                               TableViewDropOperation operation) override {
        auto* source = m_outline.outlineDataSource();
        if (!source) return DragOperation::none;
        // The table speaks of a row and an operation, the outline's data source of a parent and a
        // child index; dropPlace translates.
        auto [item, index] = m_outline.dropPlace(row, operation);
        // Stored before the data source is asked, because it may call setDropItem while it
        // validates. Storing afterwards would overwrite the place it chose.
        m_outline.m_dropItem = item;
        m_outline.m_dropChildIndex = index;
        return source->validateDrop(m_outline, info, item, index);
    }
    // Ignores the table's row and operation: the place kept since validateDrop counts, as the data
    // source may have redirected the drop there.
    bool acceptDrop(TableView&, DraggingInfo& info, int, TableViewDropOperation) override {
        auto* source = m_outline.outlineDataSource();
        return source &&
               source->acceptDrop(m_outline, info, m_outline.m_dropItem, m_outline.m_dropChildIndex);
    }

    Ref<View> viewFor(TableView&, const Ref<TableColumn>& column, int row) override {
        auto* delegate = m_outline.outlineDelegate();
        return delegate ? delegate->viewFor(m_outline, column, m_outline.itemAtRow(row)) : nullptr;
    }
    Ref<TableRowView> rowViewForRow(TableView&, int row) override {
        auto* delegate = m_outline.outlineDelegate();
        return delegate ? delegate->rowViewForItem(m_outline, m_outline.itemAtRow(row)) : nullptr;
    }
    double heightOfRow(TableView& table, int row) override {
        auto* delegate = m_outline.outlineDelegate();
        double height = delegate ? delegate->heightOfRowByItem(m_outline, m_outline.itemAtRow(row)) : -1;
        // A negative height, which is also the answer without a delegate, means the table's own
        // row height. Zero is passed on as it is.
        return height < 0 ? table.rowHeight() : height;
    }
    bool isGroupRow(TableView&, int row) override {
        auto* delegate = m_outline.outlineDelegate();
        return delegate && delegate->isGroupItem(m_outline, m_outline.itemAtRow(row));
    }
    bool selectionShouldChange(TableView&) override {
        auto* delegate = m_outline.outlineDelegate();
        // Without a delegate the answer is yes, here and in shouldSelectRow and shouldEdit.
        // Written the other way round, an outline with no delegate could not be selected or
        // edited.
        return !delegate || delegate->selectionShouldChange(m_outline);
    }
    bool shouldSelectRow(TableView&, int row) override {
        auto* delegate = m_outline.outlineDelegate();
        return !delegate || delegate->shouldSelectItem(m_outline, m_outline.itemAtRow(row));
    }
    void willDisplayCell(TableView&, const Ref<TableCell>& cell, const Ref<TableColumn>& column,
                         int row) override {
        if (auto* delegate = m_outline.outlineDelegate())
            delegate->willDisplayCell(m_outline, cell, column, m_outline.itemAtRow(row));
    }
    bool shouldEdit(TableView&, const Ref<TableColumn>& column, int row) override {
        auto* delegate = m_outline.outlineDelegate();
        return !delegate || delegate->shouldEdit(m_outline, column, m_outline.itemAtRow(row));
    }

private:
    OutlineView& m_outline;
};

// The constructors and the destructor are defined here because the header only declares Adapter,
// and unique_ptr needs the complete type to destroy it.
OutlineView::OutlineView() : m_adapter(std::make_unique<Adapter>(*this)) {}

OutlineView::OutlineView(const graphics::Rect& frame)
    : TableView(frame), m_adapter(std::make_unique<Adapter>(*this)) {}

OutlineView::~OutlineView() = default;

void OutlineView::registerProperties(PropertyTable& table) {
    table.add("indentationPerLevel", &OutlineView::setIndentationPerLevel);
    table.add("autosaveExpandedItems", &OutlineView::setAutosaveExpandedItems);
    // The property holds a column's identifier, which is looked up at the moment it is set. The
    // column must already be in the table by then.
    table.add("outlineTableColumn",
              std::function<void(OutlineView&, std::string)>([](OutlineView& outline, std::string id) {
                  outline.setOutlineTableColumn(outline.tableColumn(id));
              }));
}

OutlineViewDataSource* OutlineView::outlineDataSource() const {
    // A cast across to the outline's interface: null when no data source is set or when the object
    // does not implement OutlineViewDataSource. Callers must check for null each time.
    return dynamic_cast<OutlineViewDataSource*>(dataSource().get());
}

OutlineViewDelegate* OutlineView::outlineDelegate() const {
    return dynamic_cast<OutlineViewDelegate*>(delegate().get());
}

TableViewDataSource* OutlineView::tableDataSource() const {
    // Hands the table code the adapter in place of the object set by the user, whose interface
    // speaks of items and not of rows.
    return m_adapter.get();
}

TableViewDelegate* OutlineView::tableDelegate() const {
    return m_adapter.get();
}

// MARK: Rows and items

OutlineItem OutlineView::itemAtRow(int row) const {
    // Null for a row out of range, such as the -1 of an empty selection. Callers rely on this
    // instead of checking the row themselves.
    if (row < 0 || row >= static_cast<int>(m_nodes.size())) return nullptr;
    return m_nodes[static_cast<std::size_t>(row)].item;
}

int OutlineView::rowForItem(const OutlineItem& item) const {
    if (!item) return -1;
    // An item that appears twice in the tree is found at its first row, the one appendChildren
    // recorded. Parent, level and child index of the item are then those of that row.
    auto it = m_rowOfItem.find(item.get());
    return it == m_rowOfItem.end() ? -1 : it->second;
}

OutlineItem OutlineView::parentForItem(const OutlineItem& item) const {
    int row = rowForItem(item);
    return row < 0 ? nullptr : m_nodes[static_cast<std::size_t>(row)].parent;
}

int OutlineView::levelForItem(const OutlineItem& item) const {
    return levelForRow(rowForItem(item));
}

int OutlineView::levelForRow(int row) const {
    if (row < 0 || row >= static_cast<int>(m_nodes.size())) return -1;
    return m_nodes[static_cast<std::size_t>(row)].level;
}

int OutlineView::childIndexForItem(const OutlineItem& item) const {
    int row = rowForItem(item);
    return row < 0 ? -1 : m_nodes[static_cast<std::size_t>(row)].childIndex;
}

int OutlineView::numberOfChildrenOfItem(const OutlineItem& item) {
    auto* source = outlineDataSource();
    // A negative count from the data source is treated as no children.
    return source ? std::max(0, source->numberOfChildrenOfItem(*this, item)) : 0;
}

OutlineItem OutlineView::child(int index, const OutlineItem& ofItem) {
    auto* source = outlineDataSource();
    // Asks the data source for the count again on each call, so an index that was valid before a
    // change in the tree gives null and does not reach the source's child method.
    if (!source || index < 0 || index >= numberOfChildrenOfItem(ofItem)) return nullptr;
    return source->child(*this, index, ofItem);
}

bool OutlineView::isExpandable(const OutlineItem& item) {
    // The null item is the invisible root, which counts as expandable without asking the data
    // source.
    if (!item) return true;
    auto* source = outlineDataSource();
    return source && source->isItemExpandable(*this, item);
}

bool OutlineView::isItemExpanded(const OutlineItem& item) const {
    if (!item) return m_rootExpanded;
    auto it = m_expanded.find(item.get());
    // The address alone is not proof: a new object may sit where a dead one was. The weak
    // reference of the dead one no longer locks to this item, so the new one counts as closed.
    return it != m_expanded.end() && it->second.lock() == item;
}

// Changes the remembered state and nothing else. The rows stay as they were until the caller runs
// reloadOutline, which lets expandItem and collapseItem change many items and rebuild once.
void OutlineView::setExpanded(const OutlineItem& item, bool expanded) {
    if (!item) return;
    if (expanded)
        m_expanded[item.get()] = item;
    else
        m_expanded.erase(item.get());
}

Ref<TableColumn> OutlineView::outlineTableColumn() const {
    // The column is held weakly. When none was set, or the one set is gone, the table's first
    // column takes the part.
    if (auto column = m_outlineColumn.lock()) return column;
    return tableColumns().empty() ? nullptr : tableColumns().front();
}

bool OutlineView::isOutlineColumn(int column) const {
    auto outlineColumn = outlineTableColumn();
    return outlineColumn && column >= 0 && column < numberOfColumns() &&
           tableColumns()[static_cast<std::size_t>(column)] == outlineColumn;
}

double OutlineView::indentation(int column, int row) const {
    if (!isOutlineColumn(column)) return 0;
    // Room is kept for the triangle even in rows that show none, so cells at one level line up. At
    // level 2 with the default step of 16 this is 16 * 2 + 14 = 46. An unknown row has level -1,
    // which counts as 0 here.
    return m_indentationPerLevel * std::max(0, levelForRow(row)) + triangleWidth;
}

graphics::Rect OutlineView::frameOfOutlineCellAtRow(int row) const {
    if (row < 0 || row >= static_cast<int>(m_nodes.size()) ||
        !m_nodes[static_cast<std::size_t>(row)].showsTriangle)
        return graphics::Rect::zero();
    // Columns may stand in any order, so the outline column's present position is searched for.
    int column = 0;
    while (column < numberOfColumns() && !isOutlineColumn(column))
        ++column;
    auto cell = frameOfCell(column, row);
    if (cell.isEmpty()) return graphics::Rect::zero();
    // The triangle sits just left of the cell's content: at level 2 it starts 32 from the cell's
    // edge and ends at 46, where indentation places the content. In a column 45 wide it would
    // stick out by 1, so none is shown.
    double x = cell.x() + m_indentationPerLevel * levelForRow(row);
    // A column too narrow for the triangle shows none rather than one over the next column.
    if (x + triangleWidth > cell.maxX()) return graphics::Rect::zero();
    // Beside the first line of the cell, where its text starts, however tall the row.
    return {x, cell.y(), triangleWidth, std::min(cell.height(), triangleLineHeight)};
}

void OutlineView::didLayoutRowView(const Ref<TableRowView>& rowView, int row) {
    auto triangle = triangleIn(rowView);
    // Group rows get no triangle here, even if their item is expandable.
    auto frame = rowView->isGroupRowStyle() ? graphics::Rect::zero() : frameOfOutlineCellAtRow(row);
    if (frame.isEmpty()) {
        // A row view may carry a triangle from an earlier layout, when its row had one to show.
        if (triangle) triangle->removeFromSuperview();
        return;
    }
    if (!triangle) {
        triangle = foundation::make<DisclosureTriangle>();
        rowView->addSubview(triangle);
    }
    // The row view starts at the row's top left, so only the row's own offset goes.
    triangle->setFrame(frame.offsetBy(0, -rectOfRow(row).y()));
    // Set on every layout, as a triangle that is reused may still show the state from before.
    triangle->setOpen(isItemExpanded(itemAtRow(row)));
}

// MARK: Building the rows

void OutlineView::rebuild() {
    m_nodes.clear();
    // Must be emptied together with m_nodes: it holds row numbers into that vector, and
    // appendChildren also uses it to tell which items it has already met.
    m_rowOfItem.clear();
    // Forget items that are gone, so that a new item at a freed address does not open by itself.
    for (auto it = m_expanded.begin(); it != m_expanded.end();)
        it = it->second.expired() ? m_expanded.erase(it) : std::next(it);
    appendChildren(nullptr, 0, m_nodes, 0);
}

// Walks the tree depth first, so each open item's children follow it directly. With A open and
// holding A1 and A2, then B, the rows are A, A1, A2, B at levels 0, 1, 1, 0. The children of
// closed items are not asked for. The depth limit ends the walk even if the data source makes new
// items without end on one branch.
void OutlineView::appendChildren(const OutlineItem& parent, int level, std::vector<Node>& rows, int depth) {
    auto* source = outlineDataSource();
    if (!source || depth > maxDepth) return;
    int count = std::max(0, source->numberOfChildrenOfItem(*this, parent));
    for (int index = 0; index < count; ++index) {
        auto item = source->child(*this, index, parent);
        // A missing child takes no row, but the index still advances, so childIndex stays the data
        // source's own number: if child 1 of 3 is null, the rows carry 0 and 2.
        if (!item) continue;
        bool seen = m_rowOfItem.count(item.get()) != 0;
        // Taken before the push below, when the size of the vector is the number of the row about
        // to be added.
        if (!seen) m_rowOfItem[item.get()] = static_cast<int>(rows.size());
        bool expandable = source->isItemExpandable(*this, item);
        auto* delegate = outlineDelegate();
        // The delegate is asked about the triangle only for expandable items. Its refusal hides
        // the triangle but does not close the item, which can still be opened by key or by code.
        bool showsTriangle = expandable && (!delegate || delegate->shouldShowOutlineCellForItem(*this, item));
        // The recursion that follows passes the local item, not the one stored here, because
        // growing the vector may move its elements.
        rows.push_back({item, parent, level, index, showsTriangle});
        // An item shown twice opens only once, so that a tree that contains itself still ends.
        if (!seen && expandable && isItemExpanded(item)) appendChildren(item, level + 1, rows, depth + 1);
    }
}

void OutlineView::reloadOutline() {
    // Collect the selected items before the rebuild: the selected row numbers refer to the old
    // m_nodes and would name other items afterwards.
    std::vector<OutlineItem> selected;
    for (std::size_t row : selectedRowIndexes()) {
        if (auto item = itemAtRow(static_cast<int>(row))) selected.push_back(item);
    }
    rebuild();
    foundation::IndexSet rows;
    for (const auto& item : selected) {
        int row = rowForItem(item);
        // An item that is no longer showing is dropped from the selection. If rows 1 and 4 were
        // selected and a collapse hides the item of row 4, one row is left for two items, and the
        // change is announced.
        if (row >= 0) rows.insert(static_cast<std::size_t>(row));
    }
    // The same items at other rows are the same selection to the user: only losing one is a change.
    m_quietSelection = rows.count() == selected.size();
    // The flag covers just this call: a selectionDidChange that comes from within it returns early
    // when no item was lost, and later ones are announced again.
    reloadRows([&](int) { return rows; });
    m_quietSelection = false;
}

void OutlineView::reloadData() {
    reloadOutline();
}

void OutlineView::noteNumberOfRowsChanged() {
    // A new count alone would not help, since the table reads it from m_nodes. The rows have to be
    // built again.
    reloadOutline();
}

// MARK: Expanding

void OutlineView::expandItem(const OutlineItem& item, bool expandChildren) {
    auto* delegate = outlineDelegate();
    // Gathers the items opened by this call, for the notices at the end. Items that were open
    // before are not in it and are not announced.
    std::vector<OutlineItem> opened;
    // True when the item is open afterwards.
    auto open = [&](const OutlineItem& candidate) {
        // The order of the checks matters: the delegate is not asked about an item that cannot
        // open or is open already.
        if (!isExpandable(candidate)) return false;
        if (isItemExpanded(candidate)) return true;
        if (delegate && !delegate->shouldExpandItem(*this, candidate)) return false;
        setExpanded(candidate, true);
        opened.push_back(candidate);
        return true;
    };
    // An explicit stack with a depth for each entry, so a deep tree does not use up the call
    // stack. It walks the data source's tree, not the rows, and so also reaches items that are not
    // showing.
    std::vector<std::pair<OutlineItem, int>> pending;
    auto pushChildren = [&](const OutlineItem& parent, int depth) {
        int count = numberOfChildrenOfItem(parent);
        // Pushed last to first, so the first child is popped first and items open from the top
        // down, each before its own children.
        for (int index = count - 1; index >= 0; --index) {
            if (auto childItem = child(index, parent)) pending.push_back({childItem, depth});
        }
    };
    if (item) {
        if (open(item) && expandChildren) pushChildren(item, 1);
    } else if (expandChildren) {
        pushChildren(nullptr, 0);
    }
    while (!pending.empty()) {
        auto [current, depth] = pending.back();
        pending.pop_back();
        // An item that was already open is still entered, as closed items may lie below it. One
        // that was refused, or that cannot expand, is not.
        if (open(current) && depth < maxDepth) pushChildren(current, depth + 1);
    }
    // With nothing opened, the rows are still right, so there is no rebuild and no notice.
    if (opened.empty()) return;
    reloadOutline();
    for (const auto& openedItem : opened)
        post(itemDidExpandNotification, openedItem);
}

void OutlineView::collapseItem(const OutlineItem& item, bool collapseChildren) {
    auto* delegate = outlineDelegate();
    std::vector<OutlineItem> closed;
    // The null item starts here like any other. As the root it is not closed itself; its children
    // are.
    std::vector<std::pair<OutlineItem, int>> pending{{item, 0}};
    while (!pending.empty()) {
        auto [current, depth] = pending.back();
        pending.pop_back();
        if (current && isItemExpanded(current)) {
            // A refusal skips the rest of the loop as well, so the open items below stay open too.
            if (delegate && !delegate->shouldCollapseItem(*this, current)) continue;
            setExpanded(current, false);
            closed.push_back(current);
        }
        // The root is entered even without collapseChildren, which closes the top-level items but
        // not those below them. A closed item is entered when collapseChildren is set, since items
        // under it may be remembered as open and would show again when it opens.
        if ((collapseChildren || !current) && depth < maxDepth) {
            int count = numberOfChildrenOfItem(current);
            for (int index = 0; index < count; ++index) {
                if (auto childItem = child(index, current); childItem && isExpandable(childItem))
                    pending.push_back({childItem, depth + 1});
            }
        }
    }
    if (closed.empty()) return;
    // One rebuild for all the closed items, before the first notice, so a receiver that asks for
    // rows gets the new ones.
    reloadOutline();
    for (const auto& closedItem : closed)
        post(itemDidCollapseNotification, closedItem);
}

void OutlineView::toggle(const OutlineItem& item, bool withDescendants) {
    if (isItemExpanded(item))
        collapseItem(item, withDescendants);
    else
        expandItem(item, withDescendants);
}

// MARK: The user's clicks and keys

void OutlineView::registerActions(foundation::ActionTable& table) {
    table.add("moveRight:", &OutlineView::moveRight);
    table.add("moveLeft:", &OutlineView::moveLeft);
}

void OutlineView::mouseDown(const Event& event) {
    if (isEnabled()) {
        // The event's location is in the window's coordinates, while rowAt and the triangle's
        // frame use the outline's own.
        auto point = convertPointFrom(event.locationInWindow, nullptr);
        int row = rowAt(point);
        // A click on the triangle opens or closes; it leaves the selection and the actions alone.
        if (row >= 0 && frameOfOutlineCellAtRow(row).contains(point)) {
            toggle(itemAtRow(row), event.has(modifier::option));
            // Returning here keeps the click from the table's own handling, which would treat it
            // as a click on the row.
            return;
        }
    }
    TableView::mouseDown(event);
}

void OutlineView::moveRight(const Ref<foundation::Object>&) {
    auto item = itemAtRow(selectedRow());
    // No selected row gives a null item, and the key does nothing. An item that cannot expand is
    // turned away inside expandItem.
    if (item && !isItemExpanded(item)) expandItem(item);
}

void OutlineView::moveLeft(const Ref<foundation::Object>&) {
    auto item = itemAtRow(selectedRow());
    if (!item) return;
    // An item may be remembered as open although the data source has since stopped calling it
    // expandable. It shows no triangle then, and Left moves on to its parent.
    if (isItemExpanded(item) && isExpandable(item)) {
        collapseItem(item);
        return;
    }
    auto parent = parentForItem(item);
    int parentRow = rowForItem(parent);
    // A child of the root has a null parent, which has no row, so the selection stays where it is.
    if (parentRow < 0) return;
    // The user's move: the delegate may keep the selection where it is.
    if (auto* delegate = outlineDelegate();
        delegate && (!delegate->selectionShouldChange(*this) || !delegate->shouldSelectItem(*this, parent)))
        return;
    selectRowIndexes(foundation::IndexSet(static_cast<std::size_t>(parentRow)), false);
    scrollRowToVisible(parentRow);
}

void OutlineView::draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) {
    // The table draws first, so the triangles land on top of its cells.
    TableView::draw(context, dirtyRect);
    if (!isCellBased()) return;
    // Cell-based rows have no row views to carry their triangles.
    auto rows = rowsInRect(dirtyRect.intersection(visibleRect()));
    // Limited to rows that are both visible and in need of drawing; the frame lookup passes over
    // rows without a triangle.
    for (std::size_t row = rows.location; row < rows.end(); ++row) {
        auto frame = frameOfOutlineCellAtRow(static_cast<int>(row));
        if (!frame.isEmpty())
            StylePainter::paintDisclosureTriangle(
                context, frame, isItemExpanded(itemAtRow(static_cast<int>(row))), BackgroundStyle::normal);
    }
}

void OutlineView::reloadItem(const OutlineItem&, bool) {
    // This and the three methods below rebuild from the data source, which must therefore hold the
    // change before the call. Expanded items and the selection carry over by identity, not by row
    // number.
    reloadOutline();
}

void OutlineView::insertItems(const foundation::IndexSet&, const OutlineItem&, TableViewAnimation) {
    reloadOutline();
}

void OutlineView::removeItems(const foundation::IndexSet&, const OutlineItem&, TableViewAnimation) {
    reloadOutline();
}

void OutlineView::moveItem(int, const OutlineItem&, int, const OutlineItem&) {
    reloadOutline();
}

// MARK: Notifications and drops

void OutlineView::selectionDidChange() {
    if (m_quietSelection) return;
    foundation::Notification notification{selectionDidChangeNotification, selfRef(), {}};
    // The delegate is told directly and first, then observers through the notification center.
    // post keeps the same order.
    if (auto* delegate = outlineDelegate()) delegate->outlineViewSelectionDidChange(notification);
    foundation::NotificationCenter::defaultCenter().post(notification);
}

void OutlineView::post(const std::string& name, const OutlineItem& item) {
    foundation::Notification notification{name, selfRef(), {{itemKey, std::any(item)}}};
    if (auto* delegate = outlineDelegate()) {
        // Any name other than the expand notification goes to the delegate's collapse method. A
        // third kind of notice would need a branch of its own.
        if (name == itemDidExpandNotification)
            delegate->outlineViewItemDidExpand(notification);
        else
            delegate->outlineViewItemDidCollapse(notification);
    }
    foundation::NotificationCenter::defaultCenter().post(notification);
}

// Turns a table drop into a parent and a child index. With the rows A, A1, B, where A1 is A's
// child, a drop on row 1 gives A1 and -1. A drop above row 1 gives A and 0, and one above row 2
// gives the root and 1, not the end of A's children. Below the last row it is the root and 2.
std::pair<OutlineItem, int> OutlineView::dropPlace(int row, TableViewDropOperation operation) const {
    int count = static_cast<int>(m_nodes.size());
    if (operation == TableViewDropOperation::on && row >= 0 && row < count)
        return {m_nodes[static_cast<std::size_t>(row)].item, -1};
    if (row >= 0 && row < count) {
        const auto& node = m_nodes[static_cast<std::size_t>(row)];
        return {node.parent, node.childIndex};
    }
    // Below the rows, or for any row out of range, the drop goes after the last top-level row. The
    // number is counted from the rows at level 0, without asking the data source.
    int rootChildren = 0;
    for (const auto& node : m_nodes) {
        if (node.level == 0) ++rootChildren;
    }
    return {nullptr, rootChildren};
}

// Takes effect when called during validateDrop, as acceptDrop then uses these values. The next
// validateDrop that reaches a data source sets them anew.
void OutlineView::setDropItem(const OutlineItem& item, int childIndex) {
    m_dropItem = item;
    m_dropChildIndex = childIndex;
}

} // namespace appkit
