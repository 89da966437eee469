/*
 * Checks the filter that picks files by name, tag values, edit state, media kind and location,
 * first as a value that is coded to JSON and compared, then as a test run over files. The decoding
 * tests start from the JSON of the default filter and spoil one part of it, so a refusal can be
 * traced to that part. The matching tests build files in memory from values as read plus edits
 * laid over them, and ask the filter for a yes or no. The last two tests look at cost as well as
 * answers: which questions a filter puts to the editor, and what a Matcher remembers between files
 * of one run.
 */
#include <VelloranForPhotos/kit/MetadataFileFilter.h>

#include "MetadataFileFixtures.h"

#include <foundation/Error.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using nlohmann::json;
using velloran::MetadataFileFilter;
using Constraint = MetadataFileFilter::StringConstraint;

namespace {

// A constraint is coded as an object whose single key names the case, with an empty object as
// payload when the case carries no text. The text constraints rest at "none", the choices at
// "ignore". Tests that need a broken filter copy this value and change the copy.
const json kDefaultJSON = json::parse(R"({
    "filenameConstraint": {"none": {}}, "fileEditionConstraint": {"ignore": {}},
    "fileMediaConstraint": {"ignore": {}}, "tagValueConstraint": {"none": {}},
    "gpsEditionConstraint": {"ignore": {}}, "gpsValueConstraint": {"ignore": {}}})");

