#include <VelloranForPhotos/kit/MetadataFileFilter.h>

#include <foundation/Error.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using nlohmann::json;
using velloran::MetadataFileFilter;
using Constraint = MetadataFileFilter::StringConstraint;

namespace {

const json kDefaultJSON = json::parse(R"({
    "filenameConstraint": {"none": {}}, "fileEditionConstraint": {"ignore": {}},
    "fileMediaConstraint": {"ignore": {}}, "tagValueConstraint": {"none": {}},
    "gpsEditionConstraint": {"ignore": {}}, "gpsValueConstraint": {"ignore": {}}})");

std::string decodingError(const json& value) {
    try {
        value.get<MetadataFileFilter>();
    } catch (const foundation::Error& error) {
        return error.context();
    } catch (const std::exception& error) {
        return std::string("other: ") + error.what();
    }
    return "no error";
}

} // namespace

TEST(MetadataFileFilter, defaultFilterIsEmptyAndCodesEveryConstraintByItsCaseName) {
    const MetadataFileFilter filter;
    EXPECT_TRUE(filter.isEmpty());
    EXPECT_EQ(json(filter), kDefaultJSON);
    EXPECT_EQ(kDefaultJSON.get<MetadataFileFilter>(), filter);

    MetadataFileFilter blank;
    blank.filenameConstraint = Constraint::contains("   ");
    EXPECT_FALSE(blank.isEmpty()); // a text constraint counts whatever its text
}

TEST(MetadataFileFilter, everyFilterReadsBackEqual) {
    MetadataFileFilter filter;
    filter.filenameConstraint = Constraint::contains("beach sunset");
    filter.fileEditionConstraint = MetadataFileFilter::FileEditionConstraint::unedited;
    filter.fileMediaConstraint = MetadataFileFilter::FileMediaConstraint::folders;
    filter.tagValueConstraint = Constraint::matches("^IMG_[0-9]+$");
    filter.gpsEditionConstraint = MetadataFileFilter::GpsEditionConstraint::edited;
    filter.gpsValueConstraint = MetadataFileFilter::GpsValueConstraint::with;
    const json coded = filter;
    EXPECT_EQ(coded["filenameConstraint"], json::parse(R"({"contains": {"_0": "beach sunset"}})"));
    EXPECT_EQ(coded["gpsValueConstraint"], json::parse(R"({"with": {}})"));
    EXPECT_EQ(coded.get<MetadataFileFilter>(), filter);
}

TEST(MetadataFileFilter, constraintThatDoesNotNameExactlyOneCaseIsRefused) {
    struct Row {
        const char* name;
        const char* filenameConstraint;
        const char* expected;
    };
    const Row rows[] = {
        {"two cases", R"({"none": {}, "contains": {"_0": "x"}})",
         "Invalid number of keys found, expected one."},
        {"no key", R"({})", "Invalid number of keys found, expected one."},
        {"only unknown keys", R"({"startsWith": {"_0": "x"}})",
         "Invalid number of keys found, expected one."},
        {"no text", R"({"contains": {}})", "missing key \"_0\""},
        {"text of the wrong type", R"({"matches": {"_0": 3}})", "wrong type for \"_0\""},
        {"payload not an object", R"({"none": true})", "the payload of an enumeration case is an object"},
    };
    for (const auto& row : rows) {
        json value = kDefaultJSON;
        value["filenameConstraint"] = json::parse(row.filenameConstraint);
        EXPECT_EQ(decodingError(value), row.expected) << row.name;
    }
    json missing = kDefaultJSON;
    missing.erase("gpsValueConstraint");
    EXPECT_EQ(decodingError(missing), "gpsValueConstraint");
    EXPECT_NE(decodingError(json::array()), "no error");
}

TEST(MetadataFileFilter, unknownKeysBesideTheCaseAreIgnored) {
    json value = kDefaultJSON;
    value["tagValueConstraint"] = json::parse(R"({"matches": {"_0": "^IMG", "_1": "x"}, "note": 1})");
    EXPECT_EQ(value.get<MetadataFileFilter>().tagValueConstraint, Constraint::matches("^IMG"));
}

TEST(MetadataFileFilter, equalityTellsTheCaseAndTheExactText) {
    EXPECT_NE(Constraint::contains("x"), Constraint::matches("x"));
    EXPECT_NE(Constraint::contains("x"), Constraint::contains("X"));
    EXPECT_EQ(Constraint::matches("x"), Constraint::matches("x"));
    EXPECT_EQ(std::hash<Constraint>()(Constraint::contains("x")),
              std::hash<Constraint>()(Constraint::contains("x")));
}

TEST(MetadataFileFilter, choicesListTheirCasesInOrderWithTitles) {
    using Media = MetadataFileFilter::FileMediaConstraint;
    EXPECT_EQ(velloran::allCases<Media>(), (std::array{Media::ignore, Media::files, Media::folders}));
    EXPECT_EQ(velloran::localizedTitle(Media::folders), "Folders");
    EXPECT_EQ(velloran::localizedTitle(MetadataFileFilter::GpsValueConstraint::without), "Without location");
}
