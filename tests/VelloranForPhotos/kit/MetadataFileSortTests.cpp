/*
 * Checks how a sort, made of a tag name and an order, is coded to JSON and how it compares two
 * files. The coding tests build a valid coded sort and swap in a bad order or tag name. The
 * comparison tests put two in-memory files through both ways of asking, the direct sort call and
 * the comparison prepared for a list, and expect the same answer from each.
 */
#include <VelloranForPhotos/kit/MetadataFileSort.h>

#include "MetadataFileFixtures.h"

#include <foundation/Error.h>

#include <tagwright/TagItem.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using velloran::MetadataFileSort;
using Order = MetadataFileSort::SortOrder;
using nlohmann::json;

namespace {

// The tag name is a valid one, so a refusal is due to the order. The text must itself be valid
// JSON, because it is parsed here, before any decoding of the sort starts.
json sortWithOrder(const char* order) {
    return json{{"tagName", tagwright::TagItem::itemFileFileName().tagName()}, {"order", json::parse(order)}};
}

} // namespace

TEST(MetadataFileSort, defaultIsTheFileNameAscending) {
    const MetadataFileSort sort;
    EXPECT_EQ(sort, MetadataFileSort(tagwright::TagItem::itemFileFileName().tagName(), Order::ascending));
    const json coded = sort;
    EXPECT_EQ(coded["order"], json::parse(R"({"ascending": {}})"));
    EXPECT_EQ(coded["tagName"], json(tagwright::TagItem::itemFileFileName().tagName()));
    EXPECT_NE(sort, MetadataFileSort(sort.tagName, Order::descending));
}

TEST(MetadataFileSort, readsBackEqualAndIgnoresKeysThatAreNoCase) {
    const MetadataFileSort sort(tagwright::TagItem::itemEXIFDateTimeOriginal().tagName(), Order::descending);
    EXPECT_EQ(json(sort).get<MetadataFileSort>(), sort);
    // "reverse" names no order, so only "descending" counts and the rule of exactly one case is
    // still met.
    EXPECT_EQ(sortWithOrder(R"({"descending": {}, "reverse": true})").get<MetadataFileSort>().order,
              Order::descending);
}

TEST(MetadataFileSort, orderThatDoesNotNameExactlyOneCaseIsRefused) {
    // The last entry is a plain JSON string. Naming the right case is not enough; the order has to
    // be an object with the case as its key.
    for (const char* order : {"{}", R"({"ascending": {}, "descending": {}})", R"("ascending")"}) {
        try {
            sortWithOrder(order).get<MetadataFileSort>();
            // Reached only when decoding returned without throwing. Without this line an order
            // that was wrongly accepted would pass the test in silence.
            ADD_FAILURE() << order << " was read";
        } catch (const foundation::Error& error) {
            EXPECT_EQ(error.code(), foundation::Error::Code::typeMismatch) << order;
        }
    }
    json noTag = sortWithOrder(R"({"ascending": {}})");
    noTag.erase("tagName");
    EXPECT_THROW(noTag.get<MetadataFileSort>(), foundation::Error);
    json badTag = sortWithOrder(R"({"ascending": {}})");
    // A bare "FileName" must be refused as a tag name too, but the type of the exception is left
    // open.
    badTag["tagName"] = "FileName";
    EXPECT_ANY_THROW(badTag.get<MetadataFileSort>());
}

TEST(MetadataFileSort, ordersHaveTitles) {
    EXPECT_EQ(MetadataFileSort::allSortOrders, (std::array{Order::ascending, Order::descending}));
    EXPECT_EQ(velloran::localizedTitle(Order::descending), "Descending");
}

TEST(MetadataFileSortComparison, answersForEveryPairAsTheSortDefinesIt) {
    // Files without a value come first in both orders; equal values answer true only ascending.
    struct Row {
        const char* name;
        const char* tag;
        std::optional<std::string> a;
        std::optional<std::string> b;
        bool ascending;
        bool descending;
    };
    // The two orders are not mirror images. Ascending acts like "a <= b" and descending like "a >
    // b", so 3 against 3 gives true and false, while a missing first value gives true in both. For
    // 2 against 10 ascending is true because the values are compared as numbers; as text "10"
    // would come first. An unknown tag differs from a missing value: it answers false in both
    // orders.
    const Row rows[] = {
        {"neither has a value", "EXIF:ISO", std::nullopt, std::nullopt, true, true},
        {"only the first has one", "EXIF:ISO", "5", std::nullopt, false, false},
        {"only the second has one", "EXIF:ISO", std::nullopt, "5", true, true},
        {"equal values", "EXIF:ISO", "3", "3", true, false},
        {"numbers by value, not as text", "EXIF:ISO", "2", "10", true, false},
        {"numbers the other way", "EXIF:ISO", "10", "2", false, true},
        {"texts", "EXIF:Make", "Canon", "Nikon", true, false},
        {"dates by instant", "EXIF:DateTimeOriginal", "2024:05:01 10:00:00", "2023:12:31 23:59:59", false,
         true},
        {"a value that does not convert counts as none", "EXIF:ISO", "n/a", "5", true, true},
        {"a tag outside the vocabulary", "EXIF:NoSuchTag", "1", "2", false, false},
    };
    for (const auto& row : rows) {
        // A row without a value gives a file that lacks the tag altogether, not one that holds an
        // empty text.
        velloran::fixtures::TagValues a, b;
        if (row.a) a.push_back({row.tag, *row.a});
        if (row.b) b.push_back({row.tag, *row.b});
        const auto first = velloran::fixtures::file("/p/a.jpg", a);
        const auto second = velloran::fixtures::file("/p/b.jpg", b);
        const auto name = velloran::fixtures::tagName(row.tag);
        const MetadataFileSort ascending(name, Order::ascending);
        const MetadataFileSort descending(name, Order::descending);
        EXPECT_EQ(ascending.sort(*first, *second), row.ascending) << row.name;
        EXPECT_EQ(descending.sort(*first, *second), row.descending) << row.name;
        // The prepared comparison of a list sort answers the same.
        const std::vector<foundation::Ref<velloran::MetadataFile>> files{first, second};
        // The arguments of before are positions in the list handed to prepare, so 0 stands for the
        // first file and 1 for the second.
        EXPECT_EQ(ascending.prepare(files).before(0, 1), row.ascending) << row.name;
        EXPECT_EQ(descending.prepare(files).before(0, 1), row.descending) << row.name;
    }
}

TEST(MetadataFileSortComparison, listsCompareElementByElementWithoutFailing) {
    // Lists have no order of their own: the answer is the total order's, and asking never fails.
    const auto list = velloran::fixtures::file("/p/a.jpg", {{"XMP-dc:Subject", "sea, sky"}});
    const auto number = velloran::fixtures::file("/p/b.jpg", {{"XMP-dc:Subject", "12"}});
    const MetadataFileSort sort(velloran::fixtures::tagName("XMP-dc:Subject"), Order::ascending);
    // Exactly one direction may answer true, whichever it is. If both gave the same answer for
    // unequal values, a list sort would have no consistent order to work with.
    EXPECT_NE(sort.sort(*list, *number), sort.sort(*number, *list));
    // Comparing a file with itself takes the equal-values path, which is true when ascending.
    EXPECT_TRUE(sort.sort(*list, *list));
}
