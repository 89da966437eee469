/*
 * Runs editedDate() over tables of a date edition, a catalogue tag and its stored value, and
 * compares the outcome: a new text, unchanged, remove, restore or refused. The zone handed in is
 * fixed to Europe/Paris, so the results do not depend on the zone of the machine. Small helpers
 * build the components and expected results. Refusals are compared by kind with looser checks on
 * their text, and PrintTo makes a mismatch readable for the second table.
 */
#include "LedgerineTestSupport.h"

#include <ledgerine/editions/DateEditing.h>

#include <tagwright/TagItem.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace date_editing_tests {

using namespace ledgerine;
using Kind = DateEditingResult::Kind;

namespace {

using ledgerine::testing::catalogueItem;

// Takes the year first, as the stored texts do. An empty component means "not given", which
// differs from 0: an update to day 0 is refused, while an update without a day leaves the day
// alone.
DateValues components(std::optional<int> year, std::optional<int> month, std::optional<int> day,
                      std::optional<int> hour = {}, std::optional<int> minute = {},
                      std::optional<int> second = {}) {
    DateValues values;
    values.year = year;
    values.month = month;
    values.day = day;
    values.hour = hour;
    values.minute = minute;
    values.second = second;
    return values;
}

// Wraps the exact text the tag should hold afterwards, including its zone and fraction.
DateEditingResult value(const char* text) {
    return DateEditingResult::newValue(text);
}

// The reason is the code's own text; the cases pin only that the edition was refused.
DateEditingResult refused() {
    return DateEditingResult::refused("");
}

} // namespace

// An edit changes only what it edits: the fraction of a second, the value's own zone and its precision
// stay; a leap second is kept, never rolled into the next day; a value that is no date says so.
TEST(DateEditing, keepsWhatTheValueHoldsAndReportsWhatItCannotEdit) {
    // Paris goes from +01:00 to +02:00 early on 28 March 2021. The row that shifts 27 March
    // 23:30+01:00 by one day lands after that change and must still end in +01:00, which shows
    // that the value's own offset wins over this zone.
    const foundation::TimeZone paris = *foundation::TimeZone::named("Europe/Paris");
    // A value can be edited only at the precision it has. "2024:11" plus 3 months carries into the
    // next year and gives "2025:02", while "2024" or "2024:11:05" refuses an hour because it has
    // no place to store one. "2024:11:05" plus 30 days crosses the end of November, which has 30
    // days, and gives "2024:12:05". The leap second 23:59:60 survives an update that changes
    // nothing, but a shift by an hour is refused, as it would have to turn second 60 into another
    // time.
    const struct {
        const char* label;
        const char* tag;
        const char* value;
        DateEdition edition;
        DateEditingResult expected;
    } cases[] = {
        {"a shift keeps the fraction", "XMP-exif:DateTimeOriginal", "2021:06:05 14:03:02.5+02:00",
         DateEdition::shift(components({}, {}, {}, 1)), value("2021:06:05 15:03:02.5+02:00")},
        {"an update that changes nothing keeps it", "XMP-exif:DateTimeOriginal",
         "2021:06:05 14:03:02.5+02:00", DateEdition::update(components(2021, {}, {})),
         DateEditingResult::unchanged()},
        {"a GPS time keeps its fraction", "GPS:GPSTimeStamp", "10:00:05.25",
         DateEdition::shift(components({}, {}, {}, {}, 30)), value("10:30:05.25")},
        {"a zone across the change of offset stays", "XMP-xmp:CreateDate", "2021:03:27 23:30:00+01:00",
         DateEdition::shift(components({}, {}, 1)), value("2021:03:28 23:30:00+01:00")},
        {"a leap second stays where it is", "EXIF:DateTimeOriginal", "2016:12:31 23:59:60",
         DateEdition::update(components(2016, {}, {})), DateEditingResult::unchanged()},
        {"a leap second is not moved into the next day", "EXIF:DateTimeOriginal", "2016:12:31 23:59:60",
         DateEdition::shift(components({}, {}, {}, 1)), refused()},
        {"a year shifts by years", "XMP-xmp:CreateDate", "2024", DateEdition::shift(components(1, {}, {})),
         value("2025")},
        {"a year takes no hour", "XMP-xmp:CreateDate", "2024", DateEdition::shift(components({}, {}, {}, 1)),
         refused()},
        {"a year and month shifts by months", "XMP-xmp:CreateDate", "2024:11",
         DateEdition::shift(components({}, 3, {})), value("2025:02")},
        {"a date without time takes no hour", "XMP-xmp:CreateDate", "2024:11:05",
         DateEdition::shift(components({}, {}, {}, 2)), refused()},
        {"a date shifts by days", "XMP-xmp:CreateDate", "2024:11:05",
         DateEdition::shift(components({}, {}, 30)), value("2024:12:05")},
        {"a text that is no date", "EXIF:DateTimeOriginal", "junk", DateEdition::shift(components({}, {}, 1)),
         refused()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        const DateEditingResult result = editedDate(row.edition, catalogueItem(row.tag), row.value, paris);
        // The expected refusal carries only an empty text, so the whole results cannot be
        // compared; the kind is checked, and then that the message quotes the value it could not
        // edit.
        if (row.expected.kind == Kind::refused) {
            EXPECT_EQ(result.kind, Kind::refused) << result.text;
            EXPECT_NE(result.text.find(row.value), std::string::npos) << "the refusal names the value";
        } else {
            EXPECT_EQ(result, row.expected);
        }
    }
}

} // namespace date_editing_tests

