/*
 * Draws a strip of column titles and turns presses on it into column resizes or header clicks. The
 * column rectangles are worked out from the table at each query, and the ones last painted are
 * kept so that a later change can be told from them. A press is first offered to the table as a
 * resize; only when the table declines does it become a press on a title. The table is held
 * weakly, so the methods cope with its being gone.
 */
#include <appkit/TableHeaderView.h>

#include <appkit/Event.h>
#include <appkit/StylePainter.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>

#include <foundation/SortDescriptor.h>

namespace appkit {

using graphics::Rect;

TableHeaderView::TableHeaderView() : View(Rect{0, 0, 0, defaultHeight}) {}

// A press or resize under way is dropped, because its column index belongs to the table shown
// before.
void TableHeaderView::setTableView(TableKey, const Ref<TableView>& table) {
    m_tableView = table;
    m_pressedColumn = -1;
    m_resizing = false;
    setNeedsDisplay();
}

std::vector<Rect> TableHeaderView::columnRects() const {
    std::vector<Rect> rects;
    auto table = tableView();
    if (!table) return rects;
    for (int column = 0; column < table->numberOfColumns(); ++column) {
        auto slot = table->rectOfColumn(column);
        // A hidden column gets an empty rectangle rather than being skipped, so a position in the
        // list is still the column's index in the table.
        rects.push_back(slot.isEmpty() ? Rect::zero() : Rect{slot.x(), 0, slot.width(), bounds().height()});
    }
    return rects;
}

Rect TableHeaderView::headerRectOfColumn(int column) const {
    auto rects = columnRects();
    if (column < 0 || column >= static_cast<int>(rects.size())) return Rect::zero();
    return rects[static_cast<std::size_t>(column)];
}

int TableHeaderView::columnAt(graphics::Point point) const {
    if (point.y < 0 || point.y >= bounds().height()) return -1;
    auto rects = columnRects();
    for (std::size_t column = 0; column < rects.size(); ++column) {
        const auto& rect = rects[column];
        // Half-open, so neighbours never both claim a point: with cells from 0 to 100 and 100 to
        // 180, x = 100 belongs to the second.
        if (!rect.isEmpty() && point.x >= rect.minX() && point.x < rect.maxX())
            return static_cast<int>(column);
    }
    return -1;
}

void TableHeaderView::columnsDidChange() {
    if (columnRects() != m_drawnRects) setNeedsDisplay();
}

void TableHeaderView::draw(graphics::GraphicsContext& context, const Rect& dirtyRect) {
    StylePainter::paintTableHeaderBackground(context, bounds());
    m_drawnRects = columnRects();
    auto table = tableView();
    if (!table) return;
    const int sorted = table->sortedColumn();
    for (std::size_t index = 0; index < m_drawnRects.size(); ++index) {
        const auto& rect = m_drawnRects[index];
        if (rect.isEmpty() || !rect.intersects(dirtyRect)) continue;
        const int column = static_cast<int>(index);
        auto indicator = StylePainter::SortIndicator::none;
        // front() needs at least one sort descriptor, so this relies on the table naming a sorted
        // column only while it has one.
        if (column == sorted)
            indicator = table->sortDescriptors().front().ascending ? StylePainter::SortIndicator::ascending
                                                                   : StylePainter::SortIndicator::descending;
        StylePainter::paintTableHeaderCell(context, rect, table->tableColumns()[index]->title(), indicator,
                                           column == m_pressedColumn);
    }
}

std::optional<Cursor> TableHeaderView::cursorAt(graphics::Point point) const {
    auto table = tableView();
    if (table && table->columnEdgeAtX(point.x) >= 0) return Cursor::resizeLeftRight;
    return std::nullopt;
}

void TableHeaderView::mouseDown(const Event& event) {
    auto table = tableView();
    if (!table || !table->isEnabled()) return;
    auto point = convertPointFrom(event.locationInWindow, nullptr);
    // Asked before the title is looked up, since a column's edge also lies within a title cell. A
    // press taken as a resize records no pressed column, so letting go sends no click.
    m_resizing = table->beginColumnResize({}, point.x);
    if (m_resizing) return;
    m_pressedColumn = columnAt(point);
    if (m_pressedColumn >= 0) setNeedsDisplayInRect(headerRectOfColumn(m_pressedColumn));
}

void TableHeaderView::mouseDragged(const Event& event) {
    auto table = tableView();
    if (!table) return;
    auto point = convertPointFrom(event.locationInWindow, nullptr);
    if (m_resizing) {
        table->continueColumnResize({}, point.x);
        columnsDidChange();
    }
}

void TableHeaderView::mouseUp(const Event& event) {
    auto table = tableView();
    // The press is copied and cleared before anything can return early or call the table, so no
    // path leaves a column drawn as pressed.
    const int pressed = m_pressedColumn;
    m_pressedColumn = -1;
    m_resizing = false;
    if (pressed < 0) return;
    setNeedsDisplayInRect(headerRectOfColumn(pressed));
    // A press let go off its column is no click, as with a button.
    if (!table || columnAt(convertPointFrom(event.locationInWindow, nullptr)) != pressed) return;
    table->clickColumnHeader({}, pressed);
}

} // namespace appkit
