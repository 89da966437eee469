/*
 * Computes a grid of equally sized cells from item counts and a width. The prepare step fixes the
 * column count, the top of each section and the content size, and the frame, rectangle and point
 * queries read that state. It therefore has to run before them, and again after a setter changes a
 * size, spacing or inset, since the setters only store. The point query narrows its search through
 * the rectangle query, and both take their exact test from frameForItem.
 */
#include <appkit/CollectionViewFlowLayout.h>

#include <appkit/CollectionView.h>
#include <appkit/PropertyTable.h>

#include <algorithm>
#include <cmath>

namespace appkit {

void CollectionViewFlowLayout::registerProperties(PropertyTable& table) {
    table.add("itemSize", &CollectionViewFlowLayout::setItemSize);
    table.add("minimumLineSpacing", &CollectionViewFlowLayout::setMinimumLineSpacing);
    table.add("minimumInteritemSpacing", &CollectionViewFlowLayout::setMinimumInteritemSpacing);
    table.add("sectionInset", &CollectionViewFlowLayout::setSectionInset);
}

void CollectionViewFlowLayout::prepare(double width, const std::vector<int>& counts) {
    m_counts = counts;
    double usable = width - m_sectionInset.left - m_sectionInset.right;
    // The lower limit of 1 keeps the divisor below positive when the item width and spacing add up
    // to nothing.
    double pitch = std::max(m_itemSize.width + m_interitemSpacing, 1.0);
    // One spacing is added because the last column needs none after it: a width of 320 without
    // insets, items 50 wide and a spacing of 10 give 330 / 60 = 5.5, so 5 columns. At least one
    // column remains however narrow the width, because the row arithmetic divides by m_columns.
    m_columns = std::max(1, static_cast<int>(std::floor((usable + m_interitemSpacing) / pitch)));
    m_sectionTops.clear();
    double y = 0;
    for (int count : m_counts) {
        m_sectionTops.push_back(y);
        // Rounds up, so 7 items in 5 columns take (7 + 4) / 5 = 2 rows. An empty section has no
        // rows but still takes up its top and bottom insets.
        int rows = count <= 0 ? 0 : (count + m_columns - 1) / m_columns;
        double body = rows == 0 ? 0 : rows * m_itemSize.height + (rows - 1) * m_lineSpacing;
        y += m_sectionInset.top + body + m_sectionInset.bottom;
    }
    double contentWidth = m_sectionInset.left + m_columns * m_itemSize.width +
                          (m_columns - 1) * m_interitemSpacing + m_sectionInset.right;
    // The content is wider than the given width only when the single forced column does not fit.
    m_contentSize = {std::max(width, contentWidth), y};
}

graphics::Rect CollectionViewFlowLayout::frameForItem(const IndexPath& indexPath) const {
    // A section with a zero or negative count rejects every item here, which also keeps the vector
    // lookups in range.
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(m_counts.size()) ||
        indexPath.item < 0 || indexPath.item >= m_counts[static_cast<std::size_t>(indexPath.section)])
        return graphics::Rect::null();
    int row = indexPath.item / m_columns;
    int column = indexPath.item % m_columns;
    double x = m_sectionInset.left + column * (m_itemSize.width + m_interitemSpacing);
    double y = m_sectionTops[static_cast<std::size_t>(indexPath.section)] + m_sectionInset.top +
               row * (m_itemSize.height + m_lineSpacing);
    return {x, y, m_itemSize.width, m_itemSize.height};
}

std::vector<IndexPath> CollectionViewFlowLayout::indexPathsInRect(const graphics::Rect& rect) const {
    std::vector<IndexPath> result;
    if (rect.isNull() || rect.isEmpty()) return result;
    double pitch = m_itemSize.height + m_lineSpacing;
    for (std::size_t section = 0; section < m_counts.size(); ++section) {
        int count = m_counts[section];
        if (count <= 0) continue;
        double top = m_sectionTops[section] + m_sectionInset.top;
        int rows = (count + m_columns - 1) / m_columns;
        // Only the rows that can meet the rectangle are looked at, so long grids stay cheap.
        int firstRow = std::max(0, static_cast<int>(std::floor((rect.minY() - top) / std::max(pitch, 1e-9))));
        // A rectangle wholly above the section gives a negative last row and one wholly below
        // gives a first row past the end, so the loop does not run for either.
        int lastRow =
            std::min(rows - 1, static_cast<int>(std::floor((rect.maxY() - top) / std::max(pitch, 1e-9))));
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = 0; column < m_columns; ++column) {
                int item = row * m_columns + column;
                if (item >= count) break;
                IndexPath path{static_cast<int>(section), item};
                // The row range can include a row whose gap alone is touched: with a pitch of 60
                // and items 50 high, a rectangle starting 55 below the top begins at row 0 but
                // misses its frames.
                if (frameForItem(path).intersects(rect)) result.push_back(path);
            }
        }
    }
    return result;
}

bool CollectionViewFlowLayout::indexPathAt(graphics::Point point, IndexPath& result) const {
    // An empty rectangle would find nothing, so a 1 by 1 square around the point gathers
    // candidates and contains() decides. The result is left untouched when no item matches.
    for (const auto& path : indexPathsInRect({point.x - 0.5, point.y - 0.5, 1, 1})) {
        if (frameForItem(path).contains(point)) {
            result = path;
            return true;
        }
    }
    return false;
}

} // namespace appkit
