/*
 * Shows a table or outline view to assistive technology as rows of cells, with column headers
 * reached separately. Rows, cells and headers are made when first asked for, know only their
 * indexes, and put each question to the live table. On refresh() the kept content generation and
 * row count are compared with the table's; a difference retires all row nodes and signals a new
 * model. After that the remaining nodes are refreshed and a changed selection is signalled.
 * Activating a row sends a mouse click through the application, while selectRow() changes the
 * table's selection directly.
 */
#include "TableAccessible.h"

#include "AccessibleFamilies.h"
#include "AccessibleLabels.h"
#include "AccessibleTree.h"

#include <appkit/Application.h>
#include <appkit/Event.h>
#include <appkit/OutlineView.h>
#include <appkit/TableCell.h>
#include <appkit/TableColumn.h>
#include <appkit/TableHeaderView.h>
#include <appkit/TableView.h>
#include <appkit/Window.h>

namespace screen {

namespace {

const AccessibleFamilies::ForClass<appkit::TableView> tableFamily("table", makeAccessible<TableAccessible>);
// The table speaks for its header.
const AccessibleFamilies::ForClass<appkit::TableHeaderView> tableHeaderFamily("spoken for by its table",
                                                                              nullptr);

using foundation::dynamicCast;

// The count itself is out of range: inRange(3, 3) is false. So is -1, which is why
// row(activeRow()) gives null when no row is selected.
bool inRange(int index, int count) {
    return index >= 0 && index < count;
}

} // namespace

// The parent is the row, but the table is asked through m_owner. The row owns its cells and the
// table node owns the row, so the reference outlasts the cell.
class TableAccessible::Cell : public AccessibleNode {
public:
    Cell(AccessibleTree& tree, TableAccessible& owner, AccessibleNode& row, int rowIndex, int column)
        : AccessibleNode(tree), m_owner(owner), m_row(rowIndex), m_column(column) {
        setParent(&row);
    }

    unsigned interfaces() const override { return accessible::tableCell; }
    AtkRole role() const override { return ATK_ROLE_TABLE_CELL; }
    std::string name() const override {
        auto table = m_owner.tableView();
        // Both indexes are checked each time, because a cell of a retired row lives on with its
        // old numbers while the table may have shrunk.
        if (!table || !inRange(m_row, table->numberOfRows()) || !inRange(m_column, table->numberOfColumns()))
            return {};
        // A cell-based table has no view for each cell, so the text comes from the cell prepared
        // for this place; otherwise it is gathered from the view there.
        if (table->isCellBased()) {
            auto cell = table->preparedCell(m_column, m_row);
            return cell ? cell->stringValue() : std::string();
        }
        auto view = table->viewAt(m_column, m_row, true);
        return view ? textsWithin(*view) : std::string();
    }
    void addStates(AccessibleStates& states) const override {
        AccessibleNode::addStates(states);
        states.add(ATK_STATE_VISIBLE);
        states.add(ATK_STATE_TRANSIENT);
    }
    std::optional<graphics::Rect> frameInWindow() const override {
        auto table = m_owner.tableView();
        if (!table || !table->window() || !inRange(m_row, table->numberOfRows())) return std::nullopt;
        return table->convertRectTo(table->frameOfCell(m_column, m_row), nullptr);
    }
    std::optional<std::pair<int, int>> cellPosition() const override { return std::pair{m_row, m_column}; }
    AccessibleNode* table() override { return &m_owner; }

private:
    TableAccessible& m_owner;
    int m_row;
    int m_column;
};

class TableAccessible::Row : public AccessibleNode {
public:
    Row(AccessibleTree& tree, TableAccessible& owner, int index)
        : AccessibleNode(tree), m_owner(owner), m_index(index) {
        setParent(&owner);
    }

