/*
 * Applies one edit (set, change in part, shift, remove or restore) to the value of a date, time or
 * date-time tag and answers with a new text, a refusal with its reason, or no change. A set builds
 * the value from the edit alone. An update or a shift first reads the stored text piece by piece,
 * does its arithmetic on the wall-clock numbers and puts them back into the same layout; only a
 * text that cannot be read that way goes through the tag's converter and comes out in the
 * converter's format. The arithmetic runs on 64-bit seconds without regard to zones, and results
 * outside the years 1 to 4000 are refused.
 */
#include <ledgerine/editions/DateEditing.h>

#include <ledgerine/values/DateTimeValueConverter.h>
#include <ledgerine/values/TagwrightExtensions.h>

#include <tagwright/TagItem.h>

#include <chrono>
#include <cmath>
#include <cstdint>

namespace ledgerine {

namespace {

using Kind = DateEdition::Kind;

// Which components a tag holds.
enum class Shape { date, time, dateTime };

// Both bounds lie well inside what std::chrono::year can hold, so a year that passed them can be
// narrowed to int for the calendar.
constexpr std::int64_t minimumYear = 1;
constexpr std::int64_t maximumYear = 4000;
// The day a time without a date stands on, as the converter reads it.
constexpr std::int64_t timeOnlyYear = 2001;

// A wall-clock date with the zone offset its value carried (none for a tag without zone).
struct WallClock {
    // The defaults form a real date, 2001-01-01 00:00:00, so a clock filled only with a time, or
    // only with a year, still passes isRealDate and can be converted to seconds.
    std::int64_t year{timeOnlyYear};
    std::int64_t month{1};
    std::int64_t day{1};
    std::int64_t hour{0};
    std::int64_t minute{0};
    std::int64_t second{0};
    // Seconds to add to UTC to get the wall-clock time: 7200 for "+02:00".
    std::optional<int> zone;
};

// The month must already be 1 to 12, since the calendar gives no dependable last day for another
// one. February gives 29 for 2024 and 28 for 2023.
std::int64_t daysInMonth(std::int64_t year, std::int64_t month) {
    using namespace std::chrono;
    const year_month_day_last last{std::chrono::year(static_cast<int>(year)) /
                                   std::chrono::month(static_cast<unsigned>(month)) / std::chrono::last};
    return static_cast<unsigned>(last.day());
}

// The order of the tests matters: year and month are known to be in range before daysInMonth
// narrows them. A leap second, 60, does not pass here; editedDateText deals with it before calling
// on.
bool isRealDate(const WallClock& clock) {
    return clock.year >= minimumYear && clock.year <= maximumYear && clock.month >= 1 && clock.month <= 12 &&
           clock.day >= 1 && clock.day <= daysInMonth(clock.year, clock.month) && clock.hour >= 0 &&
           clock.hour <= 23 && clock.minute >= 0 && clock.minute <= 59 && clock.second >= 0 &&
           clock.second <= 59;
}

// Counted from 1970-01-01, negative before it: 2001-01-01 gives 11323. The date must be a real
// one.
std::int64_t daysSinceEpoch(const WallClock& clock) {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(static_cast<int>(clock.year)),
                              std::chrono::month(static_cast<unsigned>(clock.month)),
                              std::chrono::day(static_cast<unsigned>(clock.day))};
    return sys_days(date).time_since_epoch().count();
}

// Counts the wall-clock reading as if it were UTC and ignores the clock's zone; zonedDate takes
// the offset off afterwards.
std::int64_t secondsSinceEpoch(const WallClock& clock) {
    return daysSinceEpoch(clock) * 86400 + clock.hour * 3600 + clock.minute * 60 + clock.second;
}

// The inverse of secondsSinceEpoch; the zone is only carried along, not applied. The seconds must
// lie within the calendar's years, which shiftDate checks before it calls.
WallClock wallClockFromSeconds(std::int64_t seconds, std::optional<int> zone) {
    using namespace std::chrono;
    // Rounds down, not towards zero, so that the second of the day is never negative: -1 gives day
    // -1 and second 86399, which is 1969-12-31 23:59:59.
    const std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const std::int64_t secondOfDay = seconds - days * 86400;
    const year_month_day date{sys_days(std::chrono::days(days))};
    WallClock clock;
    clock.year = static_cast<int>(date.year());
    clock.month = static_cast<unsigned>(date.month());
    clock.day = static_cast<unsigned>(date.day());
    clock.hour = secondOfDay / 3600;
    clock.minute = secondOfDay / 60 % 60;
    clock.second = secondOfDay % 60;
    clock.zone = zone;
    return clock;
}

// Rounds a fraction of a second down, before 1970 as well, then adds the offset: 12:00 UTC with
// 7200 reads 14:00. The fraction is lost here, which is one reason why editedDateText is tried
// first.
WallClock wallClock(const ZonedDate& date) {
    const double local = std::floor(date.date.timeIntervalSince1970()) + date.zoneOffsetSeconds.value_or(0);
    return wallClockFromSeconds(static_cast<std::int64_t>(local), date.zoneOffsetSeconds);
}

// Undoes wallClock: 14:00 with 7200 becomes the instant 12:00 UTC. A clock without a zone is taken
// as UTC, as wallClock reads it, so its numbers survive the way there and back.
ZonedDate zonedDate(const WallClock& clock) {
    const double instant = static_cast<double>(secondsSinceEpoch(clock) - clock.zone.value_or(0));
    return {foundation::Date::fromTimeIntervalSince1970(instant), clock.zone};
}

// Decided by a letter Z anywhere in the converter's format.
bool carriesZone(const DateTimeValueConverter& converter) {
    return converter.format().find('Z') != std::string::npos;
}

bool hasDateComponents(const DateValues& values) {
    return values.day || values.month || values.year;
}

bool hasTimeComponents(const DateValues& values) {
    return values.hour || values.minute || values.second;
}

// For messages only: the parts are not padded, so a bad date reads "2023-2-30 0:0:0".
std::string componentsText(const WallClock& clock) {
    return std::to_string(clock.year) + "-" + std::to_string(clock.month) + "-" + std::to_string(clock.day) +
           " " + std::to_string(clock.hour) + ":" + std::to_string(clock.minute) + ":" +
           std::to_string(clock.second);
}

// Builds the value from the edit alone, so what the tag held before plays no part. A date needs
// year, month and day, a time needs its hour; missing smaller time parts become 0. Values that do
// not belong to the tag's shape are ignored.
DateEditingResult selectDate(const DateValues& values, Shape shape, const DateTimeValueConverter& converter,
                             const foundation::TimeZone& zone) {
    WallClock clock;
    if (shape == Shape::time) {
        if (!values.hour) return DateEditingResult::refused("no time to set");
        clock.hour = *values.hour;
        clock.minute = values.minute.value_or(0);
        clock.second = values.second.value_or(0);
    } else {
        if (!values.year || !values.month || !values.day) return DateEditingResult::refused("no date to set");
        clock.year = *values.year;
        clock.month = *values.month;
        clock.day = *values.day;
        if (shape == Shape::dateTime) {
            clock.hour = values.hour.value_or(0);
            clock.minute = values.minute.value_or(0);
            clock.second = values.second.value_or(0);
        }
    }
    if (!isRealDate(clock)) return DateEditingResult::refused(componentsText(clock) + " is no real date");
    if (carriesZone(converter)) {
        // The offset the zone has at that wall-clock time; two rounds settle it next to a change of offset.
        const auto local = static_cast<double>(secondsSinceEpoch(clock));
        // Example for a zone going from +1 to +2 hours at 01:00 UTC, with a wall clock of 01:30
        // that day: read as UTC, 01:30 falls after the change and gives +2, so the guess moves to
        // 23:30 UTC the day before. That gives +1, hence the instant 00:30 UTC, whose offset is +1
        // and is the one kept.
        foundation::Date guess = foundation::Date::fromTimeIntervalSince1970(local);
        guess = foundation::Date::fromTimeIntervalSince1970(local - zone.secondsFromGMT(guess));
        // A time alone stands on a day in 2001 that means nothing to the user, so it takes the
        // offset the zone has now.
        clock.zone = zone.secondsFromGMT(shape == Shape::time ? foundation::Date::now()
                                                              : foundation::Date::fromTimeIntervalSince1970(
                                                                    local - zone.secondsFromGMT(guess)));
    }
    return DateEditingResult::newValue(converter.stringFromDate(zonedDate(clock)));
}

// Replaces the parts the edit gives and keeps the others; the clock is a copy, so the caller's
// stays as it was. The result is not bent to fit: month 2 set on 2023-01-31 makes 2023-02-31 and
// is refused, where a shift by one month would settle on the 28th.
DateEditingResult updateDate(const DateValues& values, Shape shape, WallClock clock,
                             const DateTimeValueConverter& converter) {
    if (shape != Shape::time) {
        if (values.year) clock.year = *values.year;
        if (values.month) clock.month = *values.month;
        if (values.day) clock.day = *values.day;
    }
    if (shape != Shape::date) {
        if (values.hour) clock.hour = *values.hour;
        if (values.minute) clock.minute = *values.minute;
        if (values.second) clock.second = *values.second;
    }
    if (!isRealDate(clock)) return DateEditingResult::refused(componentsText(clock) + " is no real date");
    return DateEditingResult::newValue(converter.stringFromDate(zonedDate(clock)));
}

// Moves years and months first, on the calendar, then days and time as plain seconds. The order
// shows in the result: 2023-01-30 plus one month and one day goes to 02-28 and then 03-01, while
// days first would end on 02-28. The zone offset stays as it was, even if the shift crosses a
// change of offset.
DateEditingResult shiftDate(const DateValues& values, Shape shape, WallClock clock,
                            const DateTimeValueConverter& converter) {
    // The amounts come from outside (preset files): every sum is done in 64 bits and checked after.
    if (shape != Shape::time) {
        // Months counted from year 0 with January as 0, so that a carry is one division: 2023-11
        // plus 3 months is 24276 + 10 + 3 = 24289, which is year 2024, rest 1, so February.
        const std::int64_t months = (clock.year * 12 + clock.month - 1) +
                                    std::int64_t(values.year.value_or(0)) * 12 + values.month.value_or(0);
        // Rounds down for negative totals too, which keeps the month within 1 to 12: a total of -1
        // gives year -1 and month 12, and the year is then refused.
        const std::int64_t year = months >= 0 ? months / 12 : -((-months + 11) / 12);
        clock.year = year;
        clock.month = months - year * 12 + 1;
        // Must come before daysInMonth, which narrows the year to int.
        if (clock.year < minimumYear || clock.year > maximumYear)
            return DateEditingResult::refused("the shift leaves the years 1 to 4000");
        // A day the new month does not have becomes its last: 2023-01-31 plus one month is
        // 2023-02-28.
        clock.day = std::min(clock.day, daysInMonth(clock.year, clock.month));
    }
    // A day counts as 86400 seconds. Days are left out for a time tag, and hours, minutes and
    // seconds for a date tag; in a date-time, hours may carry into the date.
    std::int64_t seconds = 0;
    if (shape != Shape::time) seconds += std::int64_t(values.day.value_or(0)) * 86400;
    if (shape != Shape::date)
        seconds += std::int64_t(values.hour.value_or(0)) * 3600 +
                   std::int64_t(values.minute.value_or(0)) * 60 + values.second.value_or(0);
    std::int64_t shifted = secondsSinceEpoch(clock) + seconds;
    if (shape == Shape::time) {
        const std::int64_t day = daysSinceEpoch(clock) * 86400;
        // A time alone wraps around within its day. The remainder may be negative, hence the added
        // day and the second remainder: 00:30 minus one hour is -1800, which becomes 84600, or
        // 23:30.
        shifted = day + ((shifted - day) % 86400 + 86400) % 86400;
    }
    // Checked on the seconds, before the calendar would wrap a year too large for it.
    static const std::int64_t earliest = secondsSinceEpoch(WallClock{minimumYear, 1, 1, 0, 0, 0, {}});
    static const std::int64_t latest = secondsSinceEpoch(WallClock{maximumYear, 12, 31, 23, 59, 59, {}});
    if (shifted < earliest || shifted > latest)
        return DateEditingResult::refused("the shift leaves the years 1 to 4000");
    return DateEditingResult::newValue(
        converter.stringFromDate(zonedDate(wallClockFromSeconds(shifted, clock.zone))));
}

// A stored date value as written, so that an edit changes only what it edits: the parts the value holds
// (a year alone, a year and month, a date, a time to the minute or the second), its fraction of a second,
// its own zone text and its separators all come back as they were.
struct DateText {
    // Ordered from coarse to fine; the >= comparisons below rely on that order.
    enum class Precision { year, month, day, minute, second };

