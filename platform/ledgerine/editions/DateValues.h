#pragma once

#include <foundation/Date.h>
#include <foundation/TimeZone.h>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <optional>

namespace ledgerine {

// The calendar components of a date edit. Each is optional: an update sets only the components that are
// present, a shift moves only those (by the signed amount held), and a select carries them all. The
// components are wall-clock values in a time zone, the current one unless a caller names another.
struct DateValues {
    std::optional<int> day;
    std::optional<int> month;
    std::optional<int> year;
    std::optional<int> hour;
    std::optional<int> minute;
    std::optional<int> second;

    DateValues() = default;
    // Every component of the date; all none for no date.
    explicit DateValues(std::optional<foundation::Date> date,
                        const foundation::TimeZone& zone = foundation::TimeZone::current());

    // The date the components name: year, month and day must be present and form a real day; a missing
    // hour, minute or second counts as 0. None when a component is out of range.
    std::optional<foundation::Date>
    date(const foundation::TimeZone& zone = foundation::TimeZone::current()) const;
    bool isEmpty() const;

    bool operator==(const DateValues&) const = default;
};

void to_json(nlohmann::json& json, const DateValues& values);
void from_json(const nlohmann::json& json, DateValues& values);

} // namespace ledgerine

template <> struct std::hash<ledgerine::DateValues> {
    std::size_t operator()(const ledgerine::DateValues& values) const noexcept;
};