    unsigned interfaces() const override { return accessible::action; }
    AtkRole role() const override { return ATK_ROLE_TABLE_ROW; }
    // Joins the names of the cells that have text, leaving out hidden columns. Columns "Notes", an
    // empty one and "12 KB" give "Notes, 12 KB", with no separator for the empty one.
    std::string name() const override {
        std::string joined;
        auto table = m_owner.tableView();
        const int columns = table ? table->numberOfColumns() : 0;
        for (int column = 0; column < columns; ++column) {
            if (table->tableColumns()[static_cast<std::size_t>(column)]->isHidden()) continue;
            // cellAt() may have to make the cell, which a const method cannot do without the cast.
            // Only the m_cells cache changes, and children() later returns the same cell.
            auto text = const_cast<Row*>(this)->cellAt(column)->name();
            if (text.empty()) continue;
            if (!joined.empty()) joined += ", ";
            joined += text;
        }
        return joined;
    }
    void addStates(AccessibleStates& states) const override {
        auto table = m_owner.tableView();
        if (!table || !inRange(m_index, table->numberOfRows())) {
            // A row past the table's end is reported as defunct and nothing more, since the calls
            // below need a valid index.
            states.add(ATK_STATE_DEFUNCT);
            return;
        }
        states.set(ATK_STATE_ENABLED, table->isEnabled());
        states.set(ATK_STATE_SENSITIVE, table->isEnabled());
        states.add(ATK_STATE_VISIBLE);
        states.add(ATK_STATE_SELECTABLE);
        states.add(ATK_STATE_FOCUSABLE);
        states.add(ATK_STATE_TRANSIENT);
        // VISIBLE is set for every row in range, but SHOWING needs part of the row inside the
        // visible rectangle. If that ends at y 100, a row from 100 to 120 is not showing.
        const auto shown = table->visibleRect().intersection(table->rectOfRow(m_index));
        if (m_owner.tree().isShowing() && !shown.isNull() && !shown.isEmpty()) states.add(ATK_STATE_SHOWING);
        states.set(ATK_STATE_SELECTED, table->isRowSelected(m_index));
        // Keyboard focus belongs to the table, so one row stands for it: the last selected. With
        // rows 2, 3 and 7 selected in a focused table, only 7 reports focus.
        states.set(ATK_STATE_FOCUSED, m_owner.tree().isFocused(*table) && m_owner.activeRow() == m_index);
        if (auto outline = dynamicCast<appkit::OutlineView>(table)) {
            auto item = outline->itemAtRow(m_index);
            if (item && outline->isExpandable(item)) {
                states.add(ATK_STATE_EXPANDABLE);
                states.set(ATK_STATE_EXPANDED, outline->isItemExpanded(item));
            }
        }
    }
    std::vector<AccessibleNode*> children() override {
        std::vector<AccessibleNode*> cells;
        auto table = m_owner.tableView();
        const int columns = table ? table->numberOfColumns() : 0;
        // Hidden columns are included here, unlike in name(), so that a cell's place in the list
        // equals its column index. TableAccessible::cell() relies on this.
        for (int column = 0; column < columns; ++column)
            cells.push_back(cellAt(column));
        return cells;
    }
    std::optional<graphics::Rect> frameInWindow() const override {
        auto table = m_owner.tableView();
        if (!table || !table->window() || !inRange(m_index, table->numberOfRows())) return std::nullopt;
        return table->convertRectTo(table->rectOfRow(m_index), nullptr);
    }
    // Reads the expandable state from addStates(), so actions and states agree. A closed outline
    // item offers "activate" and "expand", an open one "activate" and "collapse", and a leaf only
    // "activate".
    std::vector<std::string> actionNames() const override {
        std::vector<std::string> names{"activate"};
        AccessibleStates states;
        addStates(states);
        if (states.has(ATK_STATE_EXPANDABLE))
            names.push_back(states.has(ATK_STATE_EXPANDED) ? "collapse" : "expand");
        return names;
    }
    void doAction(const std::string& name) override {
        auto table = m_owner.tableView();
        if (!table || !inRange(m_index, table->numberOfRows())) return;
        // In an outline every name but "activate" ends here, and an unknown one does nothing.
        // Expanding goes straight to the outline, with no click involved.
        if (auto outline = dynamicCast<appkit::OutlineView>(table); outline && name != "activate") {
            auto item = outline->itemAtRow(m_index);
            if (!item || !outline->isExpandable(item)) return;
            if (name == "expand") outline->expandItem(item);
            if (name == "collapse") outline->collapseItem(item);
            return;
        }
        if (name != "activate") return;
        // What a click on the row does: the table's own handling of the click, with its delegate's say.
        auto window = table->window();
        if (!window) return;
        // Has to come before the rectangle is taken: a row scrolled out of view would have an
        // empty visible part, and the click would be given up below.
        table->scrollRowToVisible(m_index);
        const auto rect = table->rectOfRow(m_index).intersection(table->visibleRect());
        if (rect.isNull() || rect.isEmpty()) return;
        // The click lands in the part of the row that shows, 8 points from its left edge, or in
        // the middle if it is narrower than 16: a width of 300 gives 8, a width of 10 gives 5. The
        // event takes the point in window coordinates.
        const auto point =
            table->convertPointTo({rect.minX() + std::min(8.0, rect.width() / 2), rect.midY()}, nullptr);
        auto down = appkit::Event::mouse(appkit::EventType::leftMouseDown, point);
        down.window = window;
        auto up = appkit::Event::mouse(appkit::EventType::leftMouseUp, point);
        up.window = window;
        appkit::Application::shared()->sendEvent(down);
        appkit::Application::shared()->sendEvent(up);
    }
    void refresh() override {
        AccessibleNode::refresh();
        for (auto& [column, cell] : m_cells)
            cell->refresh();
    }

private:
    // Does no range check; both callers loop below the table's column count. The map holds
    // pointers, so a cell stays at its address while others are added.
    Cell* cellAt(int column) {
        auto& cell = m_cells[column];
        if (!cell) cell = std::make_unique<Cell>(tree(), m_owner, *this, m_index, column);
        return cell.get();
    }