    bool hasDate{true};
    // Turned off for a date-time tag whose value stops at the date, so that text() adds no time.
    bool hasTime{true};
    Precision precision{Precision::second};
    WallClock clock;
    std::string fraction; // ".5", or empty
    std::string zone;     // "+02:00", "Z", or empty
    char dateSeparator{':'};
    char timeSeparator{' '};

    // Reads the text from left to right with one cursor and gives nothing unless the whole of it
    // fits. "2023:05:01 10:20:30.5+02:00" gives precision second, fraction ".5" and a zone of 7200
    // seconds. Only the form is checked here: month 13 passes, and the caller must test the
    // ranges.
    static std::optional<DateText> parse(std::string_view text, Shape shape) {
        DateText parsed;
        std::size_t at = 0;
        // Reads exactly `count` digits; on failure the cursor stays where it was.
        const auto digits = [&](std::size_t count) -> std::optional<std::int64_t> {
            if (at + count > text.size()) return std::nullopt;
            std::int64_t value = 0;
            for (std::size_t i = 0; i < count; ++i) {
                const char c = text[at + i];
                if (c < '0' || c > '9') return std::nullopt;
                value = value * 10 + (c - '0');
            }
            at += count;
            return value;
        };
        // Steps over one character if it is in the set and returns it; '\0' means that nothing was
        // taken, so the result serves as a condition.
        const auto take = [&](std::string_view set) -> char {
            if (at < text.size() && set.find(text[at]) != std::string_view::npos) return text[at++];
            return '\0';
        };
        parsed.hasDate = shape != Shape::time;
        parsed.hasTime = shape != Shape::date;
        if (parsed.hasDate) {
            const auto year = digits(4);
            if (!year) return std::nullopt;
            parsed.clock.year = *year;
            parsed.precision = Precision::year;
            if (const char separator = take(":-")) {
                parsed.dateSeparator = separator;
                const auto month = digits(2);
                if (!month) return std::nullopt;
                parsed.clock.month = *month;
                parsed.precision = Precision::month;
                if (take(":-")) {
                    const auto day = digits(2);
                    if (!day) return std::nullopt;
                    parsed.clock.day = *day;
                    parsed.precision = Precision::day;
                }
            }
            // A year, or a year and month, must be the end of the text, since a time can only
            // follow a full date: "2023:05" is accepted, "2023:05 10:20" is not.
            if (parsed.precision != Precision::day || at == text.size()) {
                parsed.hasTime = false;
                return at == text.size() ? std::optional(parsed) : std::nullopt;
            }
            if (!parsed.hasTime) return at == text.size() ? std::optional(parsed) : std::nullopt;
            parsed.timeSeparator = take(" T");
            if (!parsed.timeSeparator) return std::nullopt;
        }
        // A time needs at least hour and minute; an hour alone is not accepted.
        const auto hour = digits(2);
        if (!hour || !take(":")) return std::nullopt;
        const auto minute = digits(2);
        if (!minute) return std::nullopt;
        parsed.clock.hour = *hour;
        parsed.clock.minute = *minute;
        parsed.precision = Precision::minute;
        if (take(":")) {
            const auto second = digits(2);
            if (!second) return std::nullopt;
            parsed.clock.second = *second;
            parsed.precision = Precision::second;
            if (at < text.size() && text[at] == '.') {
                // Starts at the point itself, so the stored fraction includes it; a point without
                // digits after it fails the parse.
                const std::size_t start = at++;
                while (at < text.size() && text[at] >= '0' && text[at] <= '9')
                    ++at;
                if (at == start + 1) return std::nullopt;
                parsed.fraction = std::string(text.substr(start, at - start));
            }
        }
        if (at < text.size()) {
            // Whatever is left must be a zone. Its text is kept as written for text(), while the
            // offset goes into the clock.
            parsed.zone = std::string(text.substr(at));
            int sign = 0;
            if (parsed.zone == "Z") {
                parsed.clock.zone = 0;
            } else if (take("+-") && (sign = text[at - 1] == '-' ? -1 : 1)) {
                // The colon is optional: "+0200" and "+02:00" both give 7200, and "-05:30" gives
                // -19800.
                const auto zoneHours = digits(2);
                take(":");
                const auto zoneMinutes = digits(2);
                if (!zoneHours || !zoneMinutes || at != text.size()) return std::nullopt;
                parsed.clock.zone = sign * static_cast<int>(*zoneHours * 3600 + *zoneMinutes * 60);
            } else {
                return std::nullopt;
            }
        }
        return parsed;
    }

