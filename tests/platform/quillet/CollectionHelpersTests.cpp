/*
 * Pins down how the list helpers treat positions that don't exist and in what order they leave the
 * rest. Positions come as a plain index or as an IndexSet; one outside the list gives none or is
 * skipped, and nothing fails. The remove and move tests run a table of rows, each against a fresh
 * list, because both helpers edit the list they are given.
 */
#include <quillet/CollectionHelpers.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using foundation::IndexSet;
using Letters = std::vector<std::string>;

TEST(CollectionHelpers, safeGivesTheElementOrNoneOutsideTheList) {
    const Letters letters{"a", "b"};
    EXPECT_EQ(quillet::safe(letters, 1), "b");
    EXPECT_EQ(quillet::safe(letters, 2), std::nullopt);
    // A negative position must give none too, not wrap round to a huge unsigned one.
    EXPECT_EQ(quillet::safe(letters, -1), std::nullopt);
    EXPECT_EQ(quillet::safe(Letters{}, 0), std::nullopt);
}

TEST(CollectionHelpers, singleIsTheOneIndexOfASetOfOne) {
    EXPECT_EQ(quillet::single(IndexSet{4}), 4u);
    EXPECT_EQ(quillet::single(IndexSet{}), std::nullopt);
    EXPECT_EQ(quillet::single(IndexSet{1, 2}), std::nullopt);
}

TEST(CollectionHelpers, removeDropsThePositionsKeepsTheOrderAndIgnoresPositionsPastTheEnd) {
    struct Row {
        const char* name;
        IndexSet indexes;
        Letters expected;
    };
    // Position 4 is one past the last letter, so {2, 4, 99} takes out only position 2, the c.
    const Row rows[] = {
        {"none", {}, {"a", "b", "c", "d"}},
        {"first and last", {0, 3}, {"b", "c"}},
        {"run", IndexSet(foundation::Range{1, 2}), {"a", "d"}},
        {"all", IndexSet(foundation::Range{0, 4}), {}},
        {"partly out of range", {2, 4, 99}, {"a", "b", "d"}},
        {"only out of range", {4, 1000}, {"a", "b", "c", "d"}},
    };
    for (const auto& row : rows) {
        Letters letters{"a", "b", "c", "d"};
        quillet::remove(letters, row.indexes);
        EXPECT_EQ(letters, row.expected) << row.name;
    }
}

TEST(CollectionHelpers, moveBringsTheElementsInOrderToTheDropPositionOfTheOldList) {
    struct Row {
        const char* name;
        IndexSet indexes;
        std::size_t destination;
        Letters expected;
    };
    // The destination is a gap counted in the list before anything is taken out. With {0, 4} and
    // 2, a and e land in front of the old position 2, which holds c, giving b, a, e, c, d. A
    // destination past the end, such as 42, appends.
    const Row rows[] = {
        {"down past one", {0}, 2, {"b", "a", "c", "d", "e"}},
        {"up", {3}, 1, {"a", "d", "b", "c", "e"}},
        {"to the end", {0, 2}, 5, {"b", "d", "e", "a", "c"}},
        {"past the end", {1}, 42, {"a", "c", "d", "e", "b"}},
        {"to the start", {2, 4}, 0, {"c", "e", "a", "b", "d"}},
        {"onto itself", {1, 2}, 2, {"a", "b", "c", "d", "e"}},
        {"scattered into the middle", {0, 4}, 2, {"b", "a", "e", "c", "d"}},
        {"out of range ignored", {1, 7}, 4, {"a", "c", "d", "b", "e"}},
        {"nothing", {}, 3, {"a", "b", "c", "d", "e"}},
    };
    for (const auto& row : rows) {
        Letters letters{"a", "b", "c", "d", "e"};
        quillet::move(letters, row.indexes, row.destination);
        EXPECT_EQ(letters, row.expected) << row.name;
    }
}

TEST(CollectionHelpers, atAndIndexesSelectByPosition) {
    const Letters letters{"a", "bb", "c", "dd"};
    EXPECT_EQ(quillet::at(letters, {1, 3, 9}), (Letters{"bb", "dd"}));
    EXPECT_EQ(quillet::indexes(letters, [](const std::string& s) { return s.size() == 2; }),
              (IndexSet{1, 3}));
}
