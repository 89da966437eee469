/*
 * Checks how the tag columns of several files are merged into one table of groups and rows, and
 * how that table is read, filtered and searched. Where a table is needed, the fixture comparison
 * builds it from one column per file, and the tests either flatten it with describe into lines
 * such as "S: Make=Canon|Nikon (shared)" or query its groups and entries directly. In those lines
 * "-" stands for a file without that value, and "shared" marks a row whose files disagree, not one
 * they agree on. The sharing rule is also tried alone, on entries built from bare values.
 */
#include <VelloranForPhotos/files/comparison/TagComparisonTable.h>

#include "ComparisonFixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using velloran::TagComparatorGroupEntry;
using velloran::TagComparatorGroupKey;
using velloran::TagComparatorSearchValue;
using velloran::TagComparatorValue;
using velloran::fixtures::column;
using velloran::fixtures::comparison;
using velloran::fixtures::describe;
using Rows = std::vector<std::string>;

namespace {

// The key is the same for every entry, as only the values matter to the caller. The parsed name is
// dereferenced at once, so the literal has to be one that fromRawValue accepts.
TagComparatorGroupEntry entry(std::vector<TagComparatorValue> values) {
    return TagComparatorGroupEntry(TagComparatorGroupKey(*tagwright::TagName::fromRawValue("EXIF:Make")),
                                   std::move(values));
}

} // namespace

TEST(TagComparisonTable, buildsGroupsAndRowsInTheOrderTheFilesGiveThem) {
    struct Row {
        const char* name;
        velloran::TagComparisonTable::Providers providers;
        Rows rows;
        std::size_t columns;
    };
    // Order follows first appearance, not sorting: k1 comes after k5 because only the second file
    // has it. A key known from an earlier file fills the existing row, so B:x gives one row 2|2,
    // while C:x opens a new row whose slot for the first file is absent.
    const Row rows[] = {
        {"no files", {}, {}, 0},
        {"one file",
         {column("a.jpg", {{"EXIF:Make", "Canon"}, {"EXIF:Model", "R5"}})},
         {"EXIF: Make=Canon", "EXIF: Model=R5"},
         1},
        {"streams of later files after the first file's",
         {column("a", {{"A:x", "1"}, {"B:x", "2"}}), column("b", {{"B:x", "2"}, {"C:x", "3"}})},
         {"A: x=1|- (shared)", "B: x=2|2", "C: x=-|3 (shared)"},
         2},
        {"keys of later files after the first file's",
         {column("a", {{"S:k2", "x"}, {"S:k5", "y"}}), column("b", {{"S:k1", "z"}, {"S:k5", "y"}})},
         {"S: k2=x|- (shared)", "S: k5=y|y", "S: k1=-|z (shared)"},
         2},
    };
    for (const auto& row : rows) {
        const auto table = comparison(row.providers);
        EXPECT_EQ(describe(*table), row.rows) << row.name;
        EXPECT_EQ(table->multiValuesCount(), row.columns) << row.name;
        EXPECT_EQ(table->titles().size(), row.providers.size()) << row.name;
        EXPECT_EQ(table->isEmpty(), row.rows.empty()) << row.name;
    }
}

