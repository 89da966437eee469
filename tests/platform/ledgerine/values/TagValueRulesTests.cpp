// Every rule a value is checked by before it is written, at its bound and just past it: a bound that is
// off by one, or the wrong bound, refuses a value the tag holds or writes one it cannot.
#include <ledgerine/values/TagValueRules.h>

#include <tagwright/TagItem.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tag_value_rules_tests {

using ledgerine::ValueFault;

namespace {

// A row sets at most one of refused and warned; with neither, the value must raise no fault at
// all. The default initializers let a table row stop after the value or after the refusal, and a
// warned row passes std::nullopt to skip over refused.
struct Row {
    const char* tag;
    std::string value;
    // The rule the value breaks; none: written as it is.
    std::optional<std::string> refused{};
    // Written as it is, with this warning.
    std::optional<std::string> warned{};
};

// Looks the tag up in the catalogue, runs valueFault on the value and compares both the severity
// and the exact wording. A changed message therefore fails these tests just as a changed bound
// does. The refused branch is tested first, so a row that set both texts would have its warning
// ignored.
void check(const Row& row) {
    const auto* item = tagwright::TagItem::item(row.tag);
    // A fatal assertion in a helper leaves the helper, not the test that called it, so a misspelt
    // tag fails its own row and the loop goes on to the next one.
    ASSERT_NE(item, nullptr) << row.tag << " is no tag of the catalogue";
    const auto fault = ledgerine::valueFault(*item, row.value);
    SCOPED_TRACE(std::string(row.tag) + " = \"" + row.value + "\"");
    if (row.refused) {
        ASSERT_TRUE(fault) << "written, should be refused";
        EXPECT_EQ(fault->severity, ValueFault::Severity::refused);
        EXPECT_EQ(fault->rule, *row.refused);
    } else if (row.warned) {
        ASSERT_TRUE(fault) << "written without a warning";
        EXPECT_EQ(fault->severity, ValueFault::Severity::warning);
        EXPECT_EQ(fault->rule, *row.warned);
    } else {
        // The message reads fault->rule, which is sound because the streamed part is evaluated
        // only when the expectation fails, and then there is a fault.
        EXPECT_FALSE(fault) << "refused: " << fault->rule;
    }
}

// Wording for tags that hold a date with a time. Tags that hold a date or a time alone say "is no
// date" or "is no time" instead, so their rows spell the text out.
std::string noDate(const std::string& value) {
    return "\"" + value + "\" is no date and time";
}

// std::string can repeat one char by itself, but a letter such as é takes two bytes in UTF-8 and
// has to be appended as a text. Zero times gives an empty string.
std::string repeated(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

} // namespace

TEST(TagValueRules, datesAndTimesHoldEachFieldUpToItsBound) {
    // Most rows come in pairs, the last value that passes and the first that does not. The leap
    // years cover the whole Gregorian rule: 2020 divides by 4, 1900 by 100 but not by 400, and
    // 2000 by 400, so 1900 has no 29 February. A 60th second passes at 23:59 but not at 23:58, and
    // a 61st is refused. The form depends on the tag too: "2021:06:05" is too short for
    // EXIF:DateTimeOriginal but matches IPTC:DateCreated, and GPS:GPSTimeStamp takes no zone.
    const Row rows[] = {
        {"EXIF:DateTimeOriginal", "2021:12:31 23:59:59"},
        {"EXIF:DateTimeOriginal", "2021:13:01 00:00:00", noDate("2021:13:01 00:00:00")},
        {"EXIF:DateTimeOriginal", "2021:01:01 00:00:00"},
        {"EXIF:DateTimeOriginal", "2021:00:01 00:00:00", noDate("2021:00:01 00:00:00")},
        {"EXIF:DateTimeOriginal", "2021:01:00 00:00:00", noDate("2021:01:00 00:00:00")},
        {"EXIF:DateTimeOriginal", "2021:01:31 00:00:00"},
        {"EXIF:DateTimeOriginal", "2021:01:32 00:00:00", noDate("2021:01:32 00:00:00")},
        {"EXIF:DateTimeOriginal", "2021:04:30 00:00:00"},
        {"EXIF:DateTimeOriginal", "2021:04:31 00:00:00", noDate("2021:04:31 00:00:00")},
        {"EXIF:DateTimeOriginal", "2021:02:28 00:00:00"},
        {"EXIF:DateTimeOriginal", "2021:02:29 00:00:00", noDate("2021:02:29 00:00:00")},
        {"EXIF:DateTimeOriginal", "2020:02:29 00:00:00"},
        {"EXIF:DateTimeOriginal", "2020:02:30 00:00:00", noDate("2020:02:30 00:00:00")},
        {"EXIF:DateTimeOriginal", "2000:02:29 00:00:00"},
        {"EXIF:DateTimeOriginal", "1900:02:29 00:00:00", noDate("1900:02:29 00:00:00")},
        {"EXIF:DateTimeOriginal", "2021:06:05 24:00:00", noDate("2021:06:05 24:00:00")},
        {"EXIF:DateTimeOriginal", "2021:06:05 23:60:00", noDate("2021:06:05 23:60:00")},
        {"EXIF:DateTimeOriginal", "2021:06:05 23:59:60"},
        {"EXIF:DateTimeOriginal", "2021:06:05 23:58:60", noDate("2021:06:05 23:58:60")},
        {"EXIF:DateTimeOriginal", "2021:06:05 23:59:61", noDate("2021:06:05 23:59:61")},
        {"EXIF:DateTimeOriginal", "2021:06:05 12:00:00+14:00"},
        {"EXIF:DateTimeOriginal", "2021:06:05 12:00:00+15:00", noDate("2021:06:05 12:00:00+15:00")},
        {"EXIF:DateTimeOriginal", "2021:06:05 12:00:00-05:59"},
        {"EXIF:DateTimeOriginal", "2021:06:05 12:00:00-05:60", noDate("2021:06:05 12:00:00-05:60")},
        // A camera without a clock writes all zeros: that is a date, any other zero field is not.
        {"EXIF:DateTimeOriginal", "0000:00:00 00:00:00"},
        {"EXIF:DateTimeOriginal", "0000:00:01 00:00:00", noDate("0000:00:01 00:00:00")},
        {"EXIF:DateTimeOriginal", "2021:06:05", noDate("2021:06:05")},
        {"IPTC:DateCreated", "2021:12:31"},
        {"IPTC:DateCreated", "2021:12:32", "\"2021:12:32\" is no date"},
        {"IPTC:TimeCreated", "23:59:59+14:00"},
        {"IPTC:TimeCreated", "24:00:00+00:00", "\"24:00:00+00:00\" is no time"},
        {"GPS:GPSTimeStamp", "23:59:59"},
        {"GPS:GPSTimeStamp", "23:59:59Z", "\"23:59:59Z\" is no time"},
        // XMP keeps a year, or a year and a month, alone.
        {"XMP-xmp:CreateDate", "0001"},
        {"XMP-xmp:CreateDate", "0000", noDate("0000")},
        {"XMP-xmp:CreateDate", "2021:12"},
        {"XMP-xmp:CreateDate", "2021:13", noDate("2021:13")},
        // XMP keeps a time without its seconds, and a zone up to fourteen hours.
        {"XMP-xmp:CreateDate", "2021:06:05 23:59"},
        {"XMP-xmp:CreateDate", "2021:06:05 24:00", noDate("2021:06:05 24:00")},
        {"XMP-xmp:CreateDate", "2021:06:05 12:00:00-14:00"},
        {"XMP-xmp:CreateDate", "2021:06:05 12:00:00-15:00", noDate("2021:06:05 12:00:00-15:00")},
    };
    for (const Row& row : rows)
        check(row);
}

TEST(TagValueRules, coordinatesStopAtThePolesAndTheAntimeridian) {
    // The bound applies to the sum of degrees, minutes and seconds: 89 59 60 is 89 + 59/60 +
    // 60/3600 = 90 and passes, while 60.36 seconds add another 0.36/3600 = 0.0001 and fail. The
    // message names the size without its sign, so -90.000001 is reported as 90.000001. A fourth
    // number is not a range fault; the text is then no coordinate.
    const Row rows[] = {
        {"GPS:GPSLatitude", "90"},
        {"GPS:GPSLatitude", "90.000001", "90.000001 is outside the latitudes, -90 to 90"},
        {"GPS:GPSLatitude", "-90"},
        {"GPS:GPSLatitude", "-90.000001", "90.000001 is outside the latitudes, -90 to 90"},
        {"GPS:GPSLatitude", "89 59 60"},
        {"GPS:GPSLatitude", "89 59 60.36", "90.0001 is outside the latitudes, -90 to 90"},
        {"GPS:GPSDestLatitude", "90"},
        {"GPS:GPSDestLatitude", "91", "91 is outside the latitudes, -90 to 90"},
        {"GPS:GPSLongitude", "180"},
        {"GPS:GPSLongitude", "180.000001", "180.000001 is outside the longitudes, -180 to 180"},
        {"GPS:GPSLongitude", "179 59 60"},
        {"GPS:GPSDestLongitude", "-180"},
        {"GPS:GPSDestLongitude", "-181", "181 is outside the longitudes, -180 to 180"},
        {"GPS:GPSLongitude", "1 2 3 4", "\"1 2 3 4\" is no coordinate"},
    };
    for (const Row& row : rows)
        check(row);
}

TEST(TagValueRules, wholeNumbersHoldEveryValueOfTheirTypeAndNoMore) {
    // Each tag is held to the range of its integer type, from 8 to 64 bits, signed and unsigned.
    // The range is judged before the named values: PlayGap -128 fits and draws a warning, -129
    // does not fit and is refused. 9223372036854775808 still gets the range message for a signed
    // tag, but 18446744073709551616 is 2 to the power 64, past the unsigned 64-bit range as well,
    // and is called too large a number. A single sign is accepted, as in "+5" and "-0", while
    // "+-5" is no number; "1.5" is a number, but no whole one.
    const Row rows[] = {
        {"IPTC:IPTCBitsPerSample", "255"},
        {"IPTC:IPTCBitsPerSample", "256", "256 is outside 0 to 255"},
        {"IPTC:IPTCBitsPerSample", "0"},
        {"IPTC:IPTCBitsPerSample", "-1", "-1 is outside 0 to 255"},
        {"ItemList:PlayGap", "-128", std::nullopt,
         "\"-128\" is none of the tag's named values; it is written as it is"},
        {"ItemList:PlayGap", "-129", "-129 is outside -128 to 127"},
        {"ItemList:PlayGap", "128", "128 is outside -128 to 127"},
        {"EXIF:ISO", "65535"},
        {"EXIF:ISO", "65536", "65536 is outside 0 to 65535"},
        {"EXIF:ISO", "+5"},
        {"EXIF:ISO", "-0"},
        {"EXIF:TimeZoneOffset", "-32768"},
        {"EXIF:TimeZoneOffset", "-32769", "-32769 is outside -32768 to 32767"},
        {"EXIF:TimeZoneOffset", "32767"},
        {"EXIF:TimeZoneOffset", "32768", "32768 is outside -32768 to 32767"},
        {"EXIF:TimeZoneOffset", "+-5", "\"+-5\" is no number"},
        {"EXIF:ImageWidth", "4294967295"},
        {"EXIF:ImageWidth", "4294967296", "4294967296 is outside 0 to 4294967295"},
        {"EXIF:OffsetSchema", "-2147483648"},
        {"EXIF:OffsetSchema", "-2147483649", "-2147483649 is outside -2147483648 to 2147483647"},
        {"EXIF:OffsetSchema", "2147483647"},
        {"EXIF:OffsetSchema", "2147483648", "2147483648 is outside -2147483648 to 2147483647"},
        {"Keys:ApplePhotosVariationIdentifier", "9223372036854775807"},
        {"Keys:ApplePhotosVariationIdentifier", "9223372036854775808",
         "9223372036854775808 is outside -9223372036854775808 to 9223372036854775807"},
        {"Keys:ApplePhotosVariationIdentifier", "-9223372036854775808"},
        {"Keys:ApplePhotosVariationIdentifier", "-9223372036854775809",
         "-9223372036854775809 is outside -9223372036854775808 to 9223372036854775807"},
        {"QuickTime:SampleTime", "18446744073709551615"},
        {"QuickTime:SampleTime", "18446744073709551616", "\"18446744073709551616\" is too large a number"},
        {"QuickTime:SampleTime", "-1", "-1 is outside 0 to 18446744073709551615"},
        {"EXIF:ISO", "1.5", "\"1.5\" is no whole number"},
        {"EXIF:ISO", "", "\"\" is no number"},
        // A number outside the tag's named choices is written, with a word.
        {"EXIF:Orientation", "1"},
        {"EXIF:Orientation", "8"},
        {"EXIF:Orientation", "9", std::nullopt,
         "\"9\" is none of the tag's named values; it is written as it is"},
        {"EXIF:Orientation", "0", std::nullopt,
         "\"0\" is none of the tag's named values; it is written as it is"},
    };
    for (const Row& row : rows)
        check(row);
}

TEST(TagValueRules, fractionsAndSpeedsStopAtZeroAndBooleansTakeTheirTwoSpellings) {
    // A negative fraction is worked out before it is judged, so -1/250 is reported as -0.004. Zero
    // is allowed, a zero denominator is no number, and ExposureCompensation takes -2/3 because its
    // tag is not bound to start at 0. The boolean spelling is compared with its capital letter, so
    // "true" is refused.
    const Row rows[] = {
        {"EXIF:XResolution", "0"},
        {"EXIF:XResolution", "-0.001", "-0.001 is below 0"},
        {"EXIF:XResolution", "1/3"},
        {"EXIF:XResolution", "1/0", "\"1/0\" is no number"},
        {"EXIF:ExposureTime", "0"},
        {"EXIF:ExposureTime", "-1/250", "-0.004 is below 0"},
        {"EXIF:ExposureCompensation", "-2/3"},
        {"XMP-exif:FlashFired", "True"},
        {"XMP-exif:FlashFired", "False"},
        {"XMP-exif:FlashFired", "true", "\"true\" is neither \"False\" nor \"True\""},
    };
    for (const Row& row : rows)
        check(row);
}

TEST(TagValueRules, textsHoldUpToTheirFieldsLengthInBytes) {
    // Builds the expected refusal from the size of the text and the limit of the tag, both in
    // bytes; longBy(65, 64) is the message for a keyword one byte too long.
    const auto longBy = [](std::size_t size, std::size_t most) {
        return "the text is " + std::to_string(size) + " bytes long, and the tag holds at most " +
               std::to_string(most);
    };
    // The é rows tell bytes from letters: 32 of them are 64 bytes and fill a keyword, and one more
    // "k" makes 65 bytes although the text has just 33 letters. EXIF:Artist is the contrast, a
    // text that takes 5000 bytes without a fault.
    const Row rows[] = {
        {"IPTC:Keywords", std::string(64, 'k')},
        {"IPTC:Keywords", std::string(65, 'k'), longBy(65, 64)},
        // Bytes, not letters: 32 two-byte letters fill a keyword.
        {"IPTC:Keywords", repeated("é", 32)},
        {"IPTC:Keywords", repeated("é", 32) + "k", longBy(65, 64)},
        {"IPTC:City", std::string(32, 'c')},
        {"IPTC:City", std::string(33, 'c'), longBy(33, 32)},
        {"IPTC:Province-State", std::string(32, 's')},
        {"IPTC:Province-State", std::string(33, 's'), longBy(33, 32)},
        {"IPTC:Category", "abc"},
        {"IPTC:Category", "abcd", longBy(4, 3)},
        {"IPTC:Caption-Abstract", std::string(2000, 'a')},
        {"IPTC:Caption-Abstract", std::string(2001, 'a'), longBy(2001, 2000)},
        {"IPTC:Country-PrimaryLocationCode", "FRA"},
        {"IPTC:Country-PrimaryLocationCode", "FRAN", longBy(4, 3)},
        {"EXIF:Artist", std::string(5000, 'a')},
    };
    for (const Row& row : rows)
        check(row);
}

// Every IPTC text field, at its length and one byte past it: a field whose limit is off by one, or
// missing, fails here by name.
TEST(TagValueRules, everyIPTCTextFieldHoldsExactlyItsLength) {
    struct Field {
        const char* tag;
        // The largest size in bytes the field still takes; one byte more must be refused.
        std::size_t most;
    };
    const Field fields[] = {
        {"IPTC:AudioOutcue", 64},
        {"IPTC:By-line", 32},
        {"IPTC:By-lineTitle", 32},
        {"IPTC:Caption-Abstract", 2000},
        {"IPTC:CatalogSets", 256},
        {"IPTC:Category", 3},
        {"IPTC:City", 32},
        {"IPTC:ClassifyState", 64},
        {"IPTC:Contact", 128},
        {"IPTC:ContentLocationName", 64},
        {"IPTC:CopyrightNotice", 128},
        {"IPTC:Country-PrimaryLocationCode", 3},
        {"IPTC:Country-PrimaryLocationName", 64},
        {"IPTC:Credit", 32},
        {"IPTC:DocumentHistory", 256},
        {"IPTC:DocumentNotes", 1024},
        {"IPTC:EditStatus", 64},
        {"IPTC:ExifCameraInfo", 4096},
        {"IPTC:FixtureIdentifier", 32},
        {"IPTC:Headline", 256},
        {"IPTC:JobID", 64},
        {"IPTC:Keywords", 64},
        {"IPTC:LocalCaption", 256},
        {"IPTC:MasterDocumentID", 256},
        {"IPTC:ObjectName", 64},
        {"IPTC:OriginalTransmissionReference", 32},
        {"IPTC:OriginatingProgram", 32},
        {"IPTC:OwnerID", 128},
        {"IPTC:Prefs", 64},
        {"IPTC:ProgramVersion", 10},
        {"IPTC:Province-State", 32},
        {"IPTC:ReferenceService", 10},
        {"IPTC:ShortDocumentID", 64},
        {"IPTC:SimilarityIndex", 32},
        {"IPTC:Source", 32},
        {"IPTC:SpecialInstructions", 256},
        {"IPTC:Sub-location", 32},
        {"IPTC:SupplementalCategories", 32},
        {"IPTC:UniqueDocumentID", 128},
        {"IPTC:Writer-Editor", 32},
    };
    // The braces build a Row for check. For IPTC:ProgramVersion, 10 bytes must raise no fault, and
    // 11 must be refused with "the text is 11 bytes long, and the tag holds at most 10".
    for (const Field& field : fields) {
        check({field.tag, std::string(field.most, 'x')});
        check({field.tag, std::string(field.most + 1, 'x'),
               "the text is " + std::to_string(field.most + 1) + " bytes long, and the tag holds at most " +
                   std::to_string(field.most)});
    }
}

TEST(TagValueRules, textsAreWholeUTF8AndXMPHoldsNoControlCharacter) {
    const std::string notUTF8 = "the text is not valid UTF-8";
    const std::string control = "the text holds a control character, which XMP cannot store";
    // The byte sequences sit on both sides of the limits UTF-8 sets: no longer encoding than a
    // character needs, no surrogates, nothing past U+10FFFF, no sequence cut short, no
    // continuation byte on its own and no lead byte for five bytes. The control rule is separate
    // and belongs to XMP: 0x7f passes for EXIF:Artist but not for XMP-dc:Title, where tab, line
    // feed and carriage return are still allowed.
    const Row rows[] = {
        {"EXIF:Artist", "\x7f"},
        {"EXIF:Artist", "\xc2\x80"},
        {"EXIF:Artist", "\xc1\xbf", notUTF8},
        {"EXIF:Artist", "\xe0\xa0\x80"},
        {"EXIF:Artist", "\xe0\x9f\xbf", notUTF8},
        {"EXIF:Artist", "\xed\x9f\xbf"},
        {"EXIF:Artist", "\xed\xa0\x80", notUTF8},
        {"EXIF:Artist", "\xee\x80\x80"},
        {"EXIF:Artist", "\xf0\x90\x80\x80"},
        {"EXIF:Artist", "\xf0\x8f\xbf\xbf", notUTF8},
        {"EXIF:Artist", "\xf4\x8f\xbf\xbf"},
        {"EXIF:Artist", "\xf4\x90\x80\x80", notUTF8},
        {"EXIF:Artist", "\xe2\x82", notUTF8},
        {"EXIF:Artist", "\x80", notUTF8},
        {"EXIF:Artist", "\xf8\x88\x80\x80\x80", notUTF8},
        {"EXIF:Artist", std::string("a\0", 2),
         "the text holds a NUL character, at which the tag's text would end"},
        {"XMP-dc:Title", " ~"},
        {"XMP-dc:Title", "\t\n\r"},
        {"XMP-dc:Title", "\x1f", control},
        {"XMP-dc:Title", "\x7f", control},
        {"XMP-dc:Title", "\xc2\x80"},
    };
    // The row with the NUL depends on its explicit length of 2: built from the literal alone, the
    // string would end before the NUL and check would see a plain "a".
    for (const Row& row : rows)
        check(row);
}

} // namespace tag_value_rules_tests