    TableAccessible& m_owner;
    int m_index;
    std::map<int, std::unique_ptr<Cell>> m_cells;
};

// A child of the table by parent only: children() lists just the rows, and a header is reached
// through columnHeader().
class TableAccessible::Header : public AccessibleNode {
public:
    Header(AccessibleTree& tree, TableAccessible& owner, int column)
        : AccessibleNode(tree), m_owner(owner), m_column(column) {
        setParent(&owner);
    }

    AtkRole role() const override { return ATK_ROLE_TABLE_COLUMN_HEADER; }
    std::string name() const override {
        auto table = m_owner.tableView();
        if (!table || !inRange(m_column, table->numberOfColumns())) return {};
        return table->tableColumns()[static_cast<std::size_t>(m_column)]->title();
    }
    void addStates(AccessibleStates& states) const override {
        AccessibleNode::addStates(states);
        states.add(ATK_STATE_VISIBLE);
    }
    std::optional<graphics::Rect> frameInWindow() const override {
        auto table = m_owner.tableView();
        if (!table || !table->window() || !inRange(m_column, table->numberOfColumns())) return std::nullopt;
        return table->convertRectTo(table->rectOfColumn(m_column), nullptr);
    }

private:
    TableAccessible& m_owner;
    int m_column;
};

TableAccessible::TableAccessible(AccessibleTree& tree, const Ref<appkit::View>& view)
    : ViewAccessible(tree, view, ATK_ROLE_TABLE) {
    // Records the state at the start, so the first refresh() signals only what changed since this
    // node was made.
    if (auto table = this->tableView()) {
        m_generation = table->contentGeneration();
        m_rowCount = table->numberOfRows();
        m_selected = selectedRows();
    }
}

TableAccessible::~TableAccessible() = default;

Ref<appkit::TableView> TableAccessible::tableView() const {
    return dynamicCast<appkit::TableView>(view());
}

AtkRole TableAccessible::role() const {
    return dynamicCast<appkit::OutlineView>(view()) ? ATK_ROLE_TREE_TABLE : ATK_ROLE_TABLE;
}

void TableAccessible::addStates(AccessibleStates& states) const {
    ViewAccessible::addStates(states);
    // Tells clients that the children are many and short-lived, so they follow the active
    // descendant instead of holding on to each row. The TRANSIENT state on rows and cells is the
    // other half of this.
    states.add(ATK_STATE_MANAGES_DESCENDANTS);
    states.add(ATK_STATE_FOCUSABLE);
    if (auto table = this->tableView(); table && table->allowsMultipleSelection())
        states.add(ATK_STATE_MULTISELECTABLE);
}

int TableAccessible::rowCount() {
    auto table = this->tableView();
    return table ? table->numberOfRows() : 0;
}

int TableAccessible::columnCount() {
    auto table = this->tableView();
    return table ? table->numberOfColumns() : 0;
}

// m_rows has a slot for each table row, filled on first request: asking for row 5 of 10000 makes
// one Row and leaves the other slots empty. Returns null for an index out of range.
TableAccessible::Row* TableAccessible::row(int index) {
    const int count = rowCount();
    if (!inRange(index, count)) return nullptr;
    if (m_rows.size() != static_cast<std::size_t>(count)) m_rows.resize(static_cast<std::size_t>(count));
    auto& row = m_rows[static_cast<std::size_t>(index)];
    if (!row) row = std::make_unique<Row>(tree(), *this, index);
    return row.get();
}

std::vector<AccessibleNode*> TableAccessible::children() {
    std::vector<AccessibleNode*> rows;
    const int count = rowCount();
    rows.reserve(static_cast<std::size_t>(count));
    // Fills every slot, so after this call each refresh() goes through all the rows.
    for (int index = 0; index < count; ++index)
        rows.push_back(row(index));
    return rows;
}

AccessibleNode* TableAccessible::cell(int rowIndex, int column) {
    auto* found = row(rowIndex);
    // The range check must pass before the list is indexed, since it has exactly one entry for
    // each column.
    if (!found || !inRange(column, columnCount())) return nullptr;
    auto cells = found->children();
    return cells[static_cast<std::size_t>(column)];
}

// Null when the table shows no header. Headers are kept by column index and outlive dropRows();
// their titles are read from the table at each call.
AccessibleNode* TableAccessible::columnHeader(int column) {
    auto table = this->tableView();
    if (!table || !table->headerView() || !inRange(column, columnCount())) return nullptr;
    auto& header = m_headers[column];
    if (!header) header = std::make_unique<Header>(tree(), *this, column);
    return header.get();
}

std::vector<int> TableAccessible::selectedRows() const {
    std::vector<int> rows;
    if (auto table = this->tableView())
        for (auto index : table->selectedRowIndexes())
            rows.push_back(static_cast<int>(index));
    return rows;
}

// The last selected index, or -1 when nothing is selected or there is no table.
int TableAccessible::activeRow() const {
    auto table = this->tableView();
    if (!table) return -1;
    auto last = table->selectedRowIndexes().last();
    return last ? static_cast<int>(*last) : -1;
}

bool TableAccessible::selectRow(int index, bool select) {
    auto table = this->tableView();
    if (!table || !inRange(index, table->numberOfRows())) return false;
    if (select) {
        // Where several rows may be selected the row is added to the selection; otherwise it
        // replaces it.
        table->selectRowIndexes(foundation::IndexSet(static_cast<std::size_t>(index)),
                                table->allowsMultipleSelection());
        // Read back from the table, so the caller learns whether the row really became selected.
        return table->isRowSelected(index);
    }
    table->deselectRow(index);
    return !table->isRowSelected(index);
}

// Detaches the rows that were made and keeps them in m_retired with their cells, so pointers
// handed out earlier stay valid. Clearing the list makes row() build new nodes for the same
// indexes.
void TableAccessible::dropRows() {
    for (auto& row : m_rows) {
        if (!row) continue;
        row->detach();
        m_retired.push_back(std::move(row));
    }
    m_rows.clear();
}

void TableAccessible::refresh() {
    ViewAccessible::refresh();
    auto table = this->tableView();
    if (!table) return;
    auto* object = objectIfMade();
    if (table->contentGeneration() != m_generation || table->numberOfRows() != m_rowCount) {
        m_generation = table->contentGeneration();
        m_rowCount = table->numberOfRows();
        // Comes before the signal, because handlers run inside the emission and may ask for rows
        // at once; they then get new ones.
        dropRows();
        if (object) g_signal_emit_by_name(object, "model-changed");
    }
    for (auto& row : m_rows)
        if (row) row->refresh();
    auto selected = selectedRows();
    if (selected != m_selected) {
        // Stored before signalling, and also when no ATK object exists yet, so the same change is
        // not signalled again by a later refresh().
        m_selected = selected;
        if (object) {
            g_signal_emit_by_name(object, "selection-changed");
            // A screen reader on the table reads the row the person moved to.
            if (auto* active = row(activeRow()); active && tree().isFocused(*table))
                g_signal_emit_by_name(object, "active-descendant-changed", active->object());
        }
    }
}

} // namespace screen
