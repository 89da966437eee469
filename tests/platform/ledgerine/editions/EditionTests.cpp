/*
 * Checks the values that describe an edit and their stored forms. A DateEdition has to survive the
 * trip through its description and through JSON, because a preset carries it as the text of a
 * custom value. DateValues must turn into a date and back in a given zone and refuse days that do
 * not exist. PresetEdition must round-trip through JSON and reject malformed input, and a table
 * row is made only for a tag the catalogue knows.
 */
#include <ledgerine/editions/DateEdition.h>
#include <ledgerine/editions/DateValues.h>
#include <ledgerine/editions/PresetEdition.h>
#include <ledgerine/editions/PresetEditionTableRowValue.h>
#include <ledgerine/editions/PresetItemEntry.h>

#include "LedgerineTestSupport.h"

#include <foundation/Error.h>
#include <foundation/JSONValue.h>
#include <foundation/TimeZone.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace edition_tests {

using namespace ledgerine;
using namespace ledgerine::testing;

namespace {

// Takes the day first, then month and year, the order in which a description lists them; mixing up
// the order would compile without complaint, since the parameters share one type.
DateValues values(std::optional<int> d, std::optional<int> M, std::optional<int> y, std::optional<int> h = {},
                  std::optional<int> m = {}, std::optional<int> s = {}) {
    DateValues v;
    v.day = d;
    v.month = M;
    v.year = y;
    v.hour = h;
    v.minute = m;
    v.second = s;
    return v;
}

} // namespace

