#pragma once

#include <foundation/Date.h>
#include <foundation/Locale.h>
#include <foundation/Object.h>
#include <foundation/TimeZone.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// Dates to text and back through ICU. Either the two styles (none, short, medium, long, full, numbered
// 0 to 4 as the platform numbers them) or a fixed pattern ("yyyy:MM:dd HH:mm:ssZZZZZ") decides the form; a
// pattern wins when set. A new formatter uses the current locale and time zone, both styles none, and
// strict parsing: date(from:) accepts only text that the form describes in full.
//
// Subclasses (the system's own formatter) may be created by name. Safe to use from one thread at a time;
// the ICU formatter is rebuilt lazily after each change.
class DateFormatter : public Object {
    VL_OBJECT(DateFormatter, Object)

public:
    enum class Style { none = 0, shortStyle = 1, medium = 2, longStyle = 3, full = 4 };

    Style dateStyle() const { return m_dateStyle; }
    void setDateStyle(Style style);
    Style timeStyle() const { return m_timeStyle; }
    void setTimeStyle(Style style);
    const std::string& dateFormat() const { return m_dateFormat; }
    void setDateFormat(std::string pattern);
    const Locale& locale() const { return m_locale; }
    void setLocale(Locale locale);
    const TimeZone& timeZone() const { return m_timeZone; }
    void setTimeZone(TimeZone zone);
    bool isLenient() const { return m_lenient; }
    void setLenient(bool lenient);

    // One calendar field of a formatted date and where it stands in the text, in bytes.
    struct Field {
        enum class Unit { era, year, month, day, hour, minute, second, dayPeriod, other };
        Unit unit{Unit::other};
        std::size_t location{0};
        std::size_t length{0};
    };

    // Empty when both styles are none and no pattern is set.
    std::string string(Date date) const;
    // The same text, with its fields in the order they stand, for a control that edits a date field by
    // field.
    std::string string(Date date, std::vector<Field>& fields) const;
    std::optional<Date> date(std::string_view text) const;

    ~DateFormatter() override;

protected:
    DateFormatter();

private:
    struct Engine;
    Engine* engine() const;
    void invalidate();

    Style m_dateStyle{Style::none};
    Style m_timeStyle{Style::none};
    std::string m_dateFormat;
    Locale m_locale{Locale::current()};
    TimeZone m_timeZone{TimeZone::current()};
    bool m_lenient{false};
    mutable std::unique_ptr<Engine> m_engine;
};

} // namespace foundation
