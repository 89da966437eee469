/*
 * Checks the small value types around the catalogue: tag names, streams, keys, tag types and the
 * file path filter. What they share is a text form, so the tests parse it, write it, send it
 * through JSON and back, and expect malformed text to be refused. Sort orders and the folder
 * matching of the filter are checked on short lists. The tests build their own values and share
 * nothing.
 */
#include <tagwright/TagFilePathFilter.h>
#include <tagwright/TagItem.h>
#include <tagwright/TagName.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <unordered_map>

namespace tag_name_tests {

using namespace tagwright;

TEST(TagNameTests, parsesOnlyStreamColonKey) {
    struct Case {
        const char* text;
        const char* stream;
        const char* key;
    };
    // The first colon separates stream and key; later ones belong to the key, so
    // "Odd:Key:With:Colons" gives the stream "Odd" and the key "Key:With:Colons".
    const Case valid[] = {
        {"EXIF:DateTimeOriginal", "EXIF", "DateTimeOriginal"},
        {"XMP-dc:Subject", "XMP-dc", "Subject"},
        {"IPTC:Sub-location", "IPTC", "Sub-location"},
        {"Odd:Key:With:Colons", "Odd", "Key:With:Colons"},
    };
    for (const auto& c : valid) {
        auto name = TagName::fromRawValue(c.text);
        ASSERT_TRUE(name.has_value()) << c.text;
        EXPECT_EQ(name->stream().rawValue(), c.stream);
        EXPECT_EQ(name->key().text(), c.key);
        EXPECT_EQ(name->rawValue(), c.text);
        EXPECT_EQ(TagName(name->stream(), name->key()), *name);
    }
    // Both halves must be present: a missing colon, an empty stream or an empty key gives no name
    // at all instead of a partial one.
    for (const char* text : {"", ":", "EXIF", "EXIF:", ":Key", "\n"})
        EXPECT_FALSE(TagName::fromRawValue(text).has_value()) << text;
}

TEST(TagNameTests, hashesAndCodesAsItsRawValue) {
    TagName name("XMP-dc", "Subject");
    std::unordered_map<TagName, int> map;
    map[name] = 1;
    // The parsed name has to hash and compare like the one built from two parts. Then the entry
    // goes from 1 to 2; otherwise the map would hold two entries of 1.
    map[*TagName::fromRawValue("XMP-dc:Subject")] += 1;
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at(name), 2);

    nlohmann::json json = std::vector<TagName>{name, TagName("EXIF", "Make")};
    EXPECT_EQ(json.dump(), R"(["XMP-dc:Subject","EXIF:Make"])");
    EXPECT_EQ(json.get<std::vector<TagName>>(), (std::vector<TagName>{name, TagName("EXIF", "Make")}));

    // Wrong JSON types and strings that do not parse as a name must end in the library's own
    // exception type, so that a caller catches both in one place.
    for (const char* bad : {R"(42)", R"("nocolon")", R"(":x")", R"(null)", R"({"stream":"EXIF"})"})
        EXPECT_THROW((void)nlohmann::json::parse(bad).get<TagName>(), nlohmann::json::exception) << bad;
}

TEST(TagNameTests, streamsCodeAsStringsAndOrderByCatalogue) {
    nlohmann::json json = std::vector<TagStream>{TagStream("GPS"), TagStream("XMP-dc")};
    EXPECT_EQ(json.dump(), R"(["GPS","XMP-dc"])");
    EXPECT_EQ(json.get<std::vector<TagStream>>(),
              (std::vector<TagStream>{TagStream("GPS"), TagStream("XMP-dc")}));
    // A stream's text may neither contain the colon that separates it from a key nor be empty.
    EXPECT_THROW((void)nlohmann::json::parse(R"(["a:b"])").get<std::vector<TagStream>>(),
                 nlohmann::json::exception);
    EXPECT_THROW((void)nlohmann::json::parse(R"([""])").get<std::vector<TagStream>>(),
                 nlohmann::json::exception);

    std::vector<TagStream> streams{TagStream("Zeta"), TagStream("PLIST"), TagStream("Alpha"),
                                   TagStream("EXIF"), TagStream("File")};
    std::sort(streams.begin(), streams.end());
    std::vector<std::string> order;
    for (const auto& stream : streams)
        order.push_back(stream.rawValue());
    // Streams known to the catalogue come first, in its order and not alphabetically; unknown ones
    // follow by name, so "Alpha" stands after "PLIST".
    EXPECT_EQ(order, (std::vector<std::string>{"File", "EXIF", "PLIST", "Alpha", "Zeta"}));
}