    // Writes only the parts the precision covers, so a value read as "2023" comes back as a year
    // even though its clock holds a month and day. Fraction and zone are copied unchanged.
    std::string text() const {
        // Writes the last two digits, so it suits values from 0 to 99.
        const auto two = [](std::int64_t value) {
            return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
                   static_cast<char>('0' + value % 10);
        };
        std::string out;
        if (hasDate) {
            out = std::to_string(clock.year);
            // Pads the year to the four digits parse asks for: 987 becomes "0987".
            out.insert(0, out.size() < 4 ? 4 - out.size() : 0, '0');
            if (precision >= Precision::month) out += dateSeparator + two(clock.month);
            if (precision >= Precision::day) out += dateSeparator + two(clock.day);
        }
        if (hasTime && precision >= Precision::minute) {
            if (hasDate) out += timeSeparator;
            out += two(clock.hour) + ":" + two(clock.minute);
            if (precision == Precision::second) out += ":" + two(clock.second) + fraction;
            out += zone;
        }
        return out;
    }
};

const char* precisionName(DateText::Precision precision) {
    switch (precision) {
    case DateText::Precision::year:
        return "a year";
    case DateText::Precision::month:
        return "a year and month";
    case DateText::Precision::day:
        return "a date without time";
    case DateText::Precision::minute:
    case DateText::Precision::second:
        break;
    }
    return "a date";
}

// Whether the edit's values touch parts finer than the value holds: a year-only value takes no day.
bool editsFinerThan(const DateValues& values, DateText::Precision precision, Shape shape) {
    // Time values do not count for a date tag, as updateDate and shiftDate ignore them there. For
    // a year alone, any month value counts, so a shift by 12 months is refused where one by a year
    // is done.
    const bool time = shape != Shape::date && (values.hour || values.minute || values.second);
    switch (precision) {
    case DateText::Precision::year:
        return values.month || values.day || time;
    case DateText::Precision::month:
        return values.day || time;
    case DateText::Precision::day:
        return time;
    case DateText::Precision::minute:
        return shape != Shape::date && values.second.has_value();
    case DateText::Precision::second:
        return false;
    }
    return false;
}

// Gives nothing when the text does not fit DateText, which sends editedDate to the converter
// instead; a refusal, by contrast, is final. "2023:01:31 10:20:30.5+02:00" shifted by one month
// comes back as "2023:02:28 10:20:30.5+02:00".
std::optional<DateEditingResult> editedDateText(const DateEdition& edition, const DateValues& values,
                                                Shape shape, const std::string& value) {
    std::optional<DateText> text = DateText::parse(value, shape);
    if (!text) return std::nullopt;
    const bool whole = text->precision >= DateText::Precision::day;
    if (editsFinerThan(values, text->precision, shape))
        return DateEditingResult::refused(
            "\"" + value + "\" holds only " + precisionName(text->precision) +
            ", which the edit would fill with parts it never had; it is left as it is");
    // A leap second has no place in another minute: a shift would roll it over, so it is left alone; an
    // update keeps it unless it sets the second.
    if (text->clock.second == 60 && edition.kind() == Kind::shift)
        return DateEditingResult::refused("\"" + value +
                                          "\" is a leap second, which a shift would move off its "
                                          "minute; it is left as it is");
    WallClock clock = text->clock;
    // The edit works on the numbers as written, so the offset must not enter the conversion; the
    // zone's text is still in `text`.
    clock.zone.reset();
    if (whole) {
        WallClock check = clock;
        check.second = std::min<std::int64_t>(check.second, 59);
        if (!isRealDate(check))
            return DateEditingResult::refused("\"" + value + "\" is no real date; it is left as it is");
    } else {
        // Only whole months and years apply: the day stays the first, as the value never held one.
        if (clock.month < 1 || clock.month > 12) clock.month = 1;
        clock.day = 1;
    }
    const std::int64_t second = clock.second;
    // A leap second would fail isRealDate, so the edit runs with 59 and the 60 is put back below.
    // Only an update gets this far with one, as shifts were refused above.
    if (second == 60) clock.second = 59;
    // Has no zone and writes all the parts in a layout that DateText::parse reads, so the result
    // can be taken apart again.
    static const DateTimeValueConverter plain("yyyy:MM:dd HH:mm:ss");
    DateEditingResult result = edition.kind() == Kind::update ? updateDate(values, shape, clock, plain)
                                                              : shiftDate(values, shape, clock, plain);
    if (result.kind != DateEditingResult::Kind::value) return result;
    // Read as a date-time whatever the tag's shape, because `plain` writes both date and time.
    const std::optional<DateText> edited = DateText::parse(result.text, Shape::dateTime);
    if (!edited) return result;
    // Starts from the original so that its precision, separators, fraction and zone survive; only
    // the numbers are replaced.
    DateText out = *text;
    out.clock.year = edited->clock.year;
    out.clock.month = edited->clock.month;
    out.clock.day = edited->clock.day;
    out.clock.hour = edited->clock.hour;
    out.clock.minute = edited->clock.minute;
    // The 60 returns unless the edit set the second itself.
    out.clock.second = second == 60 && !values.second ? 60 : edited->clock.second;
    return DateEditingResult::newValue(out.text());
}

} // namespace

