/*
 * Keeps a set of indexes as a sorted list of ranges that neither overlap nor touch. Insertion
 * merges whatever it meets and removal cuts ranges apart, and both preserve that form, on which
 * the binary searches, the ordered lookups, equality and the hash rely. Shifting builds a second
 * set from the pieces of the first and then takes over its ranges. Iteration walks the ranges
 * index by index.
 */
#include <foundation/IndexSet.h>

#include <foundation/Fatal.h>

#include <algorithm>

namespace foundation {

IndexSet::Iterator::Iterator(const std::vector<Range>* ranges, std::size_t range)
    : m_ranges(ranges), m_range(range), m_value(range < ranges->size() ? (*ranges)[range].location : 0) {}

IndexSet::Iterator& IndexSet::Iterator::operator++() {
    ++m_value;
    if (m_value >= (*m_ranges)[m_range].end()) {
        ++m_range;
        // Past the last range the value returns to 0, matching what the constructor gives end();
        // otherwise the loop's comparison with end() would not succeed.
        m_value = m_range < m_ranges->size() ? (*m_ranges)[m_range].location : 0;
    }
    return *this;
}

IndexSet::IndexSet(std::initializer_list<std::size_t> indexes) {
    for (auto index : indexes)
        insert(index);
}

void IndexSet::insert(Range range) {
    if (range.length == 0) return;
    // Subtracting from maxIndex instead of adding location and length keeps the check itself from
    // overflowing.
    if (range.location >= maxIndex || range.length > maxIndex - range.location)
        fatal("IndexSet index out of range");
    std::size_t start = range.location;
    std::size_t end = range.end();
    // The first range that ends at or after start (touching counts, so adjacent ranges merge).
    auto first = std::lower_bound(m_ranges.begin(), m_ranges.end(), start,
                                  [](const Range& r, std::size_t value) { return r.end() < value; });
    auto last = first;
    // Grows the new range over each one it overlaps or touches. With {1, 2} and {5, 1} stored as
    // location and length, inserting {3, 2} starts as 3 to 5, widens to 1 to 6, and leaves the
    // single range {1, 5}.
    while (last != m_ranges.end() && last->location <= end) {
        start = std::min(start, last->location);
        end = std::max(end, last->end());
        ++last;
    }
    first = m_ranges.erase(first, last);
    m_ranges.insert(first, Range{start, end - start});
}

void IndexSet::insert(const IndexSet& other) {
    for (const auto& range : other.m_ranges)
        insert(range);
}

void IndexSet::remove(Range range) {
    if (range.length == 0 || range.location >= maxIndex) return;
    std::size_t start = range.location;
    // A length reaching beyond maxIndex is cut there, so a huge length means "to the top" and
    // end() is not computed from it.
    std::size_t end = range.length > maxIndex - start ? maxIndex : range.end();
    std::vector<Range> kept;
    // One removal can split at most one range in two, hence the single extra slot.
    kept.reserve(m_ranges.size() + 1);
    for (const auto& r : m_ranges) {
        if (r.end() <= start || r.location >= end) {
            kept.push_back(r);
            continue;
        }
        // Both lines apply when the removal lies inside the range: taking {4, 2} out of {2, 6}
        // keeps {2, 2} and {6, 2}.
        if (r.location < start) kept.push_back(Range{r.location, start - r.location});
        if (r.end() > end) kept.push_back(Range{end, r.end() - end});
    }
    m_ranges = std::move(kept);
}

void IndexSet::remove(const IndexSet& other) {
    for (const auto& range : other.m_ranges)
        remove(range);
}

bool IndexSet::contains(std::size_t index) const {
    // Finds the first range ending after the index; earlier ones end too soon and later ones start
    // further on, so it is the only candidate.
    auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), index,
                               [](std::size_t value, const Range& r) { return value < r.end(); });
    return it != m_ranges.end() && it->contains(index);
}

bool IndexSet::contains(Range range) const {
    if (range.length == 0) return true;
    auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), range.location,
                               [](std::size_t value, const Range& r) { return value < r.end(); });
    // One range must hold the whole request, since stored ranges always have a gap between them.
    return it != m_ranges.end() && it->location <= range.location && range.end() <= it->end();
}

