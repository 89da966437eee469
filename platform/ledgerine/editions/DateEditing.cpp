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

constexpr std::int64_t minimumYear = 1;
constexpr std::int64_t maximumYear = 4000;
// The day a time without a date stands on, as the converter reads it.
constexpr std::int64_t timeOnlyYear = 2001;

// A wall-clock date with the zone offset its value carried (none for a tag without zone).
struct WallClock {
    std::int64_t year{timeOnlyYear};
    std::int64_t month{1};
    std::int64_t day{1};
    std::int64_t hour{0};
    std::int64_t minute{0};
    std::int64_t second{0};
    std::optional<int> zone;
};

std::int64_t daysInMonth(std::int64_t year, std::int64_t month) {
    using namespace std::chrono;
    const year_month_day_last last{std::chrono::year(static_cast<int>(year)) /
                                   std::chrono::month(static_cast<unsigned>(month)) / std::chrono::last};
    return static_cast<unsigned>(last.day());
}

bool isRealDate(const WallClock& clock) {
    return clock.year >= minimumYear && clock.year <= maximumYear && clock.month >= 1 && clock.month <= 12 &&
           clock.day >= 1 && clock.day <= daysInMonth(clock.year, clock.month) && clock.hour >= 0 &&
           clock.hour <= 23 && clock.minute >= 0 && clock.minute <= 59 && clock.second >= 0 &&
           clock.second <= 59;
}

std::int64_t daysSinceEpoch(const WallClock& clock) {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(static_cast<int>(clock.year)),
                              std::chrono::month(static_cast<unsigned>(clock.month)),
                              std::chrono::day(static_cast<unsigned>(clock.day))};
    return sys_days(date).time_since_epoch().count();
}

std::int64_t secondsSinceEpoch(const WallClock& clock) {
    return daysSinceEpoch(clock) * 86400 + clock.hour * 3600 + clock.minute * 60 + clock.second;
}

WallClock wallClockFromSeconds(std::int64_t seconds, std::optional<int> zone) {
    using namespace std::chrono;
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

WallClock wallClock(const ZonedDate& date) {
    const double local = std::floor(date.date.timeIntervalSince1970()) + date.zoneOffsetSeconds.value_or(0);
    return wallClockFromSeconds(static_cast<std::int64_t>(local), date.zoneOffsetSeconds);
}

ZonedDate zonedDate(const WallClock& clock) {
    const double instant = static_cast<double>(secondsSinceEpoch(clock) - clock.zone.value_or(0));
    return {foundation::Date::fromTimeIntervalSince1970(instant), clock.zone};
}

bool carriesZone(const DateTimeValueConverter& converter) {
    return converter.format().find('Z') != std::string::npos;
}

bool hasDateComponents(const DateValues& values) {
    return values.day || values.month || values.year;
}

bool hasTimeComponents(const DateValues& values) {
    return values.hour || values.minute || values.second;
}

std::string componentsText(const WallClock& clock) {
    return std::to_string(clock.year) + "-" + std::to_string(clock.month) + "-" + std::to_string(clock.day) +
           " " + std::to_string(clock.hour) + ":" + std::to_string(clock.minute) + ":" +
           std::to_string(clock.second);
}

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
        foundation::Date guess = foundation::Date::fromTimeIntervalSince1970(local);
        guess = foundation::Date::fromTimeIntervalSince1970(local - zone.secondsFromGMT(guess));
        clock.zone = zone.secondsFromGMT(shape == Shape::time ? foundation::Date::now()
                                                              : foundation::Date::fromTimeIntervalSince1970(
                                                                    local - zone.secondsFromGMT(guess)));
    }
    return DateEditingResult::newValue(converter.stringFromDate(zonedDate(clock)));
}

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

DateEditingResult shiftDate(const DateValues& values, Shape shape, WallClock clock,
                            const DateTimeValueConverter& converter) {
    // The amounts come from outside (preset files): every sum is done in 64 bits and checked after.
    if (shape != Shape::time) {
        const std::int64_t months = (clock.year * 12 + clock.month - 1) +
                                    std::int64_t(values.year.value_or(0)) * 12 + values.month.value_or(0);
        const std::int64_t year = months >= 0 ? months / 12 : -((-months + 11) / 12);
        clock.year = year;
        clock.month = months - year * 12 + 1;
        if (clock.year < minimumYear || clock.year > maximumYear)
            return DateEditingResult::refused("the shift leaves the years 1 to 4000");
        clock.day = std::min(clock.day, daysInMonth(clock.year, clock.month));
    }
    std::int64_t seconds = 0;
    if (shape != Shape::time) seconds += std::int64_t(values.day.value_or(0)) * 86400;
    if (shape != Shape::date)
        seconds += std::int64_t(values.hour.value_or(0)) * 3600 +
                   std::int64_t(values.minute.value_or(0)) * 60 + values.second.value_or(0);
    std::int64_t shifted = secondsSinceEpoch(clock) + seconds;
    if (shape == Shape::time) {
        const std::int64_t day = daysSinceEpoch(clock) * 86400;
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

} // namespace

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
    const bool hasComponents = shape == Shape::date   ? hasDateComponents(values)
                               : shape == Shape::time ? hasTimeComponents(values)
                                                      : !values.isEmpty();
    if (!hasComponents) return DateEditingResult::refused("no date to apply");
    if (edition.kind() == Kind::select) return selectDate(values, shape, *converter, zone);

    if (!value) return DateEditingResult::unchanged();
    const std::optional<ZonedDate> date = converter->dateFromString(*value);
    if (!date) return DateEditingResult::unchanged();
    DateEditingResult result = edition.kind() == Kind::update
                                   ? updateDate(values, shape, wallClock(*date), *converter)
                                   : shiftDate(values, shape, wallClock(*date), *converter);
    if (result.kind == DateEditingResult::Kind::value && result.text == *value)
        return DateEditingResult::unchanged();
    return result;
}

} // namespace ledgerine
