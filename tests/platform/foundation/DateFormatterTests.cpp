/*
 * Checks date formatting and parsing against one fixed instant, together with the time zone and
 * locale types the formatter depends on. Most tests build a formatter through one helper that pins
 * locale and zone, then compare its text exactly and often parse that text back to the same date.
 * The exact texts come from ICU's locale data, so they include its special spaces and punctuation.
 * The locale test changes process-wide state and clears it again at the end.
 */
#include <foundation/DateFormatter.h>

#include <gtest/gtest.h>

#include <chrono>

using foundation::Date;
using foundation::DateFormatter;
using foundation::Locale;
using foundation::TimeZone;
using Style = DateFormatter::Style;

namespace {

// 2006-01-02 15:04:05 UTC, a Monday.
const Date kDate = Date::fromTimeIntervalSince1970(1136214245);

// Pins the locale and the zone so that results do not depend on the machine's own settings. A test
// that needs another locale or a pattern sets it on the returned formatter afterwards.
foundation::Ref<DateFormatter> makeFormatter(Style date, Style time, const TimeZone& zone = TimeZone::utc()) {
    auto formatter = foundation::make<DateFormatter>();
    formatter->setLocale(Locale("en_US"));
    formatter->setTimeZone(zone);
    formatter->setDateStyle(date);
    formatter->setTimeStyle(time);
    return formatter;
}

} // namespace