TEST(TagComparisonTable, aRowIsSharedWhenSomeTextDiffersFromTheFirst) {
    struct Row {
        const char* name;
        std::vector<TagComparatorValue> values;
        bool isShared;
    };
    // An absent value counts as a text of its own: x, x, absent is shared, while absent, absent is
    // not. U+00E9 and e followed by U+0301 differ in bytes but are canonically equivalent, so they
    // compare as equal.
    const Row rows[] = {
        {"no values", {}, false},
        {"one value", {{false, "x"}}, false},
        {"equal texts", {{false, "x"}, {false, "x"}}, false},
        {"equal texts and an absent one", {{false, "x"}, {false, "x"}, {false, std::nullopt}}, true},
        {"two absent texts", {{false, std::nullopt}, {true, std::nullopt}}, false},
        {"only the edited flags differ", {{true, "x"}, {false, "x"}}, false},
        {"composed and decomposed accents are one text",
         {{false, "caf\u00e9"}, {false, "cafe\u0301"}},
         false},
        {"case counts", {{false, "x"}, {false, "X"}}, true},
        {"a later value differs", {{false, "x"}, {false, "x"}, {false, "y"}}, true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(entry(row.values).isShared, row.isShared) << row.name;
}

TEST(TagComparisonTable, groupsAnswerByPositionAndByKey) {
    // T:k is edited but has no value in the first file, and the second file lacks it, which gives
    // a row with nothing but absent values.
    const auto table = comparison({column("a", {{"S:k1", "x"}, {"S:k2", "y"}, {"T:k", std::nullopt, true}}),
                                   column("b", {{"S:k1", "x"}, {"S:k2", "z"}})});
    ASSERT_EQ(table->groupsCount(), 2u);
    const auto& group = *table->group(0);
    EXPECT_EQ(group.name().text(), "S");
    EXPECT_EQ(group.count(), 2u);
    EXPECT_EQ(group.multiValuesCount(), 2u);
    EXPECT_EQ(group.key(1).text(), "k2");
    EXPECT_EQ(group.strings(1), (std::vector<std::optional<std::string>>{"y", "z"}));
    EXPECT_FALSE(group.isShared(0));
    EXPECT_TRUE(group.isShared(1));
    // Lookup by key has three outcomes: true, false, or no value when the group has no such row.
    // An unknown key therefore can't be mistaken for a row that isn't shared.
    EXPECT_EQ(group.isShared(group.key(0)), false);
    const TagComparatorGroupKey missing(*tagwright::TagName::fromRawValue("S:k9"));
    EXPECT_EQ(group.isShared(missing), std::nullopt);
    EXPECT_EQ(group.entry(missing), nullptr);

    // k1 is equal in both files and falls away, so k2 moves from position 1 to 0: a position holds
    // only for the group it was read from.
    const auto shared = group.keepingOnlySharedEntries();
    ASSERT_EQ(shared->count(), 1u);
    EXPECT_EQ(shared->key(0).text(), "k2");
    EXPECT_EQ(shared->name(), group.name());

    // A row whose values are all removed still holds one value per file.
    EXPECT_EQ(table->group(1)->strings(0),
              (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}));
    EXPECT_FALSE(table->group(1)->isEmpty());
    EXPECT_TRUE(table->group(1)->entry(0).values[0].isEdited);
}

TEST(TagComparisonTable, filteringKeepsWholeRowsAndDropsEmptiedGroups) {
    const auto table =
        comparison({column("a.jpg", {{"S:Make", "Canon"}, {"S:Model", "R5"}, {"T:City", "Paris"}}),
                    column("b.jpg", {{"S:Make", "Nikon"}, {"S:Model", "Z6"}})});
    auto contains = [](std::string needle) {
        // The needle is captured by value because the predicate outlives the call to contains that
        // made it.
        return [needle](std::string_view text) { return text.find(needle) != std::string_view::npos; };
    };
    // Nik matches only the second file's value, yet Canon stays beside it. The Model row has no
    // match, and group T loses its only row and goes with it.
    EXPECT_EQ(describe(*table->filter(contains("Nik"))), (Rows{"S: Make=Canon|Nikon (shared)"}));
    EXPECT_EQ(describe(*table->filter(contains("City"))),
              (Rows{"T: City=Paris|- (shared)"})); // the label counts

    const auto nothing = table->filter(contains("zzz"));
    EXPECT_EQ(nothing->groupsCount(), 0u);
    EXPECT_TRUE(nothing->isEmpty());
    // Titles and column count survive with no group left, so neither can be derived from the rows.
    EXPECT_EQ(nothing->titles(), table->titles());
    EXPECT_EQ(nothing->multiValuesCount(), 2u);

    // The predicate's error ends the filtering and reaches the caller.
    EXPECT_THROW(table->filter([](std::string_view) -> bool { throw std::runtime_error("stop"); }),
                 std::runtime_error);
}

TEST(TagComparisonTable, cellRecordsCarryTheLabelOrTheFilesValueAndTheRowsFlags) {
    const auto table =
        comparison({column("a", {{"EXIF:NoSuchTag", "x", true}}), column("b", {{"EXIF:NoSuchTag", "y"}})});
    const auto& row = table->group(0)->entry(0);
    // Index 0 is the label and the files follow from 1, so 2 is file b. The label isn't edited
    // even though the value in a is.
    const TagComparatorSearchValue label = row.search(0, std::string("q"));
    EXPECT_TRUE(label.isTag);
    EXPECT_EQ(label.rawText, "NoSuchTag"); // a tag outside the vocabulary shows its key
    EXPECT_FALSE(label.isEdited);
    EXPECT_EQ(label.search, "q");
    EXPECT_TRUE(label.isMultiValued);
    EXPECT_TRUE(label.isShared);
    const TagComparatorSearchValue first = row.search(1, std::nullopt);
    EXPECT_FALSE(first.isTag);
    EXPECT_EQ(first.rawText, "x");
    EXPECT_TRUE(first.isEdited);
    EXPECT_EQ(row.search(2, std::nullopt).rawText, "y");
    EXPECT_FALSE(
        comparison({column("a", {{"EXIF:Make", "x"}})})->group(0)->entry(0).search(1, {}).isMultiValued);
}

TEST(TagComparatorSearchValue, findsTheFirstMatchIgnoringCaseAndAccentsAndCutsLongTexts) {
    // Ranges count UTF-8 bytes: the accented letter starts at byte 3 and takes two. In the last
    // check AB at 1 wins over the exact ab at 3.
    EXPECT_EQ(TagComparatorSearchValue::rangeOf("e", "CAF\u00c9"), (foundation::Range{3, 2}));
    EXPECT_EQ(TagComparatorSearchValue::rangeOf("x", "abc"), std::nullopt);
    EXPECT_EQ(TagComparatorSearchValue::rangeOf("ab", "xABab"), (foundation::Range{1, 2}));

    TagComparatorSearchValue cell;
    EXPECT_EQ(cell.text(), std::nullopt);
    std::string accents;
    // Each letter takes two bytes, so the text has 5000. The cut counts characters: the first
    // 1999, or 3998 bytes, must survive unchanged, which a cut at 2000 bytes would fail.
    for (int i = 0; i < 2500; ++i)
        accents += "\u00e9";
    cell.rawText = accents;
    const std::string shown = *cell.text();
    EXPECT_LE(shown.size(), 2000u * 3);
    EXPECT_TRUE(shown.starts_with(accents.substr(0, 1999 * 2)));
    EXPECT_LT(shown.size(), accents.size());
}