TEST(TagNameTests, keysSortAscendingIgnoringCaseFirst) {
    std::vector<TagKey> keys{TagKey("b"), TagKey("GPSLatitude"),   TagKey("a"),
                             TagKey("B"), TagKey("ApertureValue"), TagKey("gps")};
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> texts;
    for (const auto& key : keys)
        texts.push_back(key.text());
    // Case counts only between keys that are otherwise equal: "B" goes before "b", but "a" before
    // "ApertureValue" and "gps" before "GPSLatitude" because the shorter text is a prefix of the
    // longer.
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "ApertureValue", "B", "b", "gps", "GPSLatitude"}));
    // A key must not be less than itself, as std::sort requires of its ordering.
    EXPECT_FALSE(TagKey("x") < TagKey("x"));
}

TEST(TagNameTests, typesRoundTripTheirRawValues) {
    for (TagType type : TagType::allCases()) {
        auto back = TagType::fromRawValue(type.rawValue());
        ASSERT_TRUE(back.has_value()) << type.rawValue();
        EXPECT_EQ(*back, type);
        EXPECT_EQ(nlohmann::json(type).get<TagType>(), type);
        // The kinds exclude each other, so code that asks these questions in turn gets the same
        // answer in whichever order it asks. A sum of 0 is allowed, for types that are none of the
        // five.
        EXPECT_LE(int(type.isString()) + int(type.isNumber()) + int(type.isDate()) + int(type.isTime()) +
                      int(type.isDateTime()),
                  1)
            << type.rawValue();
    }
    EXPECT_EQ(TagType(TagType::partialTime).rawValue(), "partialtime");
    EXPECT_EQ(TagType(TagType::digitsTime).rawValue(), "digitstime");
    EXPECT_FALSE(TagType::fromRawValue("nonsense").has_value());

    // Limits follow the width and sign of the integer: 8 unsigned bits give 0 to 255, 16 signed
    // bits start at -32768. A real has no minimum, which shows as an empty optional and not as 0.
    EXPECT_EQ(TagType(TagType::int8u).minimumNumberValue(), 0.0);
    EXPECT_EQ(TagType(TagType::int8u).maximumNumberValue(), 255.0);
    EXPECT_EQ(TagType(TagType::int16s).minimumNumberValue(), -32768.0);
    EXPECT_FALSE(TagType(TagType::int16s).allowsFloats());
    EXPECT_TRUE(TagType(TagType::speed).allowsFloats());
    EXPECT_TRUE(TagType(TagType::speed).isNumber());
    EXPECT_FALSE(TagType(TagType::real).minimumNumberValue().has_value());
    EXPECT_TRUE(TagType(TagType::countryCode).isString());
}

TEST(TagNameTests, filePathFilterMatchesFoldersAtTheirBoundary) {
    // A path matches itself and whatever lies below it. The slash at the end of the first entry
    // does not matter for the folder itself, and "/photos/privateer" stays out because the match
    // has to end at a slash or at the end of the path.
    TagFilePathFilter filter{{"/photos/private/", "/tmp/x.jpg"}};
    EXPECT_TRUE(filter.filters("/photos/private"));
    EXPECT_TRUE(filter.filters("/photos/private/a.jpg"));
    EXPECT_FALSE(filter.filters("/photos/privateer/a.jpg"));
    EXPECT_TRUE(filter.filters("/tmp/x.jpg"));
    EXPECT_FALSE(filter.filters("/tmp/x.jpg2"));
    EXPECT_FALSE(TagFilePathFilter{}.filters("/"));

    nlohmann::json json = filter;
    // JSON keeps the paths as they were given, the trailing slash included.
    EXPECT_EQ(json.dump(), R"({"paths":["/photos/private/","/tmp/x.jpg"]})");
    EXPECT_EQ(json.get<TagFilePathFilter>(), filter);
}

} // namespace tag_name_tests