TEST(DateFormatter, EachStyleInEnglishAndUTC) {
    // ICU puts a narrow no-break space (U+202F) before AM/PM.
    const std::string nnbsp = "\u202F";
    struct Case {
        Style date;
        Style time;
        std::string text;
    };
    const Case cases[] = {
        {Style::none, Style::none, ""},
        {Style::shortStyle, Style::none, "1/2/06"},
        {Style::medium, Style::none, "Jan 2, 2006"},
        {Style::longStyle, Style::none, "January 2, 2006"},
        {Style::full, Style::none, "Monday, January 2, 2006"},
        {Style::none, Style::shortStyle, "3:04" + nnbsp + "PM"},
        {Style::none, Style::medium, "3:04:05" + nnbsp + "PM"},
        {Style::none, Style::longStyle, "3:04:05" + nnbsp + "PM UTC"},
        {Style::none, Style::full, "3:04:05" + nnbsp + "PM Coordinated Universal Time"},
        {Style::medium, Style::medium, "Jan 2, 2006, 3:04:05" + nnbsp + "PM"},
        {Style::shortStyle, Style::shortStyle, "1/2/06, 3:04" + nnbsp + "PM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(makeFormatter(c.date, c.time)->string(kDate), c.text)
            << static_cast<int>(c.date) << "/" << static_cast<int>(c.time);
}

TEST(DateFormatter, ZoneChangesTheTextAndStylesParseBack) {
    auto paris = makeFormatter(Style::medium, Style::medium, *TimeZone::named("Europe/Paris"));
    // Paris is one hour ahead of UTC in January, so 15:04:05 becomes 16:04:05.
    EXPECT_EQ(paris->string(kDate), "Jan 2, 2006, 4:04:05\u202FPM");
    // The text names no zone, so the way back to the same instant relies on the formatter reading
    // it in its own zone.
    EXPECT_EQ(paris->date(paris->string(kDate)), kDate);
}

TEST(DateFormatter, FixedPatternFormatsAndParsesStrictly) {
    auto formatter = makeFormatter(Style::full, Style::full, TimeZone::forSecondsFromGMT(2 * 3600));
    formatter->setLocale(Locale::posix());
    // The pattern takes over from the two full styles given above.
    formatter->setDateFormat("yyyy:MM:dd HH:mm:ssZZZZZ");
    EXPECT_EQ(formatter->string(kDate), "2006:01:02 17:04:05+02:00");
    // An offset written in the text wins over the formatter's own +02:00: 15:04:05Z and
    // 17:04:05+02:00 are the same instant.
    EXPECT_EQ(formatter->date("2006:01:02 15:04:05Z"), kDate);
    EXPECT_EQ(formatter->date("2006:01:02 17:04:05+02:00"), kDate);
    // The whole text has to match: a missing time, month 13 or anything after the offset gives no
    // date instead of a partial or rolled-over one.
    for (const char* bad :
         {"", "2006:01:02", "2006:13:02 15:04:05Z", "2006:01:02 15:04:05Z trailing", "garbage"})
        EXPECT_EQ(formatter->date(bad), std::nullopt) << bad;
}

// Dates before the 1582 reform are shown and read in the Gregorian calendar, as the tags hold them: no
// Julian shift of ten days (1500) or five (1000), and no jump at the reform itself.
TEST(DateFormatter, DatesBeforeTheReformStayGregorian) {
    struct Case {
        int year;
        unsigned month;
        unsigned day;
        const char* pattern;
        const char* medium;
    };
    // 10 October 1582 is among the days skipped when the Julian calendar gave way to the Gregorian
    // on the 15th, so a calendar with that switch in it could not show it or read it back.
    const Case cases[] = {
        {1500, 6, 15, "1500-06-15", "Jun 15, 1500"},  {1000, 1, 1, "1000-01-01", "Jan 1, 1000"},
        {1582, 10, 10, "1582-10-10", "Oct 10, 1582"}, {1582, 10, 15, "1582-10-15", "Oct 15, 1582"},
        {1, 1, 1, "0001-01-01", "Jan 1, 1"},          {2006, 1, 2, "2006-01-02", "Jan 2, 2006"},
    };
    auto pattern = makeFormatter(Style::none, Style::none);
    pattern->setLocale(Locale::posix());
    pattern->setDateFormat("yyyy-MM-dd");
    auto medium = makeFormatter(Style::medium, Style::none);
    for (const Case& c : cases) {
        using namespace std::chrono;
        // The chrono calendar is Gregorian for all years, which gives an expected value that does
        // not come from ICU. Days before 1970 are negative: 1582-10-15 is day -141427, or
        // -12219292800 seconds.
        const auto days = sys_days(year_month_day{year(c.year), month(c.month), day(c.day)});
        const Date date = Date::fromTimeIntervalSince1970(86400.0 * days.time_since_epoch().count());
        EXPECT_EQ(pattern->string(date), c.pattern);
        EXPECT_EQ(medium->string(date), c.medium);
        EXPECT_EQ(pattern->date(c.pattern), date) << c.pattern;
        EXPECT_EQ(medium->date(c.medium), date) << c.medium;
    }
}

TEST(DateFormatter, FormattersOfOneFormStayIndependent) {
    // Formatters of one form start from one finished ICU formatter; what each is given stays its own.
    auto utc = makeFormatter(Style::medium, Style::medium);
    auto paris = makeFormatter(Style::medium, Style::medium, *TimeZone::named("Europe/Paris"));
    auto german = makeFormatter(Style::medium, Style::medium);
    // The locale changes after the styles are set, so the text has to be worked out anew, and the
    // change must not reach the other formatters of the same form.
    german->setLocale(Locale("de_DE"));
    EXPECT_EQ(utc->string(kDate), "Jan 2, 2006, 3:04:05\u202FPM");
    EXPECT_EQ(paris->string(kDate), "Jan 2, 2006, 4:04:05\u202FPM");
    EXPECT_EQ(german->string(kDate), "02.01.2006, 15:04:05");
    // A formatter made after the Paris and German ones still starts from the plain form, so their
    // settings did not leak into what is shared.
    EXPECT_EQ(makeFormatter(Style::medium, Style::medium)->string(kDate), utc->string(kDate));

    auto lenient = makeFormatter(Style::medium, Style::none);
    lenient->setLenient(true);
    // 32 January would become 1 February. The strict formatter is made after the lenient one, so
    // it would show a leniency that had spread.
    EXPECT_TRUE(lenient->date("Jan 32, 2006")) << "a lenient formatter rolls the day over";
    EXPECT_FALSE(makeFormatter(Style::medium, Style::none)->date("Jan 32, 2006"))
        << "a strict one of the same form does not";
}

TEST(TimeZone, NamedAndFixedOffsets) {
    EXPECT_EQ(TimeZone::named("Not/AZone"), std::nullopt);
    auto paris = TimeZone::named("Europe/Paris");
    ASSERT_TRUE(paris);
    EXPECT_EQ(paris->secondsFromGMT(kDate), 3600);
    EXPECT_EQ(paris->secondsFromGMT(Date::fromTimeIntervalSince1970(1151800000)), 7200); // July: summer time
    EXPECT_TRUE(paris->isDaylightSavingTime(Date::fromTimeIntervalSince1970(1151800000)));
    // A negative offset with a half hour, -19800 seconds, has to come back unchanged.
    EXPECT_EQ(TimeZone::forSecondsFromGMT(-5 * 3600 - 1800).secondsFromGMT(kDate), -5 * 3600 - 1800);
    EXPECT_EQ(TimeZone::forSecondsFromGMT(0), TimeZone::gmt());
}

TEST(Locale, CurrentFollowsThePinThenTheEnvironment) {
    Locale::setCurrent(Locale("fr_FR"));
    EXPECT_EQ(Locale::current().identifier, "fr_FR");
    // The pin comes before the environment, so it must be cleared for VL_LOCALE to count. The
    // variable is then read afresh: the second value below takes effect without another reset, and
    // the encoding after the dot is dropped.
    Locale::setCurrent(std::nullopt);
    ::setenv("VL_LOCALE", "de_DE.UTF-8", 1);
    EXPECT_EQ(Locale::current().identifier, "de_DE");
    ::setenv("VL_LOCALE", "C", 1);
    EXPECT_EQ(Locale::current(), Locale::posix());
    ::unsetenv("VL_LOCALE");
    EXPECT_EQ(Locale("en_US").languageCode(), "en");
}
