/*
 * Pins down how the small value types print, compare and pass through JSON. Pairs, countries and
 * locations are each turned into JSON and read back, and the result has to equal the starting
 * value, so a renamed key or a changed text form fails here. The last test ties the lists of
 * location tag names to the catalogue that item() looks in, and fixes the order of some tag
 * streams.
 */
#include <ledgerine/values/Coordinate.h>
#include <ledgerine/values/CountryCode.h>
#include <ledgerine/values/TagSyncPair.h>
#include <ledgerine/values/TagwrightExtensions.h>
#include <ledgerine/values/TextLocation.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unordered_set>

namespace value_types_tests {

using namespace ledgerine;
using tagwright::TagName;

TEST(ValueTypesTests, syncPairsCodeHashAndCompare) {
    std::vector<TagSyncPair> pairs{{TagName("EXIF", "Artist"), TagName("XMP-dc", "Creator")},
                                   {TagName("IPTC", "City"), TagName("XMP-photoshop", "City")}};
    nlohmann::json json = pairs;
    EXPECT_EQ(
        json.dump(),
        R"([{"from":"EXIF:Artist","to":"XMP-dc:Creator"},{"from":"IPTC:City","to":"XMP-photoshop:City"}])");
    EXPECT_EQ(json.get<std::vector<TagSyncPair>>(), pairs);

    std::unordered_set<TagSyncPair> set(pairs.begin(), pairs.end());
    // Equal to the first pair, so the set must stay at two; that holds only if equal pairs also
    // hash alike.
    set.insert({TagName("EXIF", "Artist"), TagName("XMP-dc", "Creator")});
    EXPECT_EQ(set.size(), 2u);
    // Direction counts: a pair with its two tags swapped is a different pair.
    EXPECT_FALSE(TagSyncPair(TagName("A", "b"), TagName("C", "d")) ==
                 TagSyncPair(TagName("C", "d"), TagName("A", "b")));

    // A missing key, a tag name without its group and a bare string in place of an object must all
    // surface as the JSON library's own exception type, so callers need only one catch.
    for (const char* bad :
         {R"({"from":"EXIF:Artist"})", R"({"from":"EXIF","to":"XMP-dc:Creator"})", R"("EXIF:Artist")"})
        EXPECT_THROW((void)nlohmann::json::parse(bad).get<TagSyncPair>(), nlohmann::json::exception) << bad;
}

TEST(ValueTypesTests, countriesKnowBothCodeFormsAndEnglishNames) {
    const auto& all = CountryCode::allCases();
    EXPECT_GT(all.size(), 200u);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    for (const auto& country : all) {
        EXPECT_EQ(country.code.size(), 3u);
        EXPECT_EQ(country.alpha2().size(), 2u) << country.code;
        // Both code forms must lead to the same country, so two entries sharing a two-letter code
        // would fail here.
        EXPECT_EQ(CountryCode::fromString(country.alpha2())->alpha3(), country.code);
        EXPECT_FALSE(country.localizedName().empty());
    }
    // Surrounding spaces and lower case are accepted on input.
    EXPECT_EQ(CountryCode::fromString(" jpn ")->localizedName(), "Japan");
    EXPECT_EQ(CountryCode::fromString("US")->alpha3(), "USA");
    EXPECT_FALSE(CountryCode::fromString("U").has_value());
    EXPECT_FALSE(CountryCode::fromString("ZZZ").has_value());
    EXPECT_EQ(nlohmann::json(CountryCode{"FRA"}).get<CountryCode>(), CountryCode{"FRA"});
}

TEST(ValueTypesTests, textLocationsFormatAndCode) {
    TextLocation location{"Tour Eiffel", "Paris", "Ile-de-France", "France", "FRA"};
    EXPECT_EQ(location.shortFormattedAddress(), "Tour Eiffel, Paris, France");
    // A city of nothing but spaces counts as absent, so the region takes its place, and the
    // country code stands in for the missing country name. In the address above, the city is
    // present and the region is left out.
    EXPECT_EQ((TextLocation{std::nullopt, "  ", "Bavaria", std::nullopt, "DEU"}).shortFormattedAddress(),
              "Bavaria, DEU");
    EXPECT_TRUE((TextLocation{" ", std::nullopt, "", std::nullopt, std::nullopt}).isEmpty());
    EXPECT_FALSE(location.isEmpty());

    nlohmann::json json = TextLocation{std::nullopt, "Paris", std::nullopt, "France", std::nullopt};
    // Absent fields are left out of the JSON, not written as null.
    EXPECT_EQ(json.dump(), R"({"city":"Paris","country":"France"})");
    EXPECT_EQ(json.get<TextLocation>(),
              (TextLocation{std::nullopt, "Paris", std::nullopt, "France", std::nullopt}));
}

TEST(ValueTypesTests, tagNameListsNameCatalogueItems) {
    for (const auto& names : {iptcLocationTagNames(), locationTagNames()})
        for (const auto& name : names)
            EXPECT_NE(item(name), nullptr) << name.rawValue();
    EXPECT_EQ(iptcLocationTagNames().size(), 5u);
    EXPECT_TRUE(sortWithIndex(tagwright::TagStream("EXIF"), tagwright::TagStream("XMP-dc")));
    EXPECT_FALSE(sortWithIndex(tagwright::TagStream("XMP-dc"), tagwright::TagStream("EXIF")));
    // The order is not alphabetical, which would put Composite first.
    EXPECT_TRUE(sortWithIndex(tagwright::TagStream("PLIST"), tagwright::TagStream("Composite")));
}

} // namespace value_types_tests
