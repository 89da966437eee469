#pragma once

#include <foundation/Date.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// A time zone by its IANA identifier ("Europe/Paris") or a fixed offset from GMT ("GMT+0200"), backed by
// ICU's zone data. current() is $TZ when it names a known zone, else ICU's view of the system zone.
class TimeZone {
public:
    TimeZone() : TimeZone(gmt()) {}

    // None for an identifier ICU does not know.
    static std::optional<TimeZone> named(std::string_view identifier);
    // Offsets beyond ±18 hours are clamped.
    static TimeZone forSecondsFromGMT(int seconds);
    static TimeZone gmt();
    static TimeZone utc();
    static TimeZone current();

    const std::string& identifier() const { return m_identifier; }
    int secondsFromGMT(Date date = Date::now()) const;
    bool isDaylightSavingTime(Date date) const;

    bool operator==(const TimeZone&) const = default;

private:
    explicit TimeZone(std::string identifier) : m_identifier(std::move(identifier)) {}
    std::string m_identifier;
};

} // namespace foundation

template <> struct std::hash<foundation::TimeZone> {
    std::size_t operator()(const foundation::TimeZone& zone) const noexcept {
        return std::hash<std::string>()(zone.identifier());
    }
};