bool IndexSet::intersects(Range range) const {
    return range.length != 0 && count(range) != 0;
}

std::size_t IndexSet::count() const {
    std::size_t total = 0;
    for (const auto& r : m_ranges)
        total += r.length;
    return total;
}

std::size_t IndexSet::count(Range within) const {
    std::size_t total = 0;
    for (const auto& r : m_ranges) {
        std::size_t start = std::max(r.location, within.location);
        std::size_t end = std::min(r.end(), within.end());
        if (start < end) total += end - start;
    }
    return total;
}

std::optional<std::size_t> IndexSet::first() const {
    if (m_ranges.empty()) return std::nullopt;
    return m_ranges.front().location;
}

std::optional<std::size_t> IndexSet::last() const {
    if (m_ranges.empty()) return std::nullopt;
    return m_ranges.back().end() - 1;
}

std::optional<std::size_t> IndexSet::indexGreaterThan(std::size_t index) const {
    for (const auto& r : m_ranges) {
        // With {2, 3} and {8, 2}, asking above 3 gives 4, and asking above 4 skips to 8. The test
        // also ensures that index + 1 cannot overflow.
        if (r.end() - 1 > index) return std::max(r.location, index + 1);
    }
    return std::nullopt;
}

std::optional<std::size_t> IndexSet::indexLessThan(std::size_t index) const {
    for (auto it = m_ranges.rbegin(); it != m_ranges.rend(); ++it) {
        // The index is above location here, so it is at least 1 and index - 1 cannot wrap.
        if (it->location < index) return std::min(it->end() - 1, index - 1);
    }
    return std::nullopt;
}

void IndexSet::shift(std::size_t start, std::ptrdiff_t delta) {
    if (delta == 0 || m_ranges.empty()) return;
    IndexSet moved;
    if (delta < 0) {
        std::size_t down = static_cast<std::size_t>(-delta);
        // A move larger than start stops at 0, so the distance actually moved is start - gapStart.
        std::size_t gapStart = down > start ? 0 : start - down;
        // Clears the landing zone before anything moves. For 1, 2, 5, 6 with start 5 and delta -3,
        // index 2 is dropped, then 5 and 6 become 2 and 3 and merge with 1.
        remove(Range{gapStart, start - gapStart});
        for (const auto& r : m_ranges) {
            if (r.end() <= start) {
                moved.m_ranges.push_back(r);
            } else if (r.location >= start) {
                moved.insert(Range{r.location - (start - gapStart), r.length});
            } else {
                moved.insert(Range{r.location, start - r.location});
                moved.insert(Range{gapStart, r.end() - start});
            }
        }
    } else {
        std::size_t up = static_cast<std::size_t>(delta);
        // Indexes pushed past the top fall off rather than wrap.
        auto insertClamped = [&moved](std::size_t location, std::size_t length) {
            if (location >= maxIndex) return;
            moved.insert(Range{location, std::min(length, maxIndex - location)});
        };
        for (const auto& r : m_ranges) {
            if (r.end() <= start) {
                moved.m_ranges.push_back(r);
            } else if (r.location >= start) {
                // Capping the distance at maxIndex keeps the sum within std::size_t; the lambda
                // then discards what lands too high.
                insertClamped(r.location + std::min(up, maxIndex), r.length);
            } else {
                // A range straddling start is split: {3, 4} shifted by 2 from 5 becomes {3, 2} and
                // {7, 2}.
                moved.insert(Range{r.location, start - r.location});
                insertClamped(start + std::min(up, maxIndex), r.end() - start);
            }
        }
    }
    m_ranges = std::move(moved.m_ranges);
}

} // namespace foundation

std::size_t std::hash<foundation::IndexSet>::operator()(const foundation::IndexSet& set) const noexcept {
    // Equal sets have identical range lists, so mixing the ranges in order gives them equal
    // hashes.
    std::size_t seed = set.ranges().size();
    for (const auto& r : set.ranges()) {
        seed ^= std::hash<std::size_t>()(r.location) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        seed ^= std::hash<std::size_t>()(r.length) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}
