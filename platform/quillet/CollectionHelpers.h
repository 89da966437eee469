#pragma once

#include <foundation/IndexSet.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace quillet {

// The element at the position, or none outside the list (negative positions included: menu tags of
// items that stand for no element are -1).
template <class T> std::optional<T> safe(const std::vector<T>& items, long long index) {
    if (index < 0 || static_cast<unsigned long long>(index) >= items.size()) return std::nullopt;
    return items[static_cast<std::size_t>(index)];
}

// Removes the elements at the positions; the others keep their order. Positions past the end are
// ignored: they come from a selection or a drag that may be older than the list.
template <class T> void remove(std::vector<T>& items, const foundation::IndexSet& indexes) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (indexes.contains(i)) continue;
        if (kept != i) items[kept] = std::move(items[i]);
        ++kept;
    }
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
}

// Brings the elements at the positions, in their order, to `destination`, a position counted in the
// list as it was before the move (a table's drop row): they end up before the element that was at
// `destination`, or at the end for `destination` at or past the end. Positions past the end are ignored.
template <class T>
void move(std::vector<T>& items, const foundation::IndexSet& indexes, std::size_t destination) {
    destination = std::min(destination, items.size());
    std::vector<T> moved;
    std::vector<T> rest;
    std::size_t insertAt = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (indexes.contains(i)) {
            moved.push_back(std::move(items[i]));
        } else {
            if (i < destination) ++insertAt;
            rest.push_back(std::move(items[i]));
        }
    }
    rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(insertAt), std::make_move_iterator(moved.begin()),
                std::make_move_iterator(moved.end()));
    items = std::move(rest);
}

// move() as an edit of a stored list: false, with the list as it was, when there is nothing to move, a
// position or the destination lies past the end, or the move would leave the order as it is.
template <class T>
bool moveChanging(std::vector<T>& items, const foundation::IndexSet& indexes, std::size_t destination) {
    if (indexes.isEmpty() || *indexes.last() >= items.size() || destination > items.size()) return false;
    auto moved = items;
    move(moved, indexes, destination);
    if (moved == items) return false;
    items = std::move(moved);
    return true;
}

// The elements at the positions, in position order; positions past the end are skipped.
template <class T> std::vector<T> at(const std::vector<T>& items, const foundation::IndexSet& indexes) {
    std::vector<T> result;
    for (std::size_t index : indexes) {
        if (index >= items.size()) break;
        result.push_back(items[index]);
    }
    return result;
}

// The one index of a set that holds exactly one; none for an empty set or a set of several.
inline std::optional<std::size_t> single(const foundation::IndexSet& indexes) {
    if (indexes.count() != 1) return std::nullopt;
    return indexes.first();
}

// The positions of the elements that satisfy the rule.
template <class T, class Predicate>
foundation::IndexSet indexes(const std::vector<T>& items, Predicate&& rule) {
    foundation::IndexSet result;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (rule(items[i])) result.insert(i);
    return result;
}

} // namespace quillet
