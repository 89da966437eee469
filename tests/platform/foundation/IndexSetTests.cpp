/*
 * Checks a set of indexes held as sorted ranges that neither touch nor overlap. A Range is a start
 * and a length, so {10, 5} covers 10 to 14. The tests compare the stored ranges as well as the
 * single indexes, which pins down how edits merge, split and shift them.
 */
#include <foundation/IndexSet.h>

#include <gtest/gtest.h>

#include <unordered_set>

using foundation::IndexSet;
using foundation::Range;

namespace foundation {
// The test library finds this by the argument's namespace, so it has to stand in foundation to be
// used in failure messages.
void PrintTo(const IndexSet& set, std::ostream* out) {
    *out << "{";
    for (auto index : set)
        *out << " " << index;
    *out << " }";
}
} // namespace foundation

TEST(IndexSet, InsertMergesTouchingAndOverlappingRanges) {
    IndexSet set;
    set.insert(Range{10, 5});
    set.insert(Range{1, 2});
    set.insert(3);             // touches [1,3) -> [1,4)
    set.insert(Range{12, 10}); // overlaps [10,15) -> [10,22)
    EXPECT_EQ(set.ranges(), (std::vector<Range>{{1, 3}, {10, 12}}));
    // [4,10) touches both neighbours, so all three become [1,22): 21 indexes, the last being 21.
    set.insert(Range{4, 6}); // fills the gap
    EXPECT_EQ(set.ranges(), (std::vector<Range>{{1, 21}}));
    EXPECT_EQ(set.count(), 21u);
    EXPECT_EQ(set.first(), 1u);
    EXPECT_EQ(set.last(), 21u);
}

TEST(IndexSet, RemoveSplitsRanges) {
    IndexSet set(Range{0, 10});
    set.remove(Range{3, 2});
    set.remove(9);
    set.remove(Range{100, 5});
    // Taking out 3 and 4 splits the range, 9 shortens the second part to [5,9), and the removal at
    // 100 meets nothing.
    EXPECT_EQ(set.ranges(), (std::vector<Range>{{0, 3}, {5, 4}}));
    EXPECT_TRUE(set.contains(2));
    EXPECT_FALSE(set.contains(3));
    EXPECT_FALSE(set.contains(9));
    EXPECT_TRUE(set.contains(Range{5, 4}));
    // A range counts as contained only if all of it is: of 2, 3 and 4 only 2 is left.
    EXPECT_FALSE(set.contains(Range{2, 3}));
    // Of 2 to 6, the set still has 2, 5 and 6.
    EXPECT_EQ(set.count(Range{2, 5}), 3u);
}

TEST(IndexSet, IterationVisitsEveryIndexInOrder) {
    IndexSet set{7, 1, 2, 3, 9};
    EXPECT_EQ(set.indexes(), (std::vector<std::size_t>{1, 2, 3, 7, 9}));
    EXPECT_EQ(set.indexGreaterThan(3), 7u);
    EXPECT_EQ(set.indexLessThan(7), 3u);
    EXPECT_EQ(set.indexGreaterThan(9), std::nullopt);
    IndexSet empty;
    EXPECT_EQ(empty.begin(), empty.end());
    EXPECT_EQ(empty.first(), std::nullopt);
    EXPECT_EQ(empty.last(), std::nullopt);
}

TEST(IndexSet, ShiftMovesIndexesAtOrAfterStart) {
    struct Case {
        IndexSet before;
        std::size_t start;
        std::ptrdiff_t delta;
        IndexSet after;
    };
    // A negative delta first drops the indexes in the gap before start. In the fourth case the gap
    // is cut to [0,1), so 0 goes, and 1 and 2 move down by one instead of five.
    const Case cases[] = {
        {{1, 5, 6}, 5, 2, {1, 7, 8}},     {{1, 5, 6}, 6, 1, {1, 5, 7}}, // splits the range [5,7)
        {{1, 3, 5, 6}, 5, -2, {1, 3, 4}}, // 3 falls in the gap [3,5); 5 and 6 become 3 and 4
        {{0, 1, 2}, 1, -5, {0, 1}},       // a gap reaching below zero stops at zero
        {{2, 4}, 0, 0, {2, 4}},
    };
    for (const auto& c : cases) {
        IndexSet set = c.before;
        set.shift(c.start, c.delta);
        EXPECT_EQ(set, c.after) << "start " << c.start << " delta " << c.delta;
    }
}

TEST(IndexSet, EqualSetsHashAlike) {
    IndexSet a{1, 2, 3};
    IndexSet b(Range{1, 3});
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<IndexSet>()(a), std::hash<IndexSet>()(b));
    // a and b were built differently but are equal, so the second is taken as a duplicate.
    std::unordered_set<IndexSet> sets{a, b, IndexSet{4}};
    EXPECT_EQ(sets.size(), 2u);
}