namespace ledgerine {
// GoogleTest finds this through argument-dependent lookup, so it has to stand in the namespace of
// DateEditingResult and not in that of the tests. The kind is printed as its number, followed by
// the text in quotes.
void PrintTo(const DateEditingResult& result, std::ostream* out) {
    *out << "kind " << static_cast<int>(result.kind) << " \"" << result.text << "\"";
}
} // namespace ledgerine

namespace date_editing_tests {

// Each kind of date edition on each kind of date tag, through the tag's own stored form. An impossible
// date is refused for the file, never rolled over into another one.
TEST(DateEditing, editsEachKindOfDateTagThroughItsOwnForm) {
    // Here the zone does show in a result: a select replaces the whole date, so it drops the old
    // +09:00 and writes the offset Paris has on the selected day, +02:00 on 1 July and +01:00 on 1
    // January. A shift keeps +09:00.
    const foundation::TimeZone paris = *foundation::TimeZone::named("Europe/Paris");
    struct Case {
        const char* label;
        const char* tag;
        // Empty for a tag the file does not hold. A select then still writes a date, but an update
        // has nothing to change and reports unchanged.
        std::optional<std::string> value;
        DateEdition edition;
        DateEditingResult expected;
    };
    // Held as an optional so that the rows can pass it on as it is; most of the rows start from
    // it, which leaves the edition as the only difference between them.
    const std::optional<std::string> june = "2021:06:05 14:03:02";
    // A select needs a whole day, and a missing time becomes midnight; a time alone is refused. An
    // update must end on a real date: 29 February passes for 2020 but not for 2021. A shift
    // instead clamps to the end of the month, so 31 January plus a month gives 28 February.
    // Components add up: 5 June 14:03 less a day plus 90 minutes is 4 June 15:33. A shift by
    // 2147483647 days has to be refused and must not overflow.
    const Case cases[] = {
        {"select a whole date", "EXIF:DateTimeOriginal", june,
         DateEdition::select(components(2020, 1, 2, 3, 4, 5)), value("2020:01:02 03:04:05")},
        {"select on a tag without value", "EXIF:DateTimeOriginal", std::nullopt,
         DateEdition::select(components(2020, 1, 2)), value("2020:01:02 00:00:00")},
        {"select 31 February", "EXIF:DateTimeOriginal", june, DateEdition::select(components(2021, 2, 31)),
         refused()},
        {"select without components", "EXIF:DateTimeOriginal", june, DateEdition::select(DateValues()),
         refused()},
        {"select a time only", "EXIF:DateTimeOriginal", june, DateEdition::select(components({}, {}, {}, 10)),
         refused()},
        {"update the hour", "EXIF:DateTimeOriginal", june, DateEdition::update(components({}, {}, {}, 10)),
         value("2021:06:05 10:03:02")},
        {"update to 31 June", "EXIF:DateTimeOriginal", june, DateEdition::update(components({}, {}, 31)),
         refused()},
        {"update to day 0", "EXIF:DateTimeOriginal", june, DateEdition::update(components({}, {}, 0)),
         refused()},
        {"update to hour 24", "EXIF:DateTimeOriginal", june, DateEdition::update(components({}, {}, {}, 24)),
         refused()},
        {"update to 29 February of a leap year", "EXIF:DateTimeOriginal", "2020:06:05 14:03:02",
         DateEdition::update(components({}, 2, 29)), value("2020:02:29 14:03:02")},
        {"update to 29 February of another year", "EXIF:DateTimeOriginal", june,
         DateEdition::update(components({}, 2, 29)), refused()},
        {"update a value that does not read", "EXIF:DateTimeOriginal", "sometime",
         DateEdition::update(components(2020, {}, {})), refused()},
        {"update an absent value", "EXIF:DateTimeOriginal", std::nullopt,
         DateEdition::update(components(2020, {}, {})), DateEditingResult::unchanged()},
        {"update to the same date", "EXIF:DateTimeOriginal", june,
         DateEdition::update(components(2021, {}, {})), DateEditingResult::unchanged()},
        {"shift by an hour", "EXIF:DateTimeOriginal", june, DateEdition::shift(components({}, {}, {}, 1)),
         value("2021:06:05 15:03:02")},
        {"shift past midnight", "EXIF:DateTimeOriginal", june, DateEdition::shift(components({}, {}, {}, 10)),
         value("2021:06:06 00:03:02")},
        {"shift back a day and on 90 minutes", "EXIF:DateTimeOriginal", june,
         DateEdition::shift(components({}, {}, -1, {}, 90)), value("2021:06:04 15:33:02")},
        {"shift 31 January by a month", "EXIF:DateTimeOriginal", "2021:01:31 10:00:00",
         DateEdition::shift(components({}, 1, {})), value("2021:02:28 10:00:00")},
        {"shift 29 February by a year", "EXIF:DateTimeOriginal", "2020:02:29 10:00:00",
         DateEdition::shift(components(1, {}, {})), value("2021:02:28 10:00:00")},
        {"shift beyond the year 4000", "EXIF:DateTimeOriginal", june,
         DateEdition::shift(components(5000, {}, {})), refused()},
        {"shift by the most days an edition holds", "EXIF:DateTimeOriginal", june,
         DateEdition::shift(components({}, {}, 2147483647)), refused()},
        {"shift a value that does not read", "EXIF:DateTimeOriginal", "0000:00:00 00:00:00",
         DateEdition::shift(components({}, {}, {}, 1)), refused()},
        {"remove", "EXIF:DateTimeOriginal", june, DateEdition::remove(), {Kind::remove, {}}},
        {"restore", "EXIF:DateTimeOriginal", june, DateEdition::restore(), {Kind::restore, {}}},
        {"shift keeps the zone", "XMP-xmp:CreateDate", "2021:06:05 14:03:02+09:00",
         DateEdition::shift(components({}, {}, {}, 1)), value("2021:06:05 15:03:02+09:00")},
        {"select writes the zone of the wall clock", "XMP-xmp:CreateDate", "2021:06:05 14:03:02+09:00",
         DateEdition::select(components(2020, 7, 1, 10)), value("2020:07:01 10:00:00+02:00")},
        {"select in winter", "XMP-xmp:CreateDate", std::nullopt,
         DateEdition::select(components(2020, 1, 1, 10)), value("2020:01:01 10:00:00+01:00")},
        {"a date tag moves by days only", "IPTC:DateCreated", "2021:06:05",
         DateEdition::shift(components({}, {}, 1, 30)), value("2021:06:06")},
        {"a date tag takes no time", "IPTC:DateCreated", "2021:06:05",
         DateEdition::update(components({}, {}, {}, 5)), refused()},
        {"a time tag wraps round the day", "IPTC:TimeCreated", "23:30:00+01:00",
         DateEdition::shift(components({}, {}, 3, 1)), value("00:30:00+01:00")},
        {"a time tag takes a time", "GPS:GPSTimeStamp", "10:00:00",
         DateEdition::select(components(2020, 1, 1, 8, 15)), value("08:15:00")},
        {"no date tag", "EXIF:Artist", "Ann", DateEdition::select(components(2020, 1, 2)), refused()},
        {"removing no date tag", "EXIF:Artist", "Ann", DateEdition::remove(), refused()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        // The tag decides which components count. IPTC:DateCreated moved by 1 day and 30 hours
        // gives 6 June, since the hours are dropped; counted in, they would reach 7 June.
        // IPTC:TimeCreated ignores the 3 days and wraps 23:30 plus an hour to 00:30.
        // GPS:GPSTimeStamp takes only the 8:15 of a selected date. On EXIF:Artist even a remove is
        // refused, because it is no date tag.
        DateEditingResult result = editedDate(row.edition, catalogueItem(row.tag), row.value, paris);
        if (row.expected.kind == Kind::refused) {
            EXPECT_EQ(result.kind, Kind::refused) << result.text;
            // Weaker than a comparison of texts on purpose of the table: the wording may change,
            // but a refusal without a reason may not.
            EXPECT_FALSE(result.text.empty()) << "a refusal says why";
        } else {
            EXPECT_EQ(result, row.expected);
        }
    }
}

} // namespace date_editing_tests
