/*
 * Checks which table rows a TagValueTableFilter keeps and the JSON form it is stored in. A filter
 * joins four criteria, on the tag name, the value, whether it was edited and whether there is one,
 * and a row must pass each of them. The tests build rows over fake sources, one per file, and ask
 * both the filter itself and a Matcher made from it. A Matcher carries state from row to row:
 * after its pattern has timed out, only a new Matcher accepts matching rows again.
 */
#include <ledgerine/tables/TagValueTableFilter.h>

#include "LedgerineTestSupport.h"

#include <foundation/Error.h>
#include <foundation/JSONValue.h>

#include <tagwright/TagItem.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tag_value_table_filter_tests {

using namespace ledgerine;
using namespace ledgerine::testing;
using Filter = TagValueTableFilter;
using StringConstraint = Filter::StringConstraint;

namespace {

// A table row described as data. perFile has one element for each file, with nullopt for a file
// that has no value for the tag, and edited applies to each of them alike.
struct Row {
    const char* tagName;
    std::vector<std::optional<std::string>> perFile;
    bool edited{false};
};

// Gives each file a FakeTagSource of its own holding just this tag and builds the row over them,
// so {"Brest", "Quimper"} becomes one row with two values. The tag name must be one the catalogue
// knows, because the row is built on the dereferenced item.
TagValueTableRowValue makeRow(const Row& row) {
    std::vector<foundation::Ref<TagValueSource>> editors;
    for (const auto& value : row.perFile) {
        auto source = foundation::make<FakeTagSource>();
        source->set(row.tagName, value, row.edited);
        editors.push_back(source);
    }
    const auto* item = tagwright::TagItem::item(row.tagName);
    EXPECT_NE(item, nullptr) << row.tagName;
    return TagValueTableRowValue(*item, editors);
}

// The other criteria stay at their defaults, which keep any row, so the result depends on the name
// alone.
Filter nameFilter(StringConstraint constraint) {
    Filter filter;
    filter.tagNameConstraint = std::move(constraint);
    return filter;
}

Filter valueFilter(StringConstraint constraint) {
    Filter filter;
    filter.tagValueConstraint = std::move(constraint);
    return filter;
}

} // namespace

