/*
 * Turns zone names, fixed offsets and the host's setting into identifiers, and answers offset
 * questions through ICU. A TimeZone holds just its identifier string, so secondsFromGMT() and
 * isDaylightSavingTime() build the ICU zone again on each call. Names from outside pass through
 * named(), which rejects what ICU cannot resolve.
 */
#include <foundation/TimeZone.h>

#include <foundation/IcuSupport.h>

#include <unicode/timezone.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace foundation {

using icu_support::toUnicode;
using icu_support::toUTF8;

namespace {

std::unique_ptr<icu::TimeZone> icuZone(const std::string& identifier) {
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(toUnicode(identifier)));
}

// createTimeZone() answers an unrecognised name with ICU's "unknown" zone instead of null, so a
// null check alone would accept any spelling.
bool isKnown(const icu::TimeZone& zone) {
    return zone != icu::TimeZone::getUnknown();
}

} // namespace

std::optional<TimeZone> TimeZone::named(std::string_view identifier) {
    if (identifier.empty() || identifier.size() > 100) return std::nullopt;
    auto zone = icuZone(std::string(identifier));
    if (!zone || !isKnown(*zone)) return std::nullopt;
    return TimeZone(std::string(identifier));
}

TimeZone TimeZone::forSecondsFromGMT(int seconds) {
    // Clamping comes before the negation below, which would overflow for the lowest int.
    seconds = std::clamp(seconds, -18 * 3600, 18 * 3600);
    if (seconds == 0) return gmt();
    int magnitude = seconds < 0 ? -seconds : seconds;
    char text[32];
    // 19800 gives "GMT+0530" and -5400 gives "GMT-0130"; seconds appear only when needed, so 3661
    // gives "GMT+01:01:01".
    if (magnitude % 60 == 0)
        std::snprintf(text, sizeof text, "GMT%c%02d%02d", seconds < 0 ? '-' : '+', magnitude / 3600,
                      magnitude / 60 % 60);
    else
        std::snprintf(text, sizeof text, "GMT%c%02d:%02d:%02d", seconds < 0 ? '-' : '+', magnitude / 3600,
                      magnitude / 60 % 60, magnitude % 60);
    return TimeZone(text);
}

TimeZone TimeZone::gmt() {
    return TimeZone("GMT");
}

TimeZone TimeZone::utc() {
    return TimeZone("UTC");
}

TimeZone TimeZone::current() {
    // $TZ is read on each call, so a change to it takes effect at once, unlike the host zone
    // below.
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        std::string_view name(tz);
        if (name.front() == ':') name.remove_prefix(1);
        if (auto zone = named(name)) return *zone;
    }
    // Reading the system's zone costs a file read and a zone lookup, and every new formatter asks for it;
    // like the platform, the program keeps the zone it found at first.
    static const TimeZone host = [] {
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
        icu::UnicodeString id;
        if (zone && isKnown(*zone)) return TimeZone(toUTF8(zone->getID(id)));
        return gmt();
    }();
    return host;
}

int TimeZone::secondsFromGMT(Date date) const {
    auto zone = icuZone(m_identifier);
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // The false marks the time as UTC milliseconds, not local time. Paris in summer gives raw
    // 3600000 and dst 3600000, hence 7200 seconds.
    zone->getOffset(date.timeIntervalSince1970() * 1000.0, false, raw, dst, status);
    return U_SUCCESS(status) ? (raw + dst) / 1000 : 0;
}

bool TimeZone::isDaylightSavingTime(Date date) const {
    auto zone = icuZone(m_identifier);
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(date.timeIntervalSince1970() * 1000.0, false, raw, dst, status);
    return U_SUCCESS(status) && dst != 0;
}

} // namespace foundation
