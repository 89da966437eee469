/*
 * Turns stored tag strings into typed values and back, and holds both directions to literal
 * expectations. Table rows name a catalogue item, read its stored string with
 * typedValueFromStringValue and hand the optional result on to stringValueFromTypedValue, so one
 * row covers the whole path and an empty result travels through it too. Expected instants come
 * from a separate calendar calculation, secondsSince1970. Other tests cover the escaping of list
 * elements, converters chosen by tag type rather than by item, and the order of typed values.
 */
#include "../LedgerineTestSupport.h"

#include <ledgerine/values/DateTimeValueConverter.h>
#include <ledgerine/values/TagwrightExtensions.h>
#include <ledgerine/values/ValueConverters.h>

#include <gtest/gtest.h>

#include <cmath>

namespace value_converters_tests {

using namespace ledgerine;
using tagwright::TagItem;
using tagwright::TagType;

namespace {

using ledgerine::testing::catalogueItem;

// Counts the year from March, so a leap day is the last day of its year and no month needs a
// special case. Traced for 1970-01-01: the year becomes 1969, era 4, year of era 369, day of year
// 306, day of era 135080; 4 * 146097 + 135080 - 719468 = 0 days. The arguments are taken as UTC,
// so callers subtract the zone themselves.
double secondsSince1970(int y, int mo, int d, int h, int mi, int s) {
    // Days from the civil date, so expectations do not go through the code under test.
    y -= mo <= 2;
    // Integer division rounds toward zero; taking 399 off a negative year first makes it round
    // down, so the year of the era below stays within 0 to 399.
    int era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * m + 2) / 5 gives the days before month m, with March as 0. January is month 10: 1532
    // / 5 = 306.
    unsigned doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days, and 719468 is the day count at 1970-01-01. The floating
    // factor also moves the sum out of unsigned arithmetic, so dates before 1970 come out
    // negative.
    double days = era * 146097.0 + doe - 719468.0;
    return days * 86400 + h * 3600 + mi * 60 + s;
}

} // namespace

