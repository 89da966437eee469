#pragma once

#include <appkit/Forward.h>

#include <foundation/SortDescriptor.h>

#include <graphics/Geometry.h>

#include <optional>

#include <string>
#include <vector>

namespace appkit {

class TableColumn;

// How a table's columns share a change of its width, with the platform's values.
enum class TableViewColumnAutoresizingStyle : int {
    none = 0,
    uniform = 1,
    sequential = 2,
    reverseSequential = 3,
    lastColumnOnly = 4,
    firstColumnOnly = 5
};

// The horizontal layout of a table's columns: their order, where each one's band starts, the widths
// that fit them to the table, and a resize of one column by its right edge. The table attaches the
// columns to itself and lays its rows and header out again after a change; this keeps the arithmetic,
// so that how columns follow their table can grow here. A hidden column takes no room.
class TableColumnLayout {
public:
    const std::vector<Ref<TableColumn>>& columns() const { return m_columns; }
    int count() const { return static_cast<int>(m_columns.size()); }
    void add(const Ref<TableColumn>& column);
    // False when the column is not one of these.
    bool remove(const Ref<TableColumn>& column);
    void clear() { m_columns.clear(); }
    // False when either index is out of range or they are the same.
    bool move(int from, int to);
    // -1 when no column has the identifier.
    int index(const std::string& identifier) const;

    // The horizontal spacing between cells, which each column's band includes.
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing) { m_spacing = spacing; }

    // Where the column's band starts: the bands of the shown columns before it, side by side.
    double x(int column) const;
    // The bands of all shown columns together.
    double totalWidth() const;
    // The column's band, `height` tall; empty for a hidden column or one out of range.
    graphics::Rect band(int column, double height) const;

    // Widens or narrows the shown columns in proportion so that with their spacing they fill the width;
    // false when there is nothing to change (no shown column, or no room).
    bool sizeToFit(double width);
    // The last shown column takes what the others leave of the width.
    void sizeLastColumnToFit(double width);
    // Shares a change of the table's width among the shown columns as the style says, each within its
    // limits: uniform in equal parts, sequential from the last column on and reverse sequential from
    // the first, each column taking what it can before the next; false when no width changed.
    bool autoresize(double delta, TableViewColumnAutoresizingStyle style);
    // The columns follow the width the table shows (`shown`, of a clip view `clipWidth` wide) by the style:
    // an only column no wider than its clip view the first time fills what it shows whenever that
    // changes; other columns keep the widths they were given and follow the changes of the width. A
    // column a person resized keeps its width until the shown width changes. False when no width changed.
    bool follow(double shown, double clipWidth, TableViewColumnAutoresizingStyle style);
    // New columns fill the table afresh.
    void forgetFollowedWidth() { m_followedWidth = -1; }

    // The shown column whose sort descriptor prototype has the key of the first descriptor; -1 when none.
    int sortedColumn(const std::vector<foundation::SortDescriptor>& descriptors) const;
    // The descriptors after a click on the column's header: its ordering first (reversed when it was
    // first already), the others keeping theirs behind it; none when the column does not sort.
    std::optional<std::vector<foundation::SortDescriptor>>
    sortedByClick(int column, const std::vector<foundation::SortDescriptor>& descriptors) const;

    // The shown column whose right edge is at x (within a few points) and that can change width; -1
    // elsewhere, or when resizing is not allowed.
    int edgeAt(double x) const;
    bool allowsResizing() const { return m_allowsResizing; }
    void setAllowsResizing(bool flag) { m_allowsResizing = flag; }
    // A press at x starts a resize of the column whose edge is there; false when none is.
    bool beginResize(double x);
    bool isResizing() const;
    // The resized column's width follows the pointer at x; false when no resize is under way.
    bool resizeTo(double x);
    void endResize() { m_resizedColumn = -1; }

private:
    std::vector<Ref<TableColumn>> m_columns;
    double m_spacing{3};
    bool m_allowsResizing{true};
    int m_resizedColumn{-1};
    double m_resizeStartX{0};
    double m_resizeStartWidth{0};
    // The width the columns last followed; none before the first tiling in a clip view.
    double m_followedWidth{-1};
    // An only column that fitted its clip view at first fills it from then on.
    bool m_columnsFitTheTable{true};
};

} // namespace appkit
