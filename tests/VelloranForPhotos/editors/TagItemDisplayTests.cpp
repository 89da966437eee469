/*
 * Checks the functions that turn a tag and a value into display text, and the search that matches
 * words against a tag's names. The tag's type decides which date parts, fraction digits and bounds
 * apply, while the user defaults choose the date and time styles. Input that cannot be read mostly
 * gives nullopt, but a boolean falls back to "no". The expected texts rely on English formats and
 * a time zone two hours ahead of UTC.
 */
#include <VelloranForPhotos/editors/TagItemDisplay.h>

#include "DisplayRulesFixture.h"

#include <VelloranForPhotos/kit/UserDefaultsKeys.h>
#include <VelloranForPhotos/kit/VlDateFormatter.h>

#include <quillet/TypedUserDefaults.h>

#include <ledgerine/values/TypedValue.h>

#include <foundation/NumberFormatter.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tag_item_display_tests {

using namespace velloran;
namespace Keys = quillet::UserDefaultsKeys;
using Style = foundation::DateFormatter::Style;

namespace {

using TagItemDisplayTest = DisplayRulesTest;

// 2023-05-01 12:30:00 UTC.
const auto kDate = foundation::Date::fromTimeIntervalSince1970(1682944200);

} // namespace

TEST_F(TagItemDisplayTest, theDateFormatterKeepsOnlyThePartsTheTypeHas) {
    // Both styles are set, so a part missing from a row's text is missing because of the tag's
    // type and not because of the settings.
    auto defaults = quillet::standardUserDefaults();
    defaults[Keys::generalUserChoiceDateStyle()] = DateStyleGeneralUserChoice::long_;
    defaults[Keys::generalUserChoiceTimeStyle()] = TimeStyleGeneralUserChoice::short_;
    struct Row {
        const char* tagName;
        Style date;
        Style time;
        const char* text;
    };
    // 12:30 UTC reads as 2:30 PM in the tests' zone. The character before PM is a narrow no-break
    // space, and a plain space would not match. ISO has neither a date nor a time, which leaves an
    // empty text.
    const Row rows[] = {
        {"EXIF:ModifyDate", Style::longStyle, Style::shortStyle, "May 1, 2023 at 2:30\u202fPM"},
        {"IPTC:DateCreated", Style::longStyle, Style::none, "May 1, 2023"},
        {"IPTC:TimeCreated", Style::none, Style::shortStyle, "2:30\u202fPM"},
        {"GPS:GPSTimeStamp", Style::none, Style::shortStyle, "2:30\u202fPM"},
        {"EXIF:ISO", Style::none, Style::none, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tagName);
        const auto& item = catalogueItem(row.tagName);
        auto formatter = dateFormatter(item);
        EXPECT_EQ(formatter->dateStyle(), row.date);
        EXPECT_EQ(formatter->timeStyle(), row.time);
        EXPECT_EQ(dateString(item, kDate), row.text);
    }
    // A missing date gives nullopt, whereas a type without date parts gave an empty string above.
    EXPECT_EQ(dateString(catalogueItem("EXIF:ModifyDate"), std::nullopt), std::nullopt);
}

TEST_F(TagItemDisplayTest, aDateStyleOfNoneShowsADateAndTimeTagAsTheTimeAlone) {
    const auto& item = catalogueItem("EXIF:ModifyDate");
    EXPECT_EQ(dateString(item, kDate), "May 1, 2023, 2:30:00\u202fPM");
    // Read at each call: the next row shows the new setting.
    quillet::standardUserDefaults()[Keys::generalUserChoiceDateStyle()] = DateStyleGeneralUserChoice::none;
    // The separator goes together with the date, and the time keeps its seconds.
    EXPECT_EQ(dateString(item, kDate), "2:30:00\u202fPM");
}

TEST_F(TagItemDisplayTest, aDateFromATagShowsItsWallClockWhenTheTagKeepsNoZone) {
    const auto& item = catalogueItem("XMP-xmp:CreateDate");
    // Both dates are the same instant, 12:30 UTC, and differ in the offset alone. With 7200
    // seconds the clock reads 2:30 PM. Without an offset it must stay at 12:30 PM, where
    // formatting in the tests' zone would move it by two hours.
    ledgerine::ZonedDate zoneless{foundation::Date::fromTimeIntervalSince1970(1682944200), std::nullopt};
    ledgerine::ZonedDate zoned{foundation::Date::fromTimeIntervalSince1970(1682944200), 7200};
    EXPECT_EQ(dateString(item, zoneless), "May 1, 2023, 12:30:00\u202fPM");
    EXPECT_EQ(dateString(item, zoned), "May 1, 2023, 2:30:00\u202fPM");
}

