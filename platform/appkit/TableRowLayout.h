#pragma once

#include <foundation/Range.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace appkit {

// The vertical layout of a table's rows, kept apart from the view so that the arithmetic can be read
// (and tested) on its own. Row r starts at top(r) and takes its height plus the spacing between rows;
// offsets are kept as running sums so that finding the row under a point is a binary search, which
// keeps long lists (a whole tag catalogue) cheap to hit-test and to tile.
class TableRowLayout {
public:
    void reset(std::vector<double> heights, double spacing);
    void setSpacing(double spacing);
    void setHeight(std::size_t row, double height);
    void insert(std::size_t row, const std::vector<double>& heights);
    void remove(std::size_t row);
    void move(std::size_t from, std::size_t to);

    std::size_t count() const { return m_heights.size(); }
    double spacing() const { return m_spacing; }
    // The row's own height, without the spacing.
    double height(std::size_t row) const { return m_heights[row]; }
    double top(std::size_t row) const { return m_tops[row]; }
    // Height of the row's band: its height plus the spacing.
    double bandHeight(std::size_t row) const { return m_heights[row] + m_spacing; }
    double totalHeight() const;

    // The row whose band holds y; none above the first row or below the last.
    std::optional<std::size_t> row(double y) const;
    // The rows whose bands meet [top, bottom); empty when none do.
    foundation::Range rows(double top, double bottom) const;

private:
    void recomputeFrom(std::size_t row);

    std::vector<double> m_heights;
    std::vector<double> m_tops;
    double m_spacing{0};
};

} // namespace appkit
