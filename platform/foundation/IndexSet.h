#pragma once

#include <foundation/Range.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <vector>

namespace foundation {

// A set of non-negative indexes kept as sorted, disjoint, non-adjacent ranges, so that row selections
// of any size cost a few ranges. Indexes stay below maxIndex, which leaves room for location + length.
class IndexSet {
public:
    static constexpr std::size_t maxIndex = std::size_t(1) << 62;

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::size_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::size_t*;
        using reference = std::size_t;

        std::size_t operator*() const { return m_value; }
        Iterator& operator++();
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iterator& other) const {
            return m_range == other.m_range && m_value == other.m_value;
        }

    private:
        friend class IndexSet;
        Iterator(const std::vector<Range>* ranges, std::size_t range);
        const std::vector<Range>* m_ranges{nullptr};
        std::size_t m_range{0};
        std::size_t m_value{0};
    };

    IndexSet() = default;
    explicit IndexSet(std::size_t index) { insert(index); }
    explicit IndexSet(Range range) { insert(range); }
    IndexSet(std::initializer_list<std::size_t> indexes);

    void insert(std::size_t index) { insert(Range{index, 1}); }
    void insert(Range range);
    void insert(const IndexSet& other);
    void remove(std::size_t index) { remove(Range{index, 1}); }
    void remove(Range range);
    void remove(const IndexSet& other);
    void removeAll() { m_ranges.clear(); }

    bool contains(std::size_t index) const;
    // True when every index of the range is in the set (an empty range is contained).
    bool contains(Range range) const;
    bool intersects(Range range) const;
    std::size_t count() const;
    std::size_t count(Range within) const;
    bool isEmpty() const { return m_ranges.empty(); }
    std::optional<std::size_t> first() const;
    std::optional<std::size_t> last() const;
    std::optional<std::size_t> indexGreaterThan(std::size_t index) const;
    std::optional<std::size_t> indexLessThan(std::size_t index) const;

    // Moves every index at or after `start` by `delta`. Moving down drops the indexes in
    // [start + delta, start) first, as removing rows does; moving up leaves the gap empty.
    void shift(std::size_t start, std::ptrdiff_t delta);

    const std::vector<Range>& ranges() const { return m_ranges; }
    Iterator begin() const { return Iterator(&m_ranges, 0); }
    Iterator end() const { return Iterator(&m_ranges, m_ranges.size()); }
    std::vector<std::size_t> indexes() const { return {begin(), end()}; }

    bool operator==(const IndexSet&) const = default;

private:
    std::vector<Range> m_ranges;
};

} // namespace foundation

template <> struct std::hash<foundation::IndexSet> {
    std::size_t operator()(const foundation::IndexSet& set) const noexcept;
};