TEST_F(TagItemDisplayTest, numbersGetFractionDigitsOnlyWhenTheTypeAllowsFloats) {
    auto whole = numberFormatter(catalogueItem("EXIF:ISO"));
    EXPECT_EQ(whole->minimumFractionDigits(), 0);
    EXPECT_EQ(whole->maximumFractionDigits(), 0);
    EXPECT_EQ(whole->numberStyle(), foundation::NumberFormatter::Style::decimal);
    // With no fraction digits the number is rounded, not cut: 3.7 gives 4.
    EXPECT_EQ(whole->string(3.7), "4");

    // The type's bounds: a field refuses what the tag cannot hold, while every stored value still shows.
    EXPECT_EQ(whole->minimum(), 0);
    EXPECT_EQ(whole->maximum(), 65535);
    // The bounds apply when text is parsed into a number, not when a number is written as text.
    EXPECT_EQ(whole->number("70000"), std::nullopt);
    EXPECT_EQ(whole->string(70000.0), "70,000");

    auto real = numberFormatter(catalogueItem("XMP-xmp:Rating"));
    EXPECT_EQ(real->minimum(), std::nullopt);
    EXPECT_EQ(real->maximum(), std::nullopt);
    EXPECT_EQ(real->minimumFractionDigits(), 2);
    EXPECT_EQ(real->maximumFractionDigits(), 8);
    // Two digits are the least shown and eight the most, so 1 is padded and the nine decimals
    // below are rounded to eight.
    EXPECT_EQ(real->string(1.0), "1.00");
    EXPECT_EQ(real->string(0.123456789), "0.12345679");

    struct Row {
        const char* tagName;
        const char* value;
        std::optional<std::string> text;
    };
    // Values arrive as the tag's text. "ISO 100" is refused as a whole, with no attempt to pick
    // out the 100, and an empty text gives nullopt, not zero.
    const Row rows[] = {
        {"EXIF:ISO", "1600", "1,600"},         {"EXIF:ISO", "", std::nullopt},
        {"EXIF:ISO", "ISO 100", std::nullopt}, {"XMP-xmp:Rating", "3.5", "3.50"},
        {"EXIF:FNumber", "2.8", "2.80"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(numberString(catalogueItem(row.tagName), row.value), row.text)
            << row.tagName << " " << row.value;
}

TEST_F(TagItemDisplayTest, valuesReadAsBooleansCountriesFractionsAndKeywords) {
    const auto& flash = catalogueItem("XMP-exif:FlashFired");
    EXPECT_EQ(booleanTitle(flash, "True"), "yes");
    // Empty and unknown texts count as "no", so this title gives no hint that a value could not be
    // read.
    for (const char* value : {"False", "", "maybe"})
        EXPECT_EQ(booleanTitle(flash, value), "no") << value;

    const auto& country = catalogueItem("IPTC:Country-PrimaryLocationCode");
    EXPECT_EQ(countryString(country, "FRA"), "France (FRA)");
    // A text that is no known country code gives nullopt and is not passed through as it stands.
    EXPECT_EQ(countryString(country, "Atlantis"), std::nullopt);

    const auto& speed = catalogueItem("EXIF:ExposureTime");
    // Decimals become whole-number fractions: 0.004 is 1 / 250, and 2 keeps its denominator as 2 /
    // 1.
    const std::pair<const char*, const char*> fractions[] = {
        {"0.004", "1 / 250"}, {"0.5", "1 / 2"}, {"2", "2 / 1"}};
    for (const auto& [value, text] : fractions)
        EXPECT_EQ(fractionString(speed, value), text) << value;
    EXPECT_EQ(fractionString(speed, "slow"), std::nullopt);

    EXPECT_EQ(keywords(catalogueItem("IPTC:Keywords"), "lake, dawn"),
              (std::vector<std::string>{"lake", "dawn"}));
    // A tag that holds one string holds no list.
    EXPECT_EQ(keywords(catalogueItem("EXIF:ImageDescription"), "lake, dawn"), std::nullopt);
}

TEST_F(TagItemDisplayTest, onlyTheSixMovieTagsHaveTheNote) {
    using tagwright::TagItem;
    const std::string note = "Stored in the movie's iTunMOVI property list.";
    for (const auto* item :
         {&TagItem::itemPLISTCast(), &TagItem::itemPLISTCodirectors(), &TagItem::itemPLISTDirectors(),
          &TagItem::itemPLISTProducers(), &TagItem::itemPLISTScreenwriters(), &TagItem::itemPLISTStudio()})
        EXPECT_EQ(notes(*item), note) << item->tagName().rawValue();
    // Completes the check in the other direction: six tags have the note, and a table of six
    // leaves no room for a seventh.
    EXPECT_EQ(notesTable().size(), 6u);
    // A director tag from another group has no note, so the group matters and not just the
    // subject.
    EXPECT_EQ(notes(TagItem::itemQuickTimeDirector()), std::nullopt);
    EXPECT_EQ(notes(TagItem::itemEXIFImageDescription()), std::nullopt);
}

// The words must occur in the given order within one of the two names, whatever their case.
// "exif", "original" fits the raw name. "original", "date" fits neither, because date comes first
// in both. "date", "exif" fails too: the display name lacks exif and the raw name has it first, so
// a match cannot be split between the names. An empty list, or empty words, match.
TEST(TagItemDisplay, searchTriesTheDisplayNameThenTheRawTagName) {
    const auto& item =
        tagwright::TagItem::itemEXIFDateTimeOriginal(); // "Date/Time Original", "EXIF:DateTimeOriginal"
    using Words = std::vector<std::string>;
    struct Row {
        Words words;
        bool found;
    };
    const Row rows[] = {
        {{}, true},
        {{"", ""}, true},
        {{"date", "original"}, true},
        {{"ORIGINAL"}, true},
        {{"exif"}, true},
        {{"exif", "original"}, true},
        {{"original", "date"}, false},
        {{"date", "exif"}, false},
        {{"iptc"}, false},
    };
    for (const auto& row : rows) {
        // The quotes keep empty words visible in the failure message.
        std::string trace;
        for (const auto& word : row.words)
            trace += "\"" + word + "\" ";
        EXPECT_EQ(search(item, row.words), row.found) << trace;
    }
}

} // namespace tag_item_display_tests
