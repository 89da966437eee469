/*
 * Converts between an instant and the wall-clock components it shows in a time zone, and carries
 * those components to and from JSON. The constructor adds the zone's offset and splits the result
 * into days and seconds of the day; date() checks the components, rebuilds the wall clock and
 * takes the offset off again. Components may hold any int, since a shift keeps signed amounts in
 * them, so decoding checks only type and int range and leaves the calendar to date().
 */
#include <ledgerine/editions/DateValues.h>

#include <foundation/JSONCoding.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace ledgerine {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil algorithms).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day at the end; January and February
    // belong to the year before. For 1970-01-01 that gives y 1969, era 4, yoe 369, doy 306 and doe
    // 135080, and 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years, so yoe stays within 0 to
    // 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * mp + 2) / 5 is the number of days before month mp counted from March: 0 for March, 31
    // for April, 61 for May.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days so that dividing by 365 gives the year of the era. On
    // the era's last day, 146096, they leave 145999 and thus year 399; without the last term it
    // would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted with the previous year, so they get the year back here.
    return {y + (m <= 2), m, d};
}

bool isLeapYear(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; date() checks that before calling.
unsigned monthLength(std::int64_t year, unsigned month) {
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// An absent value passes, so components that must be present need a test of their own.
bool inRange(const std::optional<int>& value, int low, int high) {
    return !value || (*value >= low && *value <= high);
}

// Dates are kept within the platform's distant past and future, so that the arithmetic never overflows.
constexpr int minimumValueYear = 1;
constexpr int maximumValueYear = 4000;

} // namespace

// A missing, non-finite or too distant date leaves all components absent.
DateValues::DateValues(std::optional<foundation::Date> date, const foundation::TimeZone& zone) {
    if (!date || !std::isfinite(date->timeIntervalSinceReferenceDate)) return;
    // Rounding down matters before 1970: -0.5 becomes -1, which is 23:59:59 on 31 December 1969,
    // where cutting off the fraction would give midnight of the next day.
    double local = std::floor(date->timeIntervalSince1970() + zone.secondsFromGMT(*date));
    if (local < -62135596800.0 || local > 64060588800.0) // outside years 1...4000
        return;
    auto seconds = static_cast<std::int64_t>(local);
    // Division rounded down, so that secondOfDay is never negative: -1 gives day -1 and second
    // 86399.
    std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    std::int64_t secondOfDay = seconds - days * 86400;
    Civil civil = civilFromDays(days);
    year = static_cast<int>(civil.year);
    month = static_cast<int>(civil.month);
    day = static_cast<int>(civil.day);
    hour = static_cast<int>(secondOfDay / 3600);
    minute = static_cast<int>(secondOfDay / 60 % 60);
    second = static_cast<int>(secondOfDay % 60);
}

std::optional<foundation::Date> DateValues::date(const foundation::TimeZone& zone) const {
    if (!year || !month || !day) return std::nullopt;
    if (!inRange(year, minimumValueYear, maximumValueYear) || !inRange(month, 1, 12) ||
        !inRange(hour, 0, 23) || !inRange(minute, 0, 59) || !inRange(second, 0, 59))
        return std::nullopt;
    if (*day < 1 || static_cast<unsigned>(*day) > monthLength(*year, static_cast<unsigned>(*month)))
        return std::nullopt;
    double wallClock = static_cast<double>(
                           daysFromCivil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day))) *
                           86400.0 +
                       hour.value_or(0) * 3600.0 + minute.value_or(0) * 60.0 + second.value_or(0);
    // The zone's offset depends on the instant it is asked for; two rounds settle it, also next to a
    // daylight-saving change.
    auto guess = foundation::Date::fromTimeIntervalSince1970(wallClock);
    // Both rounds subtract from wallClock, not from the previous guess, so the offset is applied
    // once. With a constant offset of two hours, a wall clock of 7200 gives 0 in both rounds.
    guess = foundation::Date::fromTimeIntervalSince1970(wallClock - zone.secondsFromGMT(guess));
    return foundation::Date::fromTimeIntervalSince1970(wallClock - zone.secondsFromGMT(guess));
}

// A component holding 0 counts as present, so a shift by 0 days is not empty.
bool DateValues::isEmpty() const {
    return !day && !month && !year && !hour && !minute && !second;
}

void to_json(nlohmann::json& json, const DateValues& values) {
    json = nlohmann::json::object();
    foundation::JSONCoding::encodeOptionalField(json, "day", values.day);
    foundation::JSONCoding::encodeOptionalField(json, "month", values.month);
    foundation::JSONCoding::encodeOptionalField(json, "year", values.year);
    foundation::JSONCoding::encodeOptionalField(json, "hour", values.hour);
    foundation::JSONCoding::encodeOptionalField(json, "minute", values.minute);
    foundation::JSONCoding::encodeOptionalField(json, "second", values.second);
}

namespace {

// A float or an integer beyond int would be cut silently by the JSON library; such a component is refused.
std::optional<int> decodeComponent(const nlohmann::json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) return std::nullopt;
    // True for signed and unsigned integers alike, but not for 5.0, which JSON parsing stores as a
    // float.
    if (!it->is_number_integer())
        throw foundation::Error(foundation::Error::Code::corruptData,
                                std::string("wrong type for \"") + key + "\"");
    // Unsigned numbers are compared as unsigned, because one above the signed 64-bit range would
    // turn negative when read as signed and could slip past the upper limit.
    if (it->is_number_unsigned() ? it->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max())
                                 : (it->get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                    it->get<std::int64_t>() > std::numeric_limits<int>::max()))
        throw foundation::Error(foundation::Error::Code::corruptData,
                                std::string("value out of range for \"") + key + "\"");
    return static_cast<int>(it->get<std::int64_t>());
}

} // namespace

// Replaces all six components, so a key that is missing or null clears the old value.
void from_json(const nlohmann::json& json, DateValues& values) {
    foundation::JSONCoding::requireObject(json, "DateValues");
    values.day = decodeComponent(json, "day");
    values.month = decodeComponent(json, "month");
    values.year = decodeComponent(json, "year");
    values.hour = decodeComponent(json, "hour");
    values.minute = decodeComponent(json, "minute");
    values.second = decodeComponent(json, "second");
}

} // namespace ledgerine

// The order of the components counts, so day 3 and month 3 normally hash differently. Adding 1
// keeps a present 0 apart from an absent component where std::hash<int> returns the number itself;
// any collision left is settled by equality.
std::size_t std::hash<ledgerine::DateValues>::operator()(const ledgerine::DateValues& values) const noexcept {
    std::size_t seed = 0;
    for (const auto& component :
         {values.day, values.month, values.year, values.hour, values.minute, values.second})
        seed = seed * 1000003u ^ (component ? std::hash<int>()(*component) + 1 : 0);
    return seed;
}
