/*
 * Selects, scrolls, reloads and moves rows through the table's own calls, holding no state. The
 * two positioning functions share scrollRow, and the reloading ones share allRows. Row numbers are
 * signed while index sets are unsigned, so ranges are checked before a number is cast.
 */
#include <quillet/ui/TableHelpers.h>

#include <appkit/ClipView.h>
#include <appkit/Layer.h>
#include <appkit/ScrollView.h>
#include <appkit/TableView.h>

#include <foundation/Range.h>

namespace quillet {

namespace {

constexpr double scrollAnimationDuration = 0.25;

foundation::IndexSet allRows(const appkit::TableView& table) {
    if (table.numberOfRows() <= 0) return {};
    return foundation::IndexSet(foundation::Range{0, static_cast<std::size_t>(table.numberOfRows())});
}

bool isRow(const appkit::TableView& table, int row) {
    return row >= 0 && row < table.numberOfRows();
}

// Scrolls so that the row starts the visible area, or sits in its middle.
void scrollRow(appkit::TableView& table, int row, bool animated, bool centred) {
    if (!isRow(table, row)) return;
    auto scrollView = table.enclosingScrollView();
    // Without a scroll view the row is merely made visible, neither placed nor animated.
    if (!scrollView) {
        table.scrollRowToVisible(row);
        return;
    }
    auto clip = scrollView->contentView();
    auto rowRect = table.rectOfRow(row);
    // The row's rectangle is in table coordinates, while the scroll target is a point in the clip
    // view's, hence the conversion.
    auto rowInClip = clip->convertRectFrom(rowRect, &table);
    auto origin = clip->bounds().origin;
    auto insets = clip->contentInsets();
    double visibleHeight = clip->bounds().height() - insets.top - insets.bottom;
    // Content insets cover part of the clip view, so the row is placed within what they leave. For
    // a row at 400, 20 high, with a clip height of 330 and a top inset of 30, y is 370; centred,
    // it is 410 - 30 - 150 = 230.
    double y = rowInClip.y() - insets.top;
    if (centred) y = rowInClip.midY() - insets.top - visibleHeight / 2;
    appkit::AnimationContext::runAnimationGroup(animated ? scrollAnimationDuration : 0, [&] {
        clip->scrollToPoint({origin.x, y});
    });
}

} // namespace

void selectOnlyRows(appkit::TableView& table, const foundation::IndexSet& rows) {
    table.selectRowIndexes(rows, false);
}

void selectOnlyRow(appkit::TableView& table, int row) {
    if (row < 0) {
        table.deselectAll();
        return;
    }
    // Unlike a negative row, one past the end leaves the selection as it is.
    if (!isRow(table, row)) return;
    table.selectRowIndexes(foundation::IndexSet(static_cast<std::size_t>(row)), false);
}

void scrollToFirstSelectedRow(appkit::TableView& table) {
    if (auto first = table.selectedRowIndexes().first()) table.scrollRowToVisible(static_cast<int>(*first));
}

void scrollTopRow(appkit::TableView& table, int row, bool animated) {
    scrollRow(table, row, animated, false);
}

void centreRow(appkit::TableView& table, int row, bool animated) {
    scrollRow(table, row, animated, true);
}

void resizeRowHeights(appkit::TableView& table) {
    table.noteHeightOfRowsWithIndexesChanged(allRows(table));
}

void reloadFirstColumnData(appkit::TableView& table) {
    if (table.numberOfColumns() == 0) return;
    table.reloadData(allRows(table), foundation::IndexSet(std::size_t{0}));
}

void reloadFirstAndLastColumnData(appkit::TableView& table) {
    const int columns = table.numberOfColumns();
    if (columns == 0) return;
    foundation::IndexSet both(std::size_t{0});
    // With a single column this inserts index 0 again, and the set still holds it once.
    both.insert(static_cast<std::size_t>(columns - 1));
    table.reloadData(allRows(table), both);
}

bool moveRows(appkit::TableView& table, const foundation::IndexSet& rows, int row) {
    const int count = table.numberOfRows();
    // Everything is checked before the first move, so a refusal leaves the table untouched. The
    // last index is the largest, so testing it covers the rest; `row` may equal the count, meaning
    // the end.
    if (row < 0 || row > count || (rows.last() && *rows.last() >= static_cast<std::size_t>(count)))
        return false;
    // Rows above the destination shift up as each one leaves; rows below it land one after another.
    int above = 0;
    int below = 0;
    // Indexes must come in ascending order for the two offsets to hold. Moving rows 1 and 4 of A B
    // C D E to 3 calls moveRow(1, 2), giving A C B D E, then moveRow(4, 3), giving A C B E D: both
    // stand before D.
    for (std::size_t index : rows) {
        const int from = static_cast<int>(index);
        if (from < row) {
            table.moveRow(from - above, row - 1);
            ++above;
        } else {
            table.moveRow(from, row + below);
            ++below;
        }
    }
    return true;
}

} // namespace quillet
