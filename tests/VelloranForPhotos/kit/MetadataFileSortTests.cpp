#include <VelloranForPhotos/kit/MetadataFileSort.h>

#include <foundation/Error.h>

#include <tagwright/TagItem.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using velloran::MetadataFileSort;
using Order = MetadataFileSort::SortOrder;
using nlohmann::json;

namespace {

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
    EXPECT_EQ(sortWithOrder(R"({"descending": {}, "reverse": true})").get<MetadataFileSort>().order,
              Order::descending);
}

TEST(MetadataFileSort, orderThatDoesNotNameExactlyOneCaseIsRefused) {
    for (const char* order : {"{}", R"({"ascending": {}, "descending": {}})", R"("ascending")"}) {
        try {
            sortWithOrder(order).get<MetadataFileSort>();
            ADD_FAILURE() << order << " was read";
        } catch (const foundation::Error& error) {
            EXPECT_EQ(error.code(), foundation::Error::Code::typeMismatch) << order;
        }
    }
    json noTag = sortWithOrder(R"({"ascending": {}})");
    noTag.erase("tagName");
    EXPECT_THROW(noTag.get<MetadataFileSort>(), foundation::Error);
    json badTag = sortWithOrder(R"({"ascending": {}})");
    badTag["tagName"] = "FileName";
    EXPECT_ANY_THROW(badTag.get<MetadataFileSort>());
}

TEST(MetadataFileSort, ordersHaveTitles) {
    EXPECT_EQ(MetadataFileSort::allSortOrders, (std::array{Order::ascending, Order::descending}));
    EXPECT_EQ(velloran::localizedTitle(Order::descending), "Descending");
}