// Settles what needs no value first, then checks that the edit fits the tag. Remove and restore
// are answered from the edit's kind alone, before the converter or the stored value is looked at.
DateEditingResult editedDate(const DateEdition& edition, const tagwright::TagItem& item,
                             const std::optional<std::string>& value, const foundation::TimeZone& zone) {
    const tagwright::TagType type = item.type();
    if (!type.isDate() && !type.isTime() && !type.isDateTime())
        return DateEditingResult::refused("not a date tag");
    switch (edition.kind()) {
    case Kind::remove:
        return {DateEditingResult::Kind::remove, {}};
    case Kind::restore:
        return {DateEditingResult::Kind::restore, {}};
    case Kind::select:
    case Kind::update:
    case Kind::shift:
        break;
    }

    const auto* converter = dynamic_cast<const DateTimeValueConverter*>(ledgerine::converter(item).get());
    if (!converter) return DateEditingResult::refused("a list of dates");
    const Shape shape = type.isDate() ? Shape::date : type.isTime() ? Shape::time : Shape::dateTime;
    const DateValues values = edition.values().value_or(DateValues());
    // Only parts the tag can hold count: a time tag given just a year is refused, not passed on to
    // an edit that would do nothing.
    const bool hasComponents = shape == Shape::date   ? hasDateComponents(values)
                               : shape == Shape::time ? hasTimeComponents(values)
                                                      : !values.isEmpty();
    if (!hasComponents) return DateEditingResult::refused("no date to apply");
    // Comes before the test for a value, so a tag that has none can be given one.
    if (edition.kind() == Kind::select) return selectDate(values, shape, *converter, zone);

    // An update or a shift needs something to start from, so an absent value is left absent.
    if (!value) return DateEditingResult::unchanged();
    std::optional<DateEditingResult> edited = editedDateText(edition, values, shape, *value);
    // The fallback for layouts only the converter reads; the result is written in its format, and
    // a fraction of a second is dropped.
    if (!edited) {
        const std::optional<ZonedDate> date = converter->dateFromString(*value);
        // A shift of many files must not leave some out unseen: each value that is no date says so.
        if (!date)
            return DateEditingResult::refused("\"" + *value +
                                              "\" does not read as a date; it is left as it is");
        edited = edition.kind() == Kind::update ? updateDate(values, shape, wallClock(*date), *converter)
                                                : shiftDate(values, shape, wallClock(*date), *converter);
    }
    DateEditingResult result = std::move(*edited);
    // An edit that ends in the same text, such as a shift by zero, is reported as no change.
    if (result.kind == DateEditingResult::Kind::value && result.text == *value)
        return DateEditingResult::unchanged();
    return result;
}

} // namespace ledgerine