TEST(TagValueTableFilter, acceptsRowsByEachCriterion) {
    const Row make{"EXIF:Make", {"Canon EOS"}};
    const Row editedArtist{"EXIF:Artist", {"Zoë Café"}, true};
    const Row noValue{"GPS:GPSLatitude", {std::nullopt}};
    const Row several{"IPTC:City", {"Brest", "Quimper"}};
    Filter edited;
    edited.valueEditionConstraint = Filter::ValueEditionConstraint::edited;
    Filter unedited;
    unedited.valueEditionConstraint = Filter::ValueEditionConstraint::unedited;
    Filter withValue;
    withValue.valueStateConstraint = Filter::ValueStateConstraint::with;
    Filter withoutValue;
    withoutValue.valueStateConstraint = Filter::ValueStateConstraint::without;
    // The name fits the EXIF:Make row, but that row has a value, so the filter must refuse it. If
    // one passing criterion were enough, the row would be kept.
    Filter both = nameFilter(StringConstraint::contains("make"));
    both.valueStateConstraint = Filter::ValueStateConstraint::without;

    struct Case {
        const char* name;
        Filter filter;
        Row row;
        bool accepted;
    };
    // Name criteria try the display name and the raw name: "^GPS Lat" fits only the former, "exif
    // ma" only the latter. Words are found in order and use up their letters: in EXIF:Make, "ake"
    // takes the end of the name and leaves nothing for "make". A row without a value fails even
    // the pattern ".*", since there is no text to try, and among several values one that fits is
    // enough.
    const Case cases[] = {
        {"empty filter", Filter(), noValue, true},
        {"name word in the display name, any case", nameFilter(StringConstraint::contains("MAKE")), make,
         true},
        {"name words in order over the raw name", nameFilter(StringConstraint::contains("exif ma")), make,
         true},
        {"name words out of order", nameFilter(StringConstraint::contains("make exif")), make, false},
        {"name words may not overlap", nameFilter(StringConstraint::contains("ake make")), make, false},
        {"name word elsewhere", nameFilter(StringConstraint::contains("model")), make, false},
        {"blank name text keeps all", nameFilter(StringConstraint::contains("  ")), make, true},
        {"name pattern, any case", nameFilter(StringConstraint::matches("^exif:m.ke$")), make, true},
        {"name pattern on the display name", nameFilter(StringConstraint::matches("^GPS Lat")), noValue,
         true},
        {"name pattern that misses", nameFilter(StringConstraint::matches("^GPS:")), make, false},
        {"name pattern that does not compile", nameFilter(StringConstraint::matches("([")), make, false},
        {"name words split at a no-break space", nameFilter(StringConstraint::contains("exif\u00a0ma")), make,
         true},
        {"value word", valueFilter(StringConstraint::contains("eos")), make, true},
        {"value word without diacritics", valueFilter(StringConstraint::contains("zoe cafe")), editedArtist,
         true},
        {"value word on a row without value", valueFilter(StringConstraint::contains("a")), noValue, false},
        {"value word in one of several values", valueFilter(StringConstraint::contains("quimper")), several,
         true},
        {"value pattern", valueFilter(StringConstraint::matches("^canon\\b")), make, true},
        {"value pattern on a row without value", valueFilter(StringConstraint::matches(".*")), noValue,
         false},
        {"value pattern that does not compile", valueFilter(StringConstraint::matches("*")), make, false},
        {"empty value pattern", valueFilter(StringConstraint::matches("")), make, false},
        {"value pattern that runs away ends as no match", valueFilter(StringConstraint::matches("^(a+)+$")),
         Row{"EXIF:Make", {std::string(40, 'a') + "!"}}, false},
        {"edited row, edited wanted", edited, editedArtist, true},
        {"unedited row, edited wanted", edited, make, false},
        {"edited row, unedited wanted", unedited, editedArtist, false},
        {"unedited row, unedited wanted", unedited, make, true},
        {"with value", withValue, make, true},
        {"with value, several", withValue, several, true},
        {"with value, none", withValue, noValue, false},
        {"without value, none", withoutValue, noValue, true},
        {"without value, one", withoutValue, make, false},
        {"all criteria must hold", both, make, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto row = makeRow(c.row);
        // Both ways of asking must agree. The Matcher is new for each case, so the pattern that
        // runs away cannot affect the cases after it.
        EXPECT_EQ(c.filter.filter(row), c.accepted);
        EXPECT_EQ(Filter::Matcher(c.filter).accepts(row), c.accepted);
    }
}

TEST(TagValueTableFilter, aPatternThatRunsOutOfTimeKeepsNoLaterRowOfTheRun) {
    // A hostile pattern from the settings costs the table one time limit, not one per row.
    const Filter filter = valueFilter(StringConstraint::matches("^(a+)+$"));
    // The pattern accepts this row, as the last check shows, so its refusal in between can only
    // come from the timeout on the row before.
    const auto matching = makeRow({"EXIF:Make", {"aa"}});
    Filter::Matcher run(filter);
    EXPECT_FALSE(run.accepts(makeRow({"EXIF:Make", {std::string(40, 'a') + "!"}})));
    EXPECT_FALSE(run.accepts(matching));
    EXPECT_TRUE(Filter::Matcher(filter).accepts(matching));
}

TEST(TagValueTableFilter, isEmptyOnlyForTheEmptyFilter) {
    EXPECT_TRUE(Filter().isEmpty());
    // isEmpty looks at which criteria are set, not at their effect: a blank name text keeps all
    // rows, as a case above shows, but still counts as set.
    EXPECT_FALSE(nameFilter(StringConstraint::contains("")).isEmpty());
    Filter state;
    state.valueStateConstraint = Filter::ValueStateConstraint::with;
    EXPECT_FALSE(state.isEmpty());
    // The edition list starts with ignore and the state list ends with without, so a reordering
    // that moves either one shows here.
    EXPECT_EQ(Filter::allValueEditionConstraints.front(), Filter::ValueEditionConstraint::ignore);
    EXPECT_EQ(Filter::allValueStateConstraints.back(), Filter::ValueStateConstraint::without);
}

// The filter is stored in the settings: what is written reads back equal, one key per field and per case.
TEST(TagValueTableFilter, jsonRoundTripsAndKeepsItsDocumentedForm) {
    // Sets each of the four fields to something other than its default, so a field lost in writing
    // or reading breaks the equality.
    Filter full = nameFilter(StringConstraint::matches("^GPS"));
    full.tagValueConstraint = StringConstraint::contains("Brest «centre»");
    full.valueEditionConstraint = Filter::ValueEditionConstraint::unedited;
    full.valueStateConstraint = Filter::ValueStateConstraint::with;
    // This filter and the next cover the edition and state choices that full leaves out.
    Filter edited;
    edited.valueEditionConstraint = Filter::ValueEditionConstraint::edited;
    Filter without;
    without.valueStateConstraint = Filter::ValueStateConstraint::without;
    // The filter with an empty text is included because it must come back as contains and not as
    // none, which would turn it into the empty filter.
    for (const auto& filter :
         {Filter(), full, edited, without, valueFilter(StringConstraint::contains(""))}) {
        auto text = foundation::JSONValue::serialize(nlohmann::json(filter));
        SCOPED_TRACE(text);
        EXPECT_EQ(foundation::JSONValue::parse(text).get<Filter>(), filter);
    }
    // Stored settings are read in this form, so a renamed key or case would make them unreadable.
    // The keys come out in alphabetical order because nlohmann::json sorts them by default.
    EXPECT_EQ(
        nlohmann::json(full).dump(),
        R"({"tagNameConstraint":{"matches":{"_0":"^GPS"}},"tagValueConstraint":{"contains":{"_0":"Brest «centre»"}},)"
        R"("valueEditionConstraint":{"unedited":{}},"valueStateConstraint":{"with":{}}})");
}

TEST(TagValueTableFilter, malformedJsonIsAnError) {
    // Each text is well-formed JSON but no filter. In order: a list, an object without fields, one
    // field missing, an unknown case, a number for the text, a case without its text, a string in
    // place of an object, an unknown choice, and two choices at once. A missing field is thus an
    // error and is not filled with its default.
    const char* cases[] = {
        R"([])",
        R"({})",
        R"({"tagNameConstraint":{"none":{}},"tagValueConstraint":{"none":{}},"valueEditionConstraint":{"ignore":{}}})",
        R"({"tagNameConstraint":{"like":{"_0":"x"}},"tagValueConstraint":{"none":{}},"valueEditionConstraint":{"ignore":{}},"valueStateConstraint":{"ignore":{}}})",
        R"({"tagNameConstraint":{"contains":{"_0":5}},"tagValueConstraint":{"none":{}},"valueEditionConstraint":{"ignore":{}},"valueStateConstraint":{"ignore":{}}})",
        R"({"tagNameConstraint":{"contains":{}},"tagValueConstraint":{"none":{}},"valueEditionConstraint":{"ignore":{}},"valueStateConstraint":{"ignore":{}}})",
        R"({"tagNameConstraint":"none","tagValueConstraint":{"none":{}},"valueEditionConstraint":{"ignore":{}},"valueStateConstraint":{"ignore":{}}})",
        R"({"tagNameConstraint":{"none":{}},"tagValueConstraint":{"none":{}},"valueEditionConstraint":{"sometimes":{}},"valueStateConstraint":{"ignore":{}}})",
        R"({"tagNameConstraint":{"none":{}},"tagValueConstraint":{"none":{}},"valueEditionConstraint":{"ignore":{}},"valueStateConstraint":{"with":{},"without":{}}})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // The type matters: an exception of the JSON library's own would fail this check, so code
        // that loads a filter needs to catch only foundation::Error for such input.
        EXPECT_THROW(foundation::JSONValue::parse(text).get<Filter>(), foundation::Error);
    }
}

} // namespace tag_value_table_filter_tests
