#pragma once

#include <foundation/Date.h>
#include <foundation/DateFormatter.h>

#include <optional>

#include <string>
#include <type_traits>

namespace quillet {

// A date formatter (of the given class, the platform's by default) that writes and reads the fixed
// pattern, in the current locale and time zone.
template <class Formatter = foundation::DateFormatter>
foundation::Ref<Formatter> dateFormatter(std::string format) {
    static_assert(std::is_base_of_v<foundation::DateFormatter, Formatter>);
    auto formatter = foundation::make<Formatter>();
    formatter->setDateFormat(std::move(format));
    return formatter;
}

// The moment a day (24 hours) before now; none when that falls outside the dates the platform holds.
inline std::optional<foundation::Date> yesterday() {
    const auto date = foundation::Date::now().addingTimeInterval(-24 * 60 * 60);
    if (date.timeIntervalSinceReferenceDate < foundation::Date::distantPast().timeIntervalSinceReferenceDate)
        return std::nullopt;
    return date;
}

} // namespace quillet