// Each stored form the engine gives, read as the right instant and zone and written back in
// the item's own form.
TEST(ValueConvertersTests, datesReadInEveryStoredFormAndWriteTheItemsForm) {
    struct Case {
        const char* tag;
        const char* stored;
        double instant; // seconds since 1970, UTC
        std::optional<int> zone;
        const char* written; // through the item's converter
    };
    // The instant is the stored time less its zone: 03:04:05+02:00 is 01:04:05 UTC, and
    // 03:04:05-05:30 is 08:34:05. Without a zone the time is taken as UTC and the zone stays
    // empty. Missing months and days count as the first, and a time alone falls on 2001-01-01.
    // Writing follows the item rather than the stored text, so EXIF:DateTimeOriginal drops the
    // zone and a fraction of a second is lost.
    const Case cases[] = {
        {"EXIF:DateTimeOriginal", "2020:01:02 03:04:05", secondsSince1970(2020, 1, 2, 3, 4, 5), std::nullopt,
         "2020:01:02 03:04:05"},
        {"EXIF:DateTimeOriginal", "2020:01:02 03:04:05+02:00", secondsSince1970(2020, 1, 2, 1, 4, 5), 7200,
         "2020:01:02 03:04:05"},
        {"XMP-xmp:CreateDate", "2020:01:02 03:04:05-05:30", secondsSince1970(2020, 1, 2, 8, 34, 5), -19800,
         "2020:01:02 03:04:05-05:30"},
        {"XMP-xmp:CreateDate", "2020:01:02 03:04:05.25Z", secondsSince1970(2020, 1, 2, 3, 4, 5) + 0.25, 0,
         "2020:01:02 03:04:05+00:00"},
        {"XMP-xmp:CreateDate", "2020:07", secondsSince1970(2020, 7, 1, 0, 0, 0), std::nullopt,
         "2020:07:01 00:00:00"},
        {"XMP-xmp:CreateDate", "2020", secondsSince1970(2020, 1, 1, 0, 0, 0), std::nullopt,
         "2020:01:01 00:00:00"},
        {"Keys:CreationDate", "2021-12-31T23:59:59+01:00", secondsSince1970(2021, 12, 31, 22, 59, 59), 3600,
         "2021:12:31 23:59:59+01:00"},
        {"File:FileModifyDate", "2024:02:29 12:00:00+00:00", secondsSince1970(2024, 2, 29, 12, 0, 0), 0,
         "2024:02:29 12:00:00+00:00"},
        {"IPTC:DateCreated", "2019:11:05", secondsSince1970(2019, 11, 5, 0, 0, 0), std::nullopt,
         "2019:11:05"},
        {"GPS:GPSDateStamp", "2019:11:05", secondsSince1970(2019, 11, 5, 0, 0, 0), std::nullopt,
         "2019:11:05"},
        {"IPTC:TimeCreated", "14:30:00+01:00", secondsSince1970(2001, 1, 1, 13, 30, 0), 3600,
         "14:30:00+01:00"},
        {"GPS:GPSTimeStamp", "10:20:30.5", secondsSince1970(2001, 1, 1, 10, 20, 30) + 0.5, std::nullopt,
         "10:20:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.stored);
        auto typed = typedValueFromStringValue(catalogueItem(c.tag), std::string_view(c.stored));
        ASSERT_TRUE(typed.has_value());
        auto* date = std::get_if<ZonedDate>(&*typed);
        // get_if gives null when the value holds another type, so this guards the dereferences
        // that follow.
        ASSERT_NE(date, nullptr);
        EXPECT_DOUBLE_EQ(date->date.timeIntervalSince1970(), c.instant);
        EXPECT_EQ(date->zoneOffsetSeconds, c.zone);
        EXPECT_EQ(stringValueFromTypedValue(catalogueItem(c.tag), typed),
                  std::optional<std::string>(c.written));
    }
}

TEST(ValueConvertersTests, editFormRoundTripsWithItsZone) {
    // The converter reads a text to an instant with its zone and prints it in that zone again:
    // 03:04:05+01:00 is 02:04:05 UTC inside, yet comes back as typed. The 1850 row covers a
    // negative instant.
    DateTimeValueConverter converter("yyyy:MM:dd HH:mm:ssZZZZZ");
    for (const char* text :
         {"2020:01:02 03:04:05+01:00", "1999:12:31 23:59:59-09:30", "2000:02:29 00:00:00+14:00",
          "1970:01:01 00:00:00+00:00", "1850:06:15 12:00:00-01:00"}) {
        auto date = converter.dateFromString(text);
        ASSERT_TRUE(date.has_value()) << text;
        EXPECT_EQ(converter.stringFromDate(*date), text);
    }
    // Without a zone none is invented.
    EXPECT_EQ(converter.stringFromDate(*converter.dateFromString("2020:01:02 03:04:05")),
              "2020:01:02 03:04:05");
    // The quoted T is printed as a letter, and a single Z gives the zone without a colon, +0130,
    // where the five-letter form above gives +01:30. The text is parsed by the first converter
    // because it is in that pattern.
    DateTimeValueConverter literal("yyyy-MM-dd'T'HH:mm:ssZ");
    EXPECT_EQ(literal.stringFromDate(*converter.dateFromString("2020:01:02 03:04:05+01:30")),
              "2020-01-02T03:04:05+0130");
}

TEST(ValueConvertersTests, numbersSpeedsAndBooleans) {
    struct Case {
        const char* tag;
        const char* stored;
        std::optional<TypedValue> typed;
        std::optional<std::string> written;
    };
    // Exposure times are read as real numbers and written as fractions, so 0.004 becomes 1/250,
    // while 2 is written without a denominator. Orientation refuses 70000, past the 65535 of its
    // type, and 3.5, which is not whole. Booleans are read loosely but written in the item's own
    // form: True or False for the XMP tag, 1 or 0 for ItemList:HDVideo. Where no typed value is
    // expected, no written text is either.
    const Case cases[] = {
        {"EXIF:ExposureTime", "0.004", TypedValue(0.004), "1/250"},
        {"EXIF:ExposureTime", "1/250", TypedValue(0.004), "1/250"},
        {"EXIF:ExposureTime", "1/3", TypedValue(1.0 / 3), "1/3"},
        {"EXIF:ExposureTime", "2", TypedValue(2.0), "2"},
        {"EXIF:ExposureTime", "0.3", TypedValue(0.3), "3/10"},
        {"EXIF:ExposureTime", "-1", std::nullopt, std::nullopt},
        {"EXIF:Orientation", "6", TypedValue(std::int64_t(6)), "6"},
        {"EXIF:Orientation", "70000", std::nullopt, std::nullopt},
        {"EXIF:Orientation", "3.5", std::nullopt, std::nullopt},
        {"EXIF:XResolution", "72/1", TypedValue(72.0), "72"},
        {"EXIF:XResolution", "-1", std::nullopt, std::nullopt},
        {"GPS:GPSAltitude", "35.25", TypedValue(35.25), "35.25"},
        {"XMP-xmp:Rating", "-1", TypedValue(-1.0), "-1"},
        {"XMP-xmpRights:Marked", "True", TypedValue(true), "True"},
        {"XMP-xmpRights:Marked", "false", TypedValue(false), "False"},
        {"ItemList:HDVideo", "1", TypedValue(true), "1"},
        {"ItemList:HDVideo", "No", TypedValue(false), "0"},
        {"ItemList:HDVideo", "maybe", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.stored);
        auto typed = typedValueFromStringValue(catalogueItem(c.tag), std::string_view(c.stored));
        ASSERT_EQ(typed.has_value(), c.typed.has_value());
        if (typed) {
            // Equal indexes mean both variants hold the same type, so the std::get<double> below
            // cannot throw.
            ASSERT_EQ(typed->index(), c.typed->index());
            if (auto* real = std::get_if<double>(&*typed))
                EXPECT_NEAR(*real, std::get<double>(*c.typed), 1e-12);
            else
                EXPECT_EQ(*typed, *c.typed);
        }
        EXPECT_EQ(stringValueFromTypedValue(catalogueItem(c.tag), typed), c.written);
    }
    EXPECT_EQ(converter(catalogueItem("EXIF:ExposureTime"))->normalizedStringValue("0.004"), "1/250");
    // fraction gives numerator and denominator as a pair, and a whole number keeps its
    // denominator: 2 is 2/1. Leaving out the "/1" happens later, when the string is written.
    EXPECT_EQ(fraction(0.004), std::make_pair(1LL, 250LL));
    EXPECT_EQ(fraction(0.5), std::make_pair(1LL, 2LL));
    EXPECT_EQ(fraction(2), std::make_pair(2LL, 1LL));
}

TEST(ValueConvertersTests, listsAndCountries) {
    const TagItem& keywords = catalogueItem("XMP-dc:Subject");
    // Elements are trimmed and empty ones dropped on reading, so writing gives a tidied list
    // rather than the typed text. An empty list is still a value and is written as an empty
    // string, while a value of the wrong type gives none.
    auto typed = typedValueFromStringValue(keywords, std::string_view(" sea,  sun , ,beach"));
    ASSERT_TRUE(typed.has_value());
    EXPECT_EQ(std::get<std::vector<std::string>>(*typed), (std::vector<std::string>{"sea", "sun", "beach"}));
    EXPECT_EQ(stringValueFromTypedValue(keywords, typed), "sea, sun, beach");
    EXPECT_EQ(stringValueFromTypedValue(keywords, TypedValue(std::vector<std::string>{})), "");
    EXPECT_EQ(stringValueFromTypedValue(keywords, TypedValue(true)), std::nullopt);

    // Codes are raised to capitals on reading, but their length is kept: "DE" stays two letters
    // for the XMP tag, and alpha3 derives DEU when asked.
    const TagItem& iptc = catalogueItem("IPTC:Country-PrimaryLocationCode");
    auto country = typedValueFromStringValue(iptc, std::string_view("fra"));
    ASSERT_TRUE(country.has_value());
    EXPECT_EQ(std::get<CountryCode>(*country).code, "FRA");
    EXPECT_EQ(std::get<CountryCode>(*country).localizedName(), "France");
    EXPECT_EQ(stringValueFromTypedValue(iptc, country), "FRA");
    auto twoLetters =
        typedValueFromStringValue(catalogueItem("XMP-iptcCore:CountryCode"), std::string_view("DE"));
    ASSERT_TRUE(twoLetters.has_value());
    EXPECT_EQ(std::get<CountryCode>(*twoLetters).alpha3(), "DEU");
    EXPECT_EQ(std::get<CountryCode>(*twoLetters).code, "DE");
}

// A list that must travel as one string keeps the commas inside its elements: "\\," stands for one, and
// a backslash that would read as the start of one is doubled; any other backslash is kept as typed.
TEST(ValueConvertersTests, listElementsKeepTheirCommasThroughTheOneStringForm) {
    struct Case {
        std::vector<std::string> elements;
        const char* joined;
    };
    // These are C++ literals, so each backslash in the text appears twice here. The backslash in
    // C:\photos precedes a plain letter and stays single. One at the end of an element would run
    // into the separating comma, so it is doubled. In the element a\,b the backslash is doubled
    // and the comma gets its own, which makes three in a row.
    const Case cases[] = {
        {{"sea", "sun"}, "sea, sun"},   {{"Paris, France", "night"}, "Paris\\, France, night"},
        {{"C:\\photos"}, "C:\\photos"}, {{"ends with \\", "b"}, "ends with \\\\, b"},
        {{"a\\,b"}, "a\\\\\\,b"},       {{"\\\\"}, "\\\\\\\\"},
        {{",", ","}, "\\,, \\,"},       {{}, ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.joined);
        // Each row is checked both ways, so joining and splitting have to be exact inverses for
        // these elements.
        EXPECT_EQ(ListValueConverter::joinedString(row.elements), row.joined);
        EXPECT_EQ(ListValueConverter::elements(row.joined), row.elements);
    }
    EXPECT_EQ(ListValueConverter::elements(" a ,, b\\ , c\\d"),
              (std::vector<std::string>{"a", "b\\", "c\\d"}))
        << "typed text: a lone backslash is kept, empty elements are dropped";
    // Unlike elements, unescapedParts keeps surrounding spaces and empty parts, and the comma at
    // the end yields a last empty part. The doubled backslash after d reads as one backslash,
    // which leaves the comma behind it free to separate.
    EXPECT_EQ(ListValueConverter::unescapedParts(" a ,,b\\,c,d\\\\,"),
              (std::vector<std::string>{" a ", "", "b,c", "d\\", ""}))
        << "the parts as written, for a text that keeps them so";
    EXPECT_EQ(ListValueConverter::escapedElement(" Smith, John \\"), " Smith\\, John \\\\");
    const TagItem& keywords = catalogueItem("XMP-dc:Subject");
    EXPECT_EQ(stringValueFromTypedValue(keywords, TypedValue(std::vector<std::string>{"x, y", "z"})),
              "x\\, y, z");
    EXPECT_EQ(std::get<std::vector<std::string>>(
                  *typedValueFromStringValue(keywords, std::string_view("x\\, y, z"))),
              (std::vector<std::string>{"x, y", "z"}));
}

// Garbage never throws and never passes for a value.
TEST(ValueConvertersTests, garbageGivesNone) {
    struct Case {
        const char* tag;
        const char* stored;
    };
    // The all-zero date is refused here because it names no instant, although the rules for
    // writing accept it for this same tag. "nan" and "inf" are refused as well, so those spellings
    // give no real value. A country must be a known code: its name does not count, nor does a
    // well-formed but unknown one such as XXX.
    const Case cases[] = {
        {"EXIF:DateTimeOriginal", "0000:00:00 00:00:00"},
        {"EXIF:DateTimeOriginal", "2020:13:01 00:00:00"},
        {"EXIF:DateTimeOriginal", "2021:02:29 00:00:00"},
        {"EXIF:DateTimeOriginal", "2020:01:02 25:00:00"},
        {"EXIF:DateTimeOriginal", "2020:01:02 03:04:05 trailing"},
        {"XMP-xmp:CreateDate", "2020:01:02 03:04:05+25:00"},
        {"XMP-xmp:CreateDate", ""},
        {"IPTC:TimeCreated", "noon"},
        {"EXIF:ExposureTime", "1/0"},
        {"EXIF:ExposureTime", "fast"},
        {"EXIF:XResolution", "nan"},
        {"EXIF:XResolution", "inf"},
        {"EXIF:Orientation", ""},
        {"EXIF:Orientation", "6 apples"},
        {"XMP-xmpRights:Marked", ""},
        {"IPTC:Country-PrimaryLocationCode", "XXX"},
        {"IPTC:Country-PrimaryLocationCode", "France"},
        {"IPTC:Country-PrimaryLocationCode", "F1"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(typedValueFromStringValue(catalogueItem(c.tag), std::string_view(c.stored)).has_value())
            << c.tag << " " << c.stored;
    // No value in gives no value out, in both directions and for a date, a speed, a list and a
    // number.
    for (const TagItem* any : {&catalogueItem("EXIF:DateTimeOriginal"), &catalogueItem("EXIF:ExposureTime"),
                               &catalogueItem("XMP-dc:Subject"), &catalogueItem("EXIF:Orientation")}) {
        EXPECT_FALSE(typedValueFromStringValue(*any, std::nullopt).has_value());
        EXPECT_FALSE(stringValueFromTypedValue(*any, std::nullopt).has_value());
    }
    // A typed value of the wrong kind gives none instead of being forced into the item's form.
    EXPECT_FALSE(
        stringValueFromTypedValue(catalogueItem("EXIF:DateTimeOriginal"), TypedValue(true)).has_value());
    EXPECT_FALSE(
        stringValueFromTypedValue(catalogueItem("EXIF:Orientation"), TypedValue(ZonedDate{})).has_value());
}

// These converters are chosen by tag type, with no item involved. One full date goes through three
// of them, and each prints its own part: the time keeps the date's zone, 03:04:05+01:00, and is
// not turned into 02:04:05 UTC.
TEST(ValueConvertersTests, typeConvertersServeTheDateKindsOfTheActionEditor) {
    auto full = converter(TagType::dateTime)
                    ->typedValueFromStringValue(std::string_view("2020:01:02 03:04:05+01:00"));
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(converter(TagType::date)->stringValueFromTypedValue(full), "2020:01:02");
    EXPECT_EQ(converter(TagType::time)->stringValueFromTypedValue(full), "03:04:05+01:00");
    EXPECT_EQ(converter(TagType::dateTime)->stringValueFromTypedValue(full), "2020:01:02 03:04:05+01:00");
    EXPECT_EQ(converter(TagType::boolean)->stringValueFromTypedValue(TypedValue(true)), "True");
    // One converter per kind, handed out again rather than rebuilt.
    EXPECT_EQ(converter(catalogueItem("EXIF:Orientation")), converter(catalogueItem("EXIF:Orientation")));
}

TEST(ValueConvertersTests, typedValuesOrderTotally) {
    auto date = [](double seconds) {
        return TypedValue(ZonedDate{foundation::Date::fromTimeIntervalSince1970(seconds), std::nullopt});
    };
    // Strictly ascending, with no two equal entries. Whole and real numbers are ordered together
    // by value, a country code falls among the strings, and a list comes before a longer one that
    // begins with it. NaN comes first and must compare as equal to itself, which a plain <= on
    // doubles would deny.
    std::vector<TypedValue> ascending{
        TypedValue(std::nan("")),
        TypedValue(std::int64_t(-3)),
        TypedValue(0.5),
        TypedValue(std::int64_t(1)),
        TypedValue(2.0),
        date(0),
        date(100),
        TypedValue(std::string("Apple")),
        TypedValue(CountryCode{"FRA"}),
        TypedValue(std::string("pear")),
        TypedValue(std::vector<std::string>{"a"}),
        TypedValue(std::vector<std::string>{"a", "b"}),
        TypedValue(false),
        TypedValue(true),
    };
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        for (std::size_t j = 0; j < ascending.size(); ++j) {
            // Compares all 196 pairs, each in both orders: an entry must be at most any later one
            // and itself, and never at most an earlier one.
            EXPECT_EQ(isLessThanOrEqualTo(ascending[i], ascending[j]), i <= j) << i << " " << j;
        }
    }
    // 2 and 2.0 rank as equal although their types differ, so both directions hold. The table
    // above contains just one of them, because an equal pair would break its i <= j test.
    EXPECT_TRUE(isLessThanOrEqualTo(TypedValue(std::int64_t(2)), TypedValue(2.0)));
    EXPECT_TRUE(isLessThanOrEqualTo(TypedValue(2.0), TypedValue(std::int64_t(2))));
}

} // namespace value_converters_tests
