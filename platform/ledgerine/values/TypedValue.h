#pragma once

#include <ledgerine/values/CountryCode.h>

#include <foundation/Date.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ledgerine {

// A date read from a tag: the instant, and the zone offset the tag gave (none for a tag
// that stores local time without a zone; the instant then reads the wall clock as UTC).
struct ZonedDate {
    foundation::Date date;
    std::optional<int> zoneOffsetSeconds;

    friend bool operator==(const ZonedDate&, const ZonedDate&) = default;
};

// What a converter makes of a tag's string: the kinds the editors and sorts work with.
using TypedValue =
    std::variant<std::int64_t, double, std::string, std::vector<std::string>, bool, ZonedDate, CountryCode>;

// A total order over typed values that never fails: numbers compare by value whatever their
// representation, dates by instant, strings and countries by text, lists element by element;
// values of different kinds order by kind. Suits sorting with ties kept in place.
bool isLessThanOrEqualTo(const TypedValue& lhs, const TypedValue& rhs);
int compare(const TypedValue& lhs, const TypedValue& rhs);

} // namespace ledgerine
