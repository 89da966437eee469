/*
 * Orders typed values of mixed kinds for sorting. Both values are first reduced to a kind;
 * different kinds are ordered by their place in ValueKind, and equal kinds go on to a comparison
 * of their contents. The result is -1, 0 or 1.
 */
#include <ledgerine/values/TypedValue.h>

#include <cmath>

namespace ledgerine {

namespace {

enum class ValueKind { number, date, string, list, boolean };

// The numbers are positions in the TypedValue variant, so adding or moving an alternative there
// means changing them here. An index not listed counts as text, and textOf throws if it is not.
ValueKind kindOf(const TypedValue& value) {
    switch (value.index()) {
    case 0:
    case 1:
        return ValueKind::number;
    case 5:
        return ValueKind::date;
    case 3:
        return ValueKind::list;
    case 4:
        return ValueKind::boolean;
    default:
        return ValueKind::string; // strings and countries compare by their text
    }
}

double numberOf(const TypedValue& value) {
    if (auto* integer = std::get_if<std::int64_t>(&value)) return static_cast<double>(*integer);
    return std::get<double>(value);
}

const std::string& textOf(const TypedValue& value) {
    if (auto* country = std::get_if<CountryCode>(&value)) return country->code;
    return std::get<std::string>(value);
}

template <class T> int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareNumbers(double a, double b) {
    // NaN sorts before every number, so the order stays total.
    bool aNaN = std::isnan(a), bNaN = std::isnan(b);
    if (aNaN || bNaN) return aNaN == bNaN ? 0 : (aNaN ? -1 : 1);
    return threeWay(a, b);
}

} // namespace

int compare(const TypedValue& lhs, const TypedValue& rhs) {
    auto leftKind = kindOf(lhs), rightKind = kindOf(rhs);
    if (leftKind != rightKind) return threeWay(static_cast<int>(leftKind), static_cast<int>(rightKind));
    switch (leftKind) {
    case ValueKind::number:
        // Two integers skip the conversion to double, which would make neighbours above 2^53
        // equal, such as 9007199254740992 and 9007199254740993.
        if (lhs.index() == 0 && rhs.index() == 0)
            return threeWay(std::get<std::int64_t>(lhs), std::get<std::int64_t>(rhs));
        return compareNumbers(numberOf(lhs), numberOf(rhs));
    case ValueKind::date:
        // The zone offset plays no part: the same instant in two zones compares as 0, although
        // operator== tells the two apart.
        return compareNumbers(std::get<ZonedDate>(lhs).date.timeIntervalSinceReferenceDate,
                              std::get<ZonedDate>(rhs).date.timeIntervalSinceReferenceDate);
    case ValueKind::string:
        return threeWay(textOf(lhs), textOf(rhs));
    case ValueKind::list:
        return threeWay(std::get<std::vector<std::string>>(lhs), std::get<std::vector<std::string>>(rhs));
    case ValueKind::boolean:
        return threeWay(std::get<bool>(lhs), std::get<bool>(rhs));
    }
    return 0;
}

bool isLessThanOrEqualTo(const TypedValue& lhs, const TypedValue& rhs) {
    return compare(lhs, rhs) <= 0;
}

} // namespace ledgerine