// A date edit travels as a tag's custom value: its description must read back as the same edit, and must
// never be read as a date or a date as an edit.
TEST(DateEdition, descriptionReadsBackAsTheSameEdition) {
    struct Case {
        DateEdition edition;
        const char* description;
    };
    // Only components that are given appear, and a given 0 is one of them, as in "second=0". The
    // smallest int is written as -2147483647 - 1 because 2147483648 alone does not fit an int; it
    // checks that parsing reaches the very end of the range.
    const Case cases[] = {
        {DateEdition::select(values(2, 1, 2020, 3, 4, 5)),
         "date-edition:select day=2 month=1 year=2020 hour=3 minute=4 second=5"},
        {DateEdition::update(values({}, 7, {}, 23)), "date-edition:update month=7 hour=23"},
        {DateEdition::update(DateValues()), "date-edition:update"},
        {DateEdition::shift(values(-1, {}, {}, {}, 90, 0)), "date-edition:shift day=-1 minute=90 second=0"},
        {DateEdition::shift(values({}, {}, -2147483647 - 1)), "date-edition:shift year=-2147483648"},
        {DateEdition::remove(), "date-edition:remove"},
        {DateEdition::restore(), "date-edition:restore"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        // The text is compared as well as the round trip: a change made to both writer and reader
        // would still round-trip, but could no longer read descriptions stored before.
        EXPECT_EQ(c.edition.description(), c.description);
        EXPECT_EQ(DateEdition::fromDescription(c.description), c.edition);
        auto json = foundation::JSONValue::serialize(nlohmann::json(c.edition));
        EXPECT_EQ(foundation::JSONValue::parse(json).get<DateEdition>(), c.edition);
    }
}

TEST(DateEdition, otherTextsAreNoEdition) {
    // Near misses that a lenient parser would let through: a wrong case, a component given twice,
    // a number with "+", a leading zero or too many digits, and a doubled, leading or trailing
    // space. Components after "remove" are refused too, though an update without components is
    // valid.
    const char* texts[] = {
        "",
        "2020:01:02 03:04:05+01:00",
        "select day=1",
        "date-edition:",
        "date-edition:move day=1",
        "date-edition:Select day=1",
        "date-edition:select day=1 day=2",
        "date-edition:select week=1",
        "date-edition:select day=",
        "date-edition:select day=x",
        "date-edition:select day=+1",
        "date-edition:select day=01",
        "date-edition:select day=99999999999",
        "date-edition:select  day=1",
        "date-edition:select day=1 ",
        "date-edition:remove day=1",
        " date-edition:remove",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(DateEdition::fromDescription(text));
    }
    // Asking an edition without components for its values gives an empty optional, not empty
    // DateValues.
    EXPECT_EQ(DateEdition::remove().values(), std::nullopt);
    EXPECT_EQ(DateEdition::shift(values(1, {}, {})).values(), values(1, {}, {}));
}

TEST(DateValues, componentsOfADateReadBackAsThatDate) {
    // A fixed offset of one hour: 1577930645 is 02:04:05 UTC on 2 January 2020, so the components
    // must read 03:04:05.
    auto zone = foundation::TimeZone::forSecondsFromGMT(3600);
    // 2020-01-02 03:04:05 +01:00
    auto date = foundation::Date::fromTimeIntervalSince1970(1577930645);
    DateValues components(date, zone);
    EXPECT_EQ(components, values(2, 1, 2020, 3, 4, 5));
    EXPECT_EQ(components.date(zone), date);
    EXPECT_TRUE(DateValues(std::nullopt).isEmpty());

    // A named zone has to apply the offset of the date itself. 1593651845 is 01:04:05 UTC on 2
    // July, and summer time adds two hours, not the one of January.
    auto paris = foundation::TimeZone::named("Europe/Paris");
    ASSERT_TRUE(paris);
    auto summer = foundation::Date::fromTimeIntervalSince1970(1593651845); // 2020-07-02 03:04:05 +02:00
    EXPECT_EQ(DateValues(summer, *paris), values(2, 7, 2020, 3, 4, 5));
    EXPECT_EQ(values(2, 7, 2020, 3, 4, 5).date(*paris), summer);

    // Only a real day makes a date; missing time components count as midnight.
    EXPECT_EQ(values(2, 1, 2020).date(zone), foundation::Date::fromTimeIntervalSince1970(1577919600));
    // These are refused and not rolled over: 30 February, 29 February 2100 (a century year that is
    // no leap year), month 13, hour 24, minute 60, a missing day and year 0.
    for (const auto& bad :
         {values(30, 2, 2021), values(29, 2, 2100), values(1, 13, 2020), values(1, 1, 2020, 24),
          values(1, 1, 2020, 0, 60), values({}, 1, 2020), values(1, 1, 0)})
        EXPECT_EQ(bad.date(zone), std::nullopt);
    EXPECT_TRUE(values(29, 2, 2024).date(zone));
}

TEST(DateValues, jsonRefusesComponentsThatAreNotWholeNumbers) {
    EXPECT_EQ(foundation::JSONValue::parse(R"({"day":1,"second":0})").get<DateValues>(),
              values(1, {}, {}, {}, {}, 0));
    // 4294967296 is 2 to the power of 32, so cutting it down to 32 bits would quietly give day 0;
    // it has to be an error, as do fractions, numbers in quotes and an array.
    for (const char* text :
         {R"({"day":1.5})", R"({"day":"1"})", R"({"day":4294967296})", R"({"day":-4294967296})", "[]"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(foundation::JSONValue::parse(text).get<DateValues>(), foundation::Error);
    }
}

TEST(PresetEdition, everyKindRoundTripsThroughJson) {
    PresetEdition::CopyTagValueSettings copy(tag("EXIF:Artist"), PresetEdition::Insertion::append);
    copy.formatter = PresetEdition::CopyTagValueSettings::Formatter::raw;
    PresetEdition::SearchAndReplaceSettings search("a+", "b");
    search.ignoreCase = true;
    search.regex = true;
    std::vector<PresetEdition> editions{
        PresetEdition::keep(),
        PresetEdition::copyTagValue(copy),
        PresetEdition::customValue(
            PresetEdition::UseCustomValueSettings("Ann", PresetEdition::Insertion::prepend)),
        PresetEdition::customValue(
            PresetEdition::UseCustomValueSettings(DateEdition::shift(values(1, {}, {})).description())),
        PresetEdition::searchAndReplace(search),
    };
    // Added last and in the order of their numbers, so that editions.back() below is the action
    // with the highest number. The dereference relies on each number below actionCount naming an
    // action.
    for (int number = 0; number < PresetEdition::UseCustomActionSettings::actionCount; ++number)
        editions.push_back(
            PresetEdition::customAction(*PresetEdition::UseCustomActionSettings::fromActionNumber(number)));
    for (const auto& edition : editions) {
        auto text = foundation::JSONValue::serialize(nlohmann::json(edition));
        SCOPED_TRACE(text);
        EXPECT_EQ(foundation::JSONValue::parse(text).get<PresetEdition>(), edition);
    }
    EXPECT_EQ(static_cast<int>(editions[1].kind()), 2); // cases in their fixed order
    EXPECT_EQ(editions.back().customActionSettings()->action,
              PresetEdition::UseCustomActionSettings::Action::sortDescending);
    // 8 and -1 lie just outside the valid numbers and give an empty optional.
    EXPECT_FALSE(PresetEdition::UseCustomActionSettings::fromActionNumber(8));
    EXPECT_FALSE(PresetEdition::UseCustomActionSettings::fromActionNumber(-1));
    // Pins the exact stored form, which the round trips above cannot do, as they would also pass
    // if writer and reader changed together. It shows too that the insertion is "replace" when
    // none is given.
    EXPECT_EQ(nlohmann::json(PresetEdition::customValue(PresetEdition::UseCustomValueSettings("Ann"))).dump(),
              R"({"customValue":{"_0":{"insertion":{"replace":{}},"value":"Ann"}}})");

    PresetItemEntry entry(tag("EXIF:Make"), editions[2]);
    EXPECT_EQ(foundation::JSONValue::parse(nlohmann::json(entry).dump()).get<PresetItemEntry>(), entry);
}

TEST(PresetEdition, malformedJsonIsAnError) {
    // In turn: an unknown kind, an unknown action, a missing payload, a tag name without a group,
    // a missing formatter, a number for a text, 1 for a boolean, and a bare string in place of an
    // object.
    const char* cases[] = {
        R"({"discard":{}})",
        R"({"customAction":{"_0":{"action":{"shout":{}}}}})",
        R"({"customAction":{}})",
        R"({"copyTagValue":{"_0":{"tagName":"NoStream","formatter":{"raw":{}},"insertion":{"replace":{}}}}})",
        R"({"copyTagValue":{"_0":{"tagName":"EXIF:Make","insertion":{"replace":{}}}}})",
        R"({"customValue":{"_0":{"value":3,"insertion":{"replace":{}}}}})",
        R"({"searchAndReplace":{"_0":{"search":"a","value":"b","ignoreCase":1,"ignoreDiacritics":false,"ignoreWidth":false,"regex":false}}})",
        R"("keep")",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_ANY_THROW(foundation::JSONValue::parse(text).get<PresetEdition>());
    }
}

TEST(PresetEditionTableRowValue, isMadeOnlyForTagsOfTheCatalogue) {
    auto row = PresetEditionTableRowValue::make(PresetItemEntry(tag("EXIF:Make"), PresetEdition::keep()));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->tagItem->name(), tag("EXIF:Make"));
    EXPECT_TRUE(row->edition.isKeep());
    // "Future:Tag" is a well-formed name, otherwise tag() would throw here; it gives no row only
    // because the catalogue has no such item.
    EXPECT_FALSE(PresetEditionTableRowValue::make(PresetItemEntry(tag("Future:Tag"), PresetEdition::keep())));
}

} // namespace edition_tests
