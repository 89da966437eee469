/*
 * Fits a table to the clip view around it. It watches the clip's bounds so that the table hears of
 * scrolling, sizes the table's frame from its column and row layouts, and moves the clip to keep
 * or bring rows in sight. When the shown width changes row heights, the frame is resized before
 * the scroll position is restored.
 */
#include <appkit/TableViewport.h>

#include "TableView_p.h"

#include <appkit/ClipView.h>
#include <appkit/TableColumnLayout.h>
#include <appkit/TableRowUpdates.h>
#include <appkit/TableView.h>

#include <foundation/NotificationCenter.h>

#include <algorithm>
#include <cmath>

namespace appkit {

namespace {

// The width a clip view shows its document at: its own but the insets at its sides.
double shownWidth(const ClipView& clip) {
    const auto insets = clip.contentInsets();
    return std::max(0.0, clip.bounds().width() - insets.left - insets.right);
}

} // namespace

void TableViewport::tableDidMoveToSuperview() {
    auto clip = foundation::dynamicCast<ClipView>(m_table.superview());
    // Staying in the same clip view keeps the existing observer; a second one would report
    // scrolling twice.
    if (clip == m_observedClip.lock()) return;
    stopObserving();
    m_observedClip = clip;
    if (!clip) return;
    Weak<TableView> weak = m_table.weakSelf<TableView>();
    m_clipObserver = foundation::NotificationCenter::defaultCenter().addObserver(
        ClipView::boundsDidChangeNotification, clip, nullptr, [weak](const foundation::Notification&) {
            if (auto table = weak.lock()) table->clipViewDidScroll({});
        });
}

void TableViewport::stopObserving() {
    if (m_clipObserver) foundation::NotificationCenter::defaultCenter().removeObserver(m_clipObserver);
    m_clipObserver.reset();
}

void TableViewport::updateFrameSize() {
    const double width = m_table.columnLayoutFor({}).totalWidth();
    graphics::Size size{width, m_table.rowLayoutFor({}).totalHeight()};
    if (auto clip = foundation::dynamicCast<ClipView>(m_table.superview())) {
        // Columns 200 wide in a clip showing 285 give a table 285 wide, so it fills the clip.
        // Outside a clip view the frame does not get narrower than it is.
        size.width = std::max(width, shownWidth(*clip));
        size.height = std::max(size.height, clip->bounds().height());
    } else {
        size.width = std::max(width, m_table.frame().width());
    }
    if (size != m_table.frame().size) m_table.setFrameSize(size);
}

bool TableViewport::followShownWidth() {
    auto clip = foundation::dynamicCast<ClipView>(m_table.superview());
    // Before its window shows it, the width a table is given while it loads says nothing yet.
    if (!clip || !m_table.window() || shownWidth(*clip) < 1) return false;
    return m_table.columnLayoutFor({}).follow(shownWidth(*clip), clip->bounds().width(),
                                              m_table.columnAutoresizingStyle());
}

void TableViewport::measureRowHeightsAgain() {
    auto& rows = m_table.rowsFor({});
    // Heights still unasked are asked at the new width when first needed.
    if (rows.count() == 0 || rows.heightsUnasked()) return;
    auto clip = foundation::dynamicCast<ClipView>(m_table.superview());
    const auto visible = m_table.visibleRect();
    // This is a reference, so the reads after askHeightsAgain see the new heights, while the first
    // row and the offset into it are taken from the old ones.
    const auto& layout = rows.layout();
    const auto first = clip ? layout.row(visible.minY()) : std::nullopt;
    const double into = first ? visible.minY() - layout.top(*first) : 0;
    rows.askHeightsAgain();
    updateFrameSize();
    if (first && (*first > 0 || into > 0)) {
        // The offset is capped at the row's new height: 45 points into a row that shrinks from 60
        // to 30 becomes 30, the row's end.
        const double top = layout.top(*first) + std::min(into, layout.height(*first));
        clip->scrollToPoint({clip->bounds().origin.x, top});
    }
}

void TableViewport::scrollRowToVisible(int row) {
    if (!tableRows::inRange(row, m_table.numberOfRows())) return;
    auto clip = foundation::dynamicCast<ClipView>(m_table.superview());
    if (!clip) return;
    auto rowRect = m_table.convertRectTo(m_table.rectOfRow(row), clip.get());
    auto visible = clip->bounds();
    auto insets = clip->contentInsets();
    // Insets cover part of the clip, so with bounds from 100 to 300 and a top inset of 20, rows
    // are in sight from 120. A row starting at 110 then scrolls the origin to 90. The top is
    // tested first, so it wins for a row that sticks out at both ends.
    double top = visible.minY() + insets.top;
    double bottom = visible.maxY() - insets.bottom;
    graphics::Point origin = visible.origin;
    if (rowRect.minY() < top)
        origin.y = rowRect.minY() - insets.top;
    else if (rowRect.maxY() > bottom)
        origin.y = rowRect.maxY() - visible.height() + insets.bottom;
    else
        return;
    clip->scrollToPoint(clip->constrainBoundsOrigin(origin));
    m_table.clipViewDidScroll({});
}

} // namespace appkit
