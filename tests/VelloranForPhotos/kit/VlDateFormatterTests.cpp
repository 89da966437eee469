/*
 * Checks a date formatter against fixed US English texts and against the platform's formatter,
 * using a single instant throughout. A shared helper builds either formatter type with its locale
 * and time zone set explicitly, so the machine's own settings do not decide the result. The later
 * tests cover a fixed format in two zones, parsing back, and creation by class name.
 */
#include <VelloranForPhotos/kit/VlDateFormatter.h>

#include <foundation/Locale.h>
#include <foundation/TimeZone.h>

#include <gtest/gtest.h>

#include <string>

using foundation::Date;
using foundation::DateFormatter;
using Style = foundation::DateFormatter::Style;
using velloran::VlDateFormatter;

namespace {

// 2023-11-14 22:13:20 UTC, a Tuesday; 23:13:20 in Paris.
const Date kDate = Date::fromTimeIntervalSince1970(1700000000);

// The zone name must be one that TimeZone::named knows, because its result is dereferenced without
// a check.
template <class Formatter> foundation::Ref<Formatter> pinned(const char* zone = "Europe/Paris") {
    auto formatter = foundation::make<Formatter>();
    formatter->setLocale(foundation::Locale("en_US"));
    formatter->setTimeZone(*foundation::TimeZone::named(zone));
    return formatter;
}

#define NNBSP "\u202F" // ICU puts a narrow no-break space before AM and PM

} // namespace

TEST(VlDateFormatter, formatsEachStyleForAPinnedZoneAndLocale) {
    struct Row {
        Style date;
        Style time;
        const char* expected;
    };
    const Row rows[] = {
        {Style::none, Style::none, ""},
        {Style::shortStyle, Style::none, "11/14/23"},
        {Style::medium, Style::none, "Nov 14, 2023"},
        {Style::longStyle, Style::none, "November 14, 2023"},
        {Style::full, Style::none, "Tuesday, November 14, 2023"},
        {Style::none, Style::shortStyle, "11:13" NNBSP "PM"},
        {Style::none, Style::medium, "11:13:20" NNBSP "PM"},
        {Style::none, Style::longStyle, "11:13:20" NNBSP "PM GMT+1"},
        {Style::none, Style::full, "11:13:20" NNBSP "PM Central European Standard Time"},
        {Style::medium, Style::medium, "Nov 14, 2023, 11:13:20" NNBSP "PM"},
        {Style::full, Style::shortStyle, "Tuesday, November 14, 2023 at 11:13" NNBSP "PM"},
    };
    // One formatter serves all the rows, so each row has to set both styles; a style left unset
    // would carry over from the row before.
    auto formatter = pinned<VlDateFormatter>();
    for (const auto& row : rows) {
        formatter->setDateStyle(row.date);
        formatter->setTimeStyle(row.time);
        EXPECT_EQ(formatter->string(kDate), row.expected) << int(row.date) << "/" << int(row.time);
    }
}

TEST(VlDateFormatter, givesThePlatformFormattersTextForEveryPairOfStyles) {
    auto ours = pinned<VlDateFormatter>();
    auto platform = pinned<DateFormatter>();
    // The casts below rely on the five styles being numbered 0 to 4, which gives 25 pairs.
    for (int date = 0; date <= 4; ++date) {
        for (int time = 0; time <= 4; ++time) {
            for (const auto& formatter : {foundation::Ref<DateFormatter>(ours), platform}) {
                formatter->setDateStyle(static_cast<Style>(date));
                formatter->setTimeStyle(static_cast<Style>(time));
            }
            EXPECT_EQ(ours->string(kDate), platform->string(kDate)) << date << "/" << time;
        }
    }
}

TEST(VlDateFormatter, fixedFormatWritesTheZoneOffsetOfItsZone) {
    auto paris = pinned<VlDateFormatter>("Europe/Paris");
    auto tokyo = pinned<VlDateFormatter>("Asia/Tokyo");
    // The list holds copies of the two references, which still point at the same formatters, so
    // the format set here reaches paris and tokyo.
    for (auto& formatter : {paris, tokyo})
        formatter->setDateFormat("yyyy:MM:dd HH:mm:ssZZZZZ");
    EXPECT_EQ(paris->string(kDate), "2023:11:14 23:13:20+01:00");
    // Tokyo is nine hours ahead of UTC: 22:13:20 plus 9 hours is 07:13:20 on the next day.
    EXPECT_EQ(tokyo->string(kDate), "2023:11:15 07:13:20+09:00");
    // The instant has no fraction of a second, so the text loses nothing and parsing it gives back
    // an equal date.
    EXPECT_EQ(tokyo->date("2023:11:15 07:13:20+09:00"), kDate);
}

TEST(VlDateFormatter, interfaceFilesCanMakeItByName) {
    // The name has to be registered before the registry is asked to create it.
    VlDateFormatter::registerClass();
    auto made = foundation::ClassRegistry::create("VlDateFormatter");
    ASSERT_NE(foundation::dynamicCast<VlDateFormatter>(made), nullptr);
}
