/*
 * Keeps each row's height and its top offset in two vectors of equal length. An edit changes the
 * heights first and then rebuilds the tops from the first row that may have shifted; the lookups
 * search the tops, which works only while they ascend.
 */
#include <appkit/TableRowLayout.h>

#include <algorithm>

namespace appkit {

void TableRowLayout::reset(std::vector<double> heights, double spacing) {
    m_heights = std::move(heights);
    m_spacing = spacing;
    m_tops.assign(m_heights.size(), 0);
    recomputeFrom(0);
}

void TableRowLayout::setSpacing(double spacing) {
    m_spacing = spacing;
    recomputeFrom(0);
}

void TableRowLayout::setHeight(std::size_t row, double height) {
    if (row >= m_heights.size()) return;
    m_heights[row] = std::max(0.0, height);
    // The row's own top depends only on the rows above it, so the sums start at the next one.
    recomputeFrom(row + 1);
}

void TableRowLayout::insert(std::size_t row, const std::vector<double>& heights) {
    row = std::min(row, m_heights.size());
    m_heights.insert(m_heights.begin() + static_cast<std::ptrdiff_t>(row), heights.begin(), heights.end());
    m_tops.resize(m_heights.size());
    recomputeFrom(row);
}

void TableRowLayout::remove(std::size_t row) {
    if (row >= m_heights.size()) return;
    m_heights.erase(m_heights.begin() + static_cast<std::ptrdiff_t>(row));
    m_tops.resize(m_heights.size());
    recomputeFrom(row);
}

// The target is an index in the list after the row is taken out: moving 0 to 2 in A B C D gives B
// C A D.
void TableRowLayout::move(std::size_t from, std::size_t to) {
    if (from >= m_heights.size() || to >= m_heights.size() || from == to) return;
    double height = m_heights[from];
    m_heights.erase(m_heights.begin() + static_cast<std::ptrdiff_t>(from));
    m_heights.insert(m_heights.begin() + static_cast<std::ptrdiff_t>(to), height);
    recomputeFrom(std::min(from, to));
}

double TableRowLayout::totalHeight() const {
    if (m_heights.empty()) return 0;
    return m_tops.back() + bandHeight(m_heights.size() - 1);
}

std::optional<std::size_t> TableRowLayout::row(double y) const {
    // With y at least 0 and the first top at 0, the search below goes past at least one entry, so
    // subtracting 1 can't underflow. With tops 0 and 22, y = 21 gives row 0 and y = 22 gives row
    // 1.
    if (m_heights.empty() || y < 0 || y >= totalHeight()) return std::nullopt;
    // The last row whose top is at or above y.
    auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    return static_cast<std::size_t>(it - m_tops.begin()) - 1;
}

foundation::Range TableRowLayout::rows(double top, double bottom) const {
    if (m_heights.empty() || bottom <= top) return {};
    double total = totalHeight();
    if (bottom <= 0 || top >= total) return {};
    // With tops 0, 22 and 44, the span from 10 to 44 starts in row 0 and the search for 44 stops
    // at index 2, giving rows 0 and 1.
    std::size_t first = row(std::max(0.0, top)).value_or(0);
    // Bands are half-open, so a rectangle ending exactly at a row's top does not meet that row.
    auto it = std::lower_bound(m_tops.begin(), m_tops.end(), bottom);
    std::size_t end = static_cast<std::size_t>(it - m_tops.begin());
    if (end <= first) return {};
    return {first, end - first};
}

// Expects the tops before this row to be right and the vector already resized to match the
// heights.
void TableRowLayout::recomputeFrom(std::size_t row) {
    for (std::size_t r = row; r < m_heights.size(); ++r)
        m_tops[r] = r == 0 ? 0 : m_tops[r - 1] + bandHeight(r - 1);
}

} // namespace appkit