// Turns the outcome of decoding into one string, so that a table row can state both the kind of
// error and its context. Success gives "no error", and an exception of another type gets the
// prefix "other: ", so neither can be taken for an expected refusal.
std::string decodingError(const json& value) {
    try {
        value.get<MetadataFileFilter>();
    } catch (const foundation::Error& error) {
        if (error.code() == foundation::Error::Code::keyNotFound) return "key not found: " + error.context();
        if (error.code() == foundation::Error::Code::typeMismatch) return "type mismatch: " + error.context();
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

    // isEmpty tells whether a constraint is set, not whether it can exclude a file. Three spaces
    // hold no words, so the matching table below expects this same filter to pass a file.
    MetadataFileFilter blank;
    blank.filenameConstraint = Constraint::contains("   ");
    EXPECT_FALSE(blank.isEmpty()); // a text constraint counts whatever its text
}

TEST(MetadataFileFilter, everyFilterReadsBackEqual) {
    // Sets all six constraints away from their defaults, so that a field dropped while coding or
    // decoding would come back as its default and break the equality at the end.
    MetadataFileFilter filter;
    filter.filenameConstraint = Constraint::contains("beach sunset");
    filter.fileEditionConstraint = MetadataFileFilter::FileEditionConstraint::unedited;
    filter.fileMediaConstraint = MetadataFileFilter::FileMediaConstraint::folders;
    filter.tagValueConstraint = Constraint::matches("^IMG_[0-9]+$");
    filter.gpsEditionConstraint = MetadataFileFilter::GpsEditionConstraint::edited;
    filter.gpsValueConstraint = MetadataFileFilter::GpsValueConstraint::with;
    const json coded = filter;
    // The text of a case sits under "_0" inside the payload. Stored filters depend on this shape,
    // so it is checked literally and not just by reading it back.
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
    // Only known case names are counted as keys: {"startsWith": ...} holds one key but none that
    // names a case, so it fails with the same message as {}. Once one case is found its payload is
    // checked, which is why {"contains": {}} reports the missing "_0" and a number there reports a
    // type mismatch.
    const Row rows[] = {
        {"two cases", R"({"none": {}, "contains": {"_0": "x"}})",
         "type mismatch: Invalid number of keys found, expected one."},
        {"no key", R"({})", "type mismatch: Invalid number of keys found, expected one."},
        {"only unknown keys", R"({"startsWith": {"_0": "x"}})",
         "type mismatch: Invalid number of keys found, expected one."},
        {"no text", R"({"contains": {}})", "key not found: _0"},
        {"text of the wrong type", R"({"matches": {"_0": 3}})", "type mismatch: _0"},
        {"payload not an object", R"({"none": true})",
         "type mismatch: the payload of an enumeration case is an object"},
    };
    for (const auto& row : rows) {
        // A fresh copy for each row keeps the other five constraints valid, so the error can come
        // only from filenameConstraint.
        json value = kDefaultJSON;
        value["filenameConstraint"] = json::parse(row.filenameConstraint);
        EXPECT_EQ(decodingError(value), row.expected) << row.name;
    }
    // An absent constraint is an error, not a request for its default, and the error names the
    // absent key.
    json missing = kDefaultJSON;
    missing.erase("gpsValueConstraint");
    EXPECT_EQ(decodingError(missing), "key not found: gpsValueConstraint");
    // For a value that is not an object at all only the refusal is fixed; which error it gives is
    // left open.
    EXPECT_NE(decodingError(json::array()), "no error");
}

TEST(MetadataFileFilter, unknownKeysBesideTheCaseAreIgnored) {
    json value = kDefaultJSON;
    // There is an extra key at both levels: "_1" inside the payload and "note" beside the case.
    // Neither names a case, so the count of cases is still one and the constraint reads as plain
    // matches("^IMG").
    value["tagValueConstraint"] = json::parse(R"({"matches": {"_0": "^IMG", "_1": "x"}, "note": 1})");
    EXPECT_EQ(value.get<MetadataFileFilter>().tagValueConstraint, Constraint::matches("^IMG"));
}

TEST(MetadataFileFilter, equalityTellsTheCaseAndTheExactText) {
    EXPECT_NE(Constraint::contains("x"), Constraint::matches("x"));
    // Equality is stricter than matching: these two constraints find the same names, since word
    // search ignores case, yet they are different values.
    EXPECT_NE(Constraint::contains("x"), Constraint::contains("X"));
    EXPECT_EQ(Constraint::matches("x"), Constraint::matches("x"));
    // Equal values must hash alike. Nothing is asked about unequal ones, because a collision
    // between them is allowed.
    EXPECT_EQ(std::hash<Constraint>()(Constraint::contains("x")),
              std::hash<Constraint>()(Constraint::contains("x")));
}

TEST(MetadataFileFilter, choicesListTheirCasesInOrderWithTitles) {
    using Media = MetadataFileFilter::FileMediaConstraint;
    // The comparison of arrays fixes the number of cases as well as their order, so adding or
    // moving a case fails here.
    EXPECT_EQ(velloran::allCases<Media>(), (std::array{Media::ignore, Media::files, Media::folders}));
    EXPECT_EQ(velloran::localizedTitle(Media::folders), "Folders");
    EXPECT_EQ(velloran::localizedTitle(MetadataFileFilter::GpsValueConstraint::without), "Without location");
}

namespace {

using velloran::fixtures::TagEdits;
using velloran::fixtures::TagValues;
using Edition = MetadataFileFilter::FileEditionConstraint;
using Media = MetadataFileFilter::FileMediaConstraint;
using GpsEdition = MetadataFileFilter::GpsEditionConstraint;
using GpsValue = MetadataFileFilter::GpsValueConstraint;

// The other five constraints stay at their defaults, which let a file through, so the answer for a
// row depends on the name constraint alone.
MetadataFileFilter byName(Constraint constraint) {
    MetadataFileFilter filter;
    filter.filenameConstraint = std::move(constraint);
    return filter;
}

// Same idea as byName, for the constraint that is tested against the values of the tags and not
// against the file name.
MetadataFileFilter byTagValue(Constraint constraint) {
    MetadataFileFilter filter;
    filter.tagValueConstraint = std::move(constraint);
    return filter;
}

// Lets a table row build its filter in place: the callable gets a default filter by reference and
// sets what it needs, be it one field or several.
template <class Set> MetadataFileFilter with(Set set) {
    MetadataFileFilter filter;
    set(filter);
    return filter;
}

// An editor that tells what it was asked for, and answers with the values it is given.
class RecordingEditor : public ledgerine::TagEditor {
    VL_OBJECT(RecordingEditor, ledgerine::TagEditor)
public:
    // Adds one entry per call, whatever the number of values returned, so the length of the log is
    // the number of times the values were read.
    std::vector<std::pair<tagwright::TagName, std::string>> currentValues() const override {
        m_questions.push_back("values");
        return m_values;
    }
    const std::vector<std::string>& questions() const { return m_questions; }

protected:
    // The base editor gets an empty storage; the given values are visible only through
    // currentValues. Each raw name must parse as a tag name, because the fixture's tagName
    // dereferences the result without a check.
    RecordingEditor(std::string path, const std::vector<std::pair<std::string, std::string>>& values)
        : TagEditor(ledgerine::TagStorageSource(path), ledgerine::TagStorage()) {
        for (const auto& [raw, value] : values)
            m_values.emplace_back(velloran::fixtures::tagName(raw), value);
    }

private:
    std::vector<std::pair<tagwright::TagName, std::string>> m_values;
    // Mutable because currentValues is const in the interface and still has to log the question.
    mutable std::vector<std::string> m_questions;
};

} // namespace

TEST(MetadataFileFilterMatching, eachConstraintPassesTheFilesItDescribes) {
    struct Row {
        const char* name;
        MetadataFileFilter filter;
        std::string path;
        // Values are what the file held when read, edits are set on the editor afterwards. The
        // edition constraints look at the second, so a file with values but no edits counts as
        // unedited.
        TagValues values;
        TagEdits edits;
        bool passes;
    };
    // Both coordinates are present, and they come from reading, so this file has a location while
    // its GPS tags are unedited.
    const TagValues located{{"GPS:GPSLatitude", "48.85"}, {"GPS:GPSLongitude", "2.29"}};
    // Words are searched from left to right, each after the end of the one before. With "a b" on
    // "xaxb.jpg", "a" is found at index 1 and "b" at index 3. With "ab ab" on "ab.jpg", the first
    // word uses up the only "ab" and ".jpg" holds no second one. Text without words passes any
    // name, but an empty pattern passes none. For tag values at least one value must exist, so
    // even "no words" fails on a file without tags.
    const Row rows[] = {
        {"default", {}, "/p/a.jpg", {}, {}, true},
        {"blank words", byName(Constraint::contains("   ")), "/p/a.jpg", {}, {}, true},
        {"words out of order", byName(Constraint::contains("b a")), "/p/a b.jpg", {}, {}, false},
        {"words in order", byName(Constraint::contains("a b")), "/p/a b.jpg", {}, {}, true},
        {"words inside other text", byName(Constraint::contains("a b")), "/p/xaxb.jpg", {}, {}, true},
        {"each word takes its own match", byName(Constraint::contains("ab ab")), "/p/ab.jpg", {}, {}, false},
        {"two matches for two words", byName(Constraint::contains("ab ab")), "/p/ab-ab.jpg", {}, {}, true},
        {"case and accents ignored", byName(Constraint::contains("CAFE")), "/p/caf\u00e9.jpg", {}, {}, true},
        {"width ignored", byName(Constraint::contains("\uFF29\uFF2D\uFF27")), "/p/IMG_1.jpg", {}, {}, true},
        {"words split at line ends", byName(Constraint::contains("IMG\n1")), "/p/IMG_1.jpg", {}, {}, true},
        {"pattern is case-sensitive", byName(Constraint::matches("^IMG")), "/p/img_1.jpg", {}, {}, false},
        {"pattern's own options", byName(Constraint::matches("(?i)^img")), "/p/img_1.jpg", {}, {}, true},
        {"pattern unanchored", byName(Constraint::matches("_[0-9]")), "/p/img_1.jpg", {}, {}, true},
        {"pattern the engine refuses", byName(Constraint::matches("(")), "/p/(.jpg", {}, {}, false},
        {"empty pattern", byName(Constraint::matches("")), "/p/a.jpg", {}, {}, false},
        {"edited",
         with([](auto& f) { f.fileEditionConstraint = Edition::edited; }),
         "/p/a.jpg",
         {},
         {{"EXIF:Artist", "Ana"}},
         true},
        {"not edited",
         with([](auto& f) { f.fileEditionConstraint = Edition::edited; }),
         "/p/a.jpg",
         {{"EXIF:Artist", "Ana"}},
         {},
         false},
        {"unedited",
         with([](auto& f) { f.fileEditionConstraint = Edition::unedited; }),
         "/p/a.jpg",
         {},
         {},
         true},
        {"a folder with a dot counts as a file",
         with([](auto& f) { f.fileMediaConstraint = Media::files; }),
         "/p/trip.2020",
         {},
         {},
         true},
        {"a file without extension counts as a folder",
         with([](auto& f) { f.fileMediaConstraint = Media::folders; }),
         "/p/README",
         {},
         {},
         true},
        {"files refuse folders",
         with([](auto& f) { f.fileMediaConstraint = Media::files; }),
         "/p/README",
         {},
         {},
         false},
        {"tag words",
         byTagValue(Constraint::contains("ana")),
         "/p/a.jpg",
         {{"EXIF:Make", "Canon"}, {"EXIF:Artist", "Ana Lopes"}},
         {},
         true},
        {"tag words found in no value",
         byTagValue(Constraint::contains("ana")),
         "/p/ana.jpg",
         {{"EXIF:Make", "Canon"}},
         {},
         false},
        {"tag pattern",
         byTagValue(Constraint::matches("^Can")),
         "/p/a.jpg",
         {{"EXIF:Make", "Canon"}},
         {},
         true},
        {"no tags", byTagValue(Constraint::contains("")), "/p/a.jpg", {}, {}, false},
        {"no words, one value",
         byTagValue(Constraint::contains("")),
         "/p/a.jpg",
         {{"EXIF:Make", "Canon"}},
         {},
         true},
        {"an edited value counts",
         byTagValue(Constraint::contains("Nikon")),
         "/p/a.jpg",
         {{"EXIF:Make", "Canon"}},
         {{"EXIF:Make", "Nikon"}},
         true},
        {"GPS edited",
         with([](auto& f) { f.gpsEditionConstraint = GpsEdition::edited; }),
         "/p/a.jpg",
         {},
         {{"GPS:GPSLatitude", "1"}},
         true},
        {"GPS not edited",
         with([](auto& f) { f.gpsEditionConstraint = GpsEdition::unedited; }),
         "/p/a.jpg",
         located,
         {{"EXIF:Artist", "x"}},
         true},
        {"with a location",
         with([](auto& f) { f.gpsValueConstraint = GpsValue::with; }),
         "/p/a.jpg",
         located,
         {},
         true},
        {"without a location",
         with([](auto& f) { f.gpsValueConstraint = GpsValue::without; }),
         "/p/a.jpg",
         located,
         {},
         false},
        {"every constraint must pass",
         with([](auto& f) {
             // The name "a.jpg" satisfies this constraint by itself, so the expected refusal must
             // come from the location. One failing constraint is enough to reject a file.
             f.filenameConstraint = Constraint::contains("a");
             f.gpsValueConstraint = GpsValue::without;
         }),
         "/p/a.jpg",
         located,
         {},
         false},
    };
    for (const auto& row : rows) {
        const auto file = velloran::fixtures::file(row.path, row.values, row.edits);
        EXPECT_EQ(row.filter.filter(*file), row.passes) << row.name;
    }
}

TEST(MetadataFileFilterMatching, tagValuesAreNeverReadAfterAFailedNameTest) {
    using Values = std::vector<std::pair<std::string, std::string>>;
    auto editor =
        foundation::make<RecordingEditor>("/p/a.jpg", Values{{"EXIF:Make", "X"}, {"EXIF:Artist", "Ana"}});
    // "an" is found in the second value, "Ana", but not in "X", so the filter has to look past the
    // first value. The log must still hold a single entry: the values are fetched once and then
    // searched.
    MetadataFileFilter filter = byTagValue(Constraint::contains("an"));
    EXPECT_TRUE(filter.filter(*velloran::MetadataFile::make(editor)));
    EXPECT_EQ(editor->questions(), std::vector<std::string>{"values"});

    auto unasked = foundation::make<RecordingEditor>("/p/a.jpg", Values{{"EXIF:Artist", "Ana"}});
    // The tag constraint is still set and "Ana" would satisfy it, so the refusal is due to the
    // name. The empty log shows that the name is tested first, which spares reading the tags of
    // files already ruled out.
    filter.filenameConstraint = Constraint::contains("zzz");
    EXPECT_FALSE(filter.filter(*velloran::MetadataFile::make(unasked)));
    EXPECT_TRUE(unasked->questions().empty());
}

TEST(MetadataFileFilterMatching, aPatternThatRunsOutOfTimeFailsTheRestOfTheRun) {
    // A pattern with catastrophic backtracking must not make a filter run take a time limit per file.
    const auto hostile = velloran::fixtures::file("/p/" + std::string(30, 'a') + "b");
    // This name matches the pattern at once, so a refusal of it can only come from what the run
    // remembers about the earlier file.
    const auto matching = velloran::fixtures::file("/p/aa");
    // On 30 letters "a" followed by "b", the "$" fails after each way of splitting the letters
    // into groups, and from the first letter alone there are 2^29 such ways to use them all.
    const MetadataFileFilter filter = byName(Constraint::matches("(a+)+$"));

    MetadataFileFilter::Matcher run(filter, 0.02);
    EXPECT_FALSE(run.filter(*hostile));
    EXPECT_FALSE(run.filter(*matching)); // the pattern is given up for the rest of the run

    // Giving up belongs to the Matcher, not to the filter or its pattern: a new Matcher on the
    // same filter starts over and finds "aa".
    MetadataFileFilter::Matcher fresh(filter, 0.02);
    EXPECT_TRUE(fresh.filter(*matching));
}
