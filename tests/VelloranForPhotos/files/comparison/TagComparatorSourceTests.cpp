/*
 * Checks how a comparison table becomes a flat list of rows, with group titles and entries mixed
 * in display order, and a set of column titles. Each test gives the source a table or a search
 * text, in either order, and then reads the state back. rows() reduces the row variants to strings
 * so that one comparison covers both order and content. The source keeps its search when the table
 * changes, and its table when the search changes.
 */
#include <VelloranForPhotos/files/comparison/TagComparatorSource.h>

#include "ComparisonFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

using velloran::TagComparatorGroupEntry;
using velloran::TagComparatorGroupName;
using velloran::TagComparatorSource;
using velloran::fixtures::column;
using velloran::fixtures::comparison;
using Rows = std::vector<std::string>;

namespace {

// The rows as "# group" and "label".
Rows rows(const TagComparatorSource& source) {
    Rows out;
    for (std::size_t i = 0; i < source.numberOfRows(); ++i) {
        // A row that isn't a group name must be an entry, otherwise std::get throws and the test
        // fails.
        const auto& row = source.dataRow(i);
        if (const auto* name = std::get_if<TagComparatorGroupName>(&row))
            out.push_back("# " + name->text());
        else
            out.push_back(std::get<TagComparatorGroupEntry>(row).key.text());
    }
    return out;
}

// Gives seven rows: three group titles and four labels. EXIF:Make is the one row that two files
// fill.
foundation::Ref<velloran::TagComparisonTable> threeFiles() {
    return comparison(
        {column("a.jpg", {{"EXIF:Make", "Canon"}, {"EXIF:Model", "R5"}, {"IPTC:City", "Paris"}}),
         column("b.jpg", {{"EXIF:Make", "CAFE"}}), column("c.jpg", {{"XMP-dc:Title", "Night"}})});
}

} // namespace

TEST(TagComparatorSource, aNewSourceShowsNothing) {
    const auto source = foundation::make<TagComparatorSource>();
    EXPECT_EQ(source->numberOfRows(), 0u);
    EXPECT_EQ(source->numberOfColumns(), 0u);
    // Titles are asked for past the last column too, and the answer is an empty string.
    EXPECT_EQ(source->title(0), "");
    EXPECT_EQ(source->title(3), "");
    EXPECT_TRUE(source->isEmpty());
    EXPECT_EQ(source->displayedTable(), nullptr);
}

TEST(TagComparatorSource, columnsAreTheLabelsThenOnePerFile) {
    const auto source = foundation::make<TagComparatorSource>();
    source->setSourceTable(comparison({column("a.jpg", {{"EXIF:Make", "Canon"}})}));
    EXPECT_EQ(source->numberOfColumns(), 2u);
    EXPECT_EQ(source->title(0), "Tags");
    // With a single file the value column is called "Values"; with three, each column bears its
    // file's title.
    EXPECT_EQ(source->title(1), "Values");

    source->setSourceTable(threeFiles());
    EXPECT_EQ(source->numberOfColumns(), 4u);
    EXPECT_EQ((Rows{source->title(0), source->title(1), source->title(2), source->title(3)}),
              (Rows{"Tags", "a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(rows(*source), (Rows{"# EXIF", "Make", "Model", "# IPTC", "City", "# XMP-dc", "Title"}));
    EXPECT_FALSE(source->isEmpty());
}

TEST(TagComparatorSource, aSearchNarrowsTheRowsAndAnEmptyOneShowsTheWholeTable) {
    const auto source = foundation::make<TagComparatorSource>();
    const auto table = threeFiles();
    source->setSourceTable(table);
    EXPECT_EQ(source->displayedTable(), table); // no search: the table itself
    source->setSearch(std::string());
    EXPECT_EQ(source->displayedTable(), table);

    // An accented small letter finds the plain capital; a group without a match loses its title too.
    source->setSearch(std::string("caf\u00e9"));
    EXPECT_EQ(rows(*source), (Rows{"# EXIF", "Make"}));
    // The search yields another table object, while the source table keeps its rows. That is why
    // clearing the search below brings back all seven.
    EXPECT_NE(source->displayedTable(), table);
    EXPECT_EQ(source->numberOfColumns(), 4u);

    source->setSearch(std::string("zzz"));
    EXPECT_TRUE(rows(*source).empty());
    EXPECT_TRUE(source->isEmpty());
    EXPECT_EQ(source->title(2), "b.jpg"); // the columns stay

    source->setSearch(std::nullopt);
    EXPECT_EQ(source->numberOfRows(), 7u);

    // Clearing the table while searching leaves nothing.
    source->setSearch(std::string("Canon"));
    // The search is still set at this point, so the source has to cope with a search that has no
    // table to work on.
    source->setSourceTable(nullptr);
    EXPECT_EQ(source->numberOfRows(), 0u);
    EXPECT_EQ(source->numberOfColumns(), 0u);
}
