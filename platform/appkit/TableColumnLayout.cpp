/*
 * Works out where a table's columns stand and how wide they are. Positions are summed from the
 * shown columns' widths plus spacing at each call, so no stored position needs refreshing after a
 * change. Widths are written through TableColumn::setWidth(), which clamps, so the fitting code
 * reads each width back to learn what was really taken. follow() turns a new table width into a
 * delta for autoresize(), while beginResize(), resizeTo() and endResize() carry one drag of a
 * column's edge.
 */
#include <appkit/TableColumnLayout.h>

#include <appkit/TableColumn.h>

#include "TableView_p.h"

#include <algorithm>
#include <cmath>

namespace appkit {

using tableRows::inRange;

void TableColumnLayout::add(const Ref<TableColumn>& column) {
    m_columns.push_back(column);
}

bool TableColumnLayout::remove(const Ref<TableColumn>& column) {
    auto it = std::find(m_columns.begin(), m_columns.end(), column);
    if (it == m_columns.end()) return false;
    m_columns.erase(it);
    return true;
}

bool TableColumnLayout::move(int from, int to) {
    if (!inRange(from, count()) || !inRange(to, count()) || from == to) return false;
    auto column = m_columns[from];
    m_columns.erase(m_columns.begin() + from);
    // The target is the place the column ends up in once it has been taken out: moving 0 to 2 in
    // A, B, C gives B, C, A.
    m_columns.insert(m_columns.begin() + to, column);
    return true;
}

int TableColumnLayout::index(const std::string& identifier) const {
    for (int index = 0; index < count(); ++index) {
        if (m_columns[index]->identifier() == identifier) return index;
    }
    return -1;
}

double TableColumnLayout::x(int column) const {
    double x = 0;
    for (int index = 0; index < column && index < count(); ++index) {
        if (!m_columns[index]->isHidden()) x += m_columns[index]->width() + m_spacing;
    }
    return x;
}

double TableColumnLayout::totalWidth() const {
    double width = 0;
    for (const auto& column : m_columns) {
        if (!column->isHidden()) width += column->width() + m_spacing;
    }
    return width;
}

graphics::Rect TableColumnLayout::band(int column, double height) const {
    if (!inRange(column, count()) || m_columns[column]->isHidden()) return graphics::Rect::zero();
    return {x(column), 0, m_columns[column]->width() + m_spacing, height};
}

bool TableColumnLayout::sizeToFit(double width) {
    std::vector<Ref<TableColumn>> shown;
    for (const auto& column : m_columns) {
        if (!column->isHidden()) shown.push_back(column);
    }
    if (shown.empty()) return false;
    double available = width - m_spacing * static_cast<double>(shown.size());
    if (available <= 0) return false;
    double total = 0;
    for (const auto& column : shown)
        total += column->width();
    // Proportional first; what the limits refuse goes to the last column that can take it.
    double used = 0;
    for (const auto& column : shown) {
        double share = total > 0 ? column->width() / total : 1.0 / static_cast<double>(shown.size());
        // Rounded down, so that rounding cannot overshoot: widths 100 and 200 fitted to 406 with
        // spacing 3 have 400 to share and become 133 and 266.
        column->setWidth(std::floor(available * share));
        used += column->width();
    }
    // In that example one point is left, and the last column becomes 267. The remainder can also
    // be negative, when minimum widths took more than their share.
    for (auto it = shown.rbegin(); it != shown.rend() && std::abs(available - used) >= 1; ++it) {
        double before = (*it)->width();
        (*it)->setWidth(before + (available - used));
        used += (*it)->width() - before;
    }
    return true;
}

void TableColumnLayout::sizeLastColumnToFit(double width) {
    for (auto it = m_columns.rbegin(); it != m_columns.rend(); ++it) {
        if ((*it)->isHidden()) continue;
        double others = 0;
        for (const auto& column : m_columns) {
            if (!column->isHidden() && column != *it) others += column->width() + m_spacing;
        }
        (*it)->setWidth(width - others - m_spacing);
        return;
    }
}

bool TableColumnLayout::autoresize(double delta, TableViewColumnAutoresizingStyle style) {
    using Style = TableViewColumnAutoresizingStyle;
    std::vector<Ref<TableColumn>> shown;
    for (const auto& column : m_columns) {
        if (!column->isHidden()) shown.push_back(column);
    }
    if (shown.empty() || std::abs(delta) < 0.5) return false;
    // Gives a column what its limits let it take of the change; what is left goes on.
    auto give = [&delta](const Ref<TableColumn>& column, double share) {
        const double before = column->width();
        column->setWidth(before + share);
        // The change is measured from the clamped width, and delta, captured by reference, drops
        // by just that much.
        const double taken = column->width() - before;
        delta -= taken;
        return taken != 0;
    };
    bool changed = false;
    switch (style) {
    case Style::none:
        return false;
    case Style::uniform: {
        // Rounds of equal shares; a column at its limit drops out and the others share what it left.
        std::vector<Ref<TableColumn>> taking = shown;
        while (!taking.empty() && std::abs(delta) >= 0.5) {
            // Fixed for the whole round, because give() lowers delta as it goes. With 30 for three
            // columns, one of which can grow by only 4, the first round gives 10, 10 and 4, and
            // the second gives the two others 3 each.
            const double share = delta / static_cast<double>(taking.size());
            std::vector<Ref<TableColumn>> next;
            for (const auto& column : taking) {
                const double before = column->width();
                // give() stands first so that an earlier change does not skip the call.
                changed = give(column, share) || changed;
                if (std::abs(column->width() - before - share) < 1e-9) next.push_back(column);
            }
            // When each column took its full share the change is used up, and only rounding could
            // be left.
            if (next.size() == taking.size()) break;
            taking = std::move(next);
        }
        return changed;
    }
    case Style::sequential:
        for (auto it = shown.rbegin(); it != shown.rend() && std::abs(delta) >= 0.5; ++it)
            changed = give(*it, delta) || changed;
        return changed;
    case Style::reverseSequential:
        for (auto it = shown.begin(); it != shown.end() && std::abs(delta) >= 0.5; ++it)
            changed = give(*it, delta) || changed;
        return changed;
    case Style::lastColumnOnly:
        return give(shown.back(), delta);
    case Style::firstColumnOnly:
        return give(shown.front(), delta);
    }
    return false;
}

int TableColumnLayout::edgeAt(double x) const {
    constexpr double grip = 3;
    if (!m_allowsResizing) return -1;
    for (int column = 0; column < count(); ++column) {
        const auto& tableColumn = m_columns[column];
        if (tableColumn->isHidden() || tableColumn->minWidth() >= tableColumn->maxWidth()) continue;
        // The edge is the end of the band, after the spacing. Where narrow columns put two edges
        // within reach, the left one wins.
        if (std::abs(x - band(column, 0).maxX()) <= grip) return column;
    }
    return -1;
}

bool TableColumnLayout::beginResize(double x) {
    m_resizedColumn = edgeAt(x);
    if (m_resizedColumn < 0) return false;
    m_resizeStartX = x;
    m_resizeStartWidth = m_columns[m_resizedColumn]->width();
    return true;
}

bool TableColumnLayout::isResizing() const {
    return m_resizedColumn >= 0 && inRange(m_resizedColumn, count());
}

bool TableColumnLayout::resizeTo(double x) {
    if (!inRange(m_resizedColumn, count())) return false;
    // Measured from the press and not from the last width, so a pointer that went past a limit and
    // came back finds the edge under it again.
    m_columns[m_resizedColumn]->setWidth(m_resizeStartWidth + x - m_resizeStartX);
    return true;
}

bool TableColumnLayout::follow(double shown, double clipWidth, TableViewColumnAutoresizingStyle style) {
    const double total = totalWidth();
    const bool first = m_followedWidth < 0;
    // Returning before m_followedWidth is updated lets small steps add up until they reach half a
    // point.
    if (!first && std::abs(shown - m_followedWidth) < 0.5) return false;
    if (first) m_columnsFitTheTable = count() == 1 && total <= clipWidth + 0.5;
    // A lone fitting column takes whatever gap there is now: at 100 wide with spacing 3 in 300
    // shown, the delta is 197. Others get no change the first time, then just the difference from
    // the last width.
    const double delta = m_columnsFitTheTable ? shown - total : first ? 0 : shown - m_followedWidth;
    m_followedWidth = shown;
    return autoresize(delta, style);
}

int TableColumnLayout::sortedColumn(const std::vector<foundation::SortDescriptor>& descriptors) const {
    if (descriptors.empty()) return -1;
    for (int column = 0; column < count(); ++column) {
        const auto& prototype = m_columns[column]->sortDescriptorPrototype();
        if (!m_columns[column]->isHidden() && prototype && prototype->key == descriptors.front().key)
            return column;
    }
    return -1;
}

std::optional<std::vector<foundation::SortDescriptor>>
TableColumnLayout::sortedByClick(int column,
                                 const std::vector<foundation::SortDescriptor>& descriptors) const {
    if (!inRange(column, count())) return std::nullopt;
    const auto& prototype = m_columns[column]->sortDescriptorPrototype();
    if (!prototype) return std::nullopt;
    std::vector<foundation::SortDescriptor> sorted;
    if (!descriptors.empty() && descriptors.front().key == prototype->key)
        sorted.push_back(descriptors.front().reversed());
    else
        sorted.push_back(*prototype);
    // The clicked key must not come twice: with name, size in force, a click on size gives size,
    // name, and a second click reverses size where it stands.
    for (const auto& descriptor : descriptors)
        if (descriptor.key != prototype->key) sorted.push_back(descriptor);
    return sorted;
}

} // namespace appkit
