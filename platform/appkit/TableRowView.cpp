/*
 * Keeps a row's selected, emphasized and drop-target flags and passes the background style that
 * follows from the first two to those cells that are TableCellViews. Cells placed later get that
 * style at once, so they match the row whatever the order of calls. The column list only records
 * which view stands in which column; adding cells as subviews and taking them out again is the
 * caller's part.
 */
#include <appkit/TableRowView.h>

#include <appkit/StylePainter.h>

#include <graphics/Color.h>
#include <graphics/GraphicsContext.h>

namespace appkit {

void TableRowView::setSelected(bool selected) {
    if (m_selected == selected) return;
    m_selected = selected;
    updateCellStyles();
    setNeedsDisplay();
}

void TableRowView::setEmphasized(bool emphasized) {
    if (m_emphasized == emphasized) return;
    m_emphasized = emphasized;
    updateCellStyles();
    setNeedsDisplay();
}

void TableRowView::setTargetForDropOperation(bool flag) {
    // Cell styles do not depend on this flag, so a redraw is enough.
    if (m_dropTarget == flag) return;
    m_dropTarget = flag;
    setNeedsDisplay();
}

BackgroundStyle TableRowView::interiorBackgroundStyle() const {
    return m_selected && m_emphasized ? BackgroundStyle::emphasized : BackgroundStyle::normal;
}

Ref<View> TableRowView::viewAtColumn(std::size_t column) const {
    return column < m_columnViews.size() ? m_columnViews[column] : nullptr;
}

void TableRowView::draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) {
    drawBackground(context, dirtyRect);
    if (m_selected) drawSelection(context, dirtyRect);
}

void TableRowView::drawSelection(graphics::GraphicsContext& context, const graphics::Rect&) {
    StylePainter::paintRowSelection(context, bounds(), m_emphasized);
}

void TableRowView::setColumnViews(TableKey, std::vector<Ref<View>> views) {
    m_columnViews = std::move(views);
    updateCellStyles();
}

void TableRowView::setColumnView(TableKey, std::size_t column, const Ref<View>& view) {
    // Columns skipped by growing the list hold null: setting column 3 in an empty row leaves
    // entries 0 to 2 null.
    if (m_columnViews.size() <= column) m_columnViews.resize(column + 1);
    m_columnViews[column] = view;
    updateCellStyles();
}

std::vector<Ref<View>> TableRowView::takeColumnViews(TableKey) {
    auto views = std::move(m_columnViews);
    // A moved-from vector has no guaranteed contents; clearing it makes sure that the row holds no
    // cells afterwards.
    m_columnViews.clear();
    return views;
}

void TableRowView::updateCellStyles() {
    auto style = interiorBackgroundStyle();
    for (const auto& view : m_columnViews) {
        if (auto cell = foundation::dynamicCast<TableCellView>(view)) cell->setBackgroundStyle(style);
    }
}

} // namespace appkit
