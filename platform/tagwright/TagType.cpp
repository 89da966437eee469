/*
 * Maps tag types to their stored texts and answers what kind of value a type holds and which
 * numbers it accepts. One table ties each case to its text, and the list of cases is built from it
 * at compile time. The number tests share integerBounds, so a sized integer type is recognised by
 * having bounds there.
 */
#include <tagwright/TagType.h>

#include <nlohmann/json.hpp>

#include <array>
#include <limits>
#include <string>

namespace tagwright {

namespace {

struct TypeRow {
    TagType::Case value;
    std::string_view rawValue;
};

// Raw values are stored in the catalogue and in settings: never change one.
constexpr std::array<TypeRow, 22> kRows{{
    {TagType::string, "string"},
    {TagType::integer, "integer"},
    {TagType::int8u, "int8u"},
    {TagType::int8s, "int8s"},
    {TagType::int16u, "int16u"},
    {TagType::int16s, "int16s"},
    {TagType::int32u, "int32u"},
    {TagType::int32s, "int32s"},
    {TagType::int64u, "int64u"},
    {TagType::int64s, "int64s"},
    {TagType::real, "real"},
    {TagType::urational, "urational"},
    {TagType::speed, "speed"},
    {TagType::boolean, "boolean"},
    {TagType::countryCode, "countrycode"},
    {TagType::base64Image, "base64image"},
    {TagType::dateTime, "datetime"},
    {TagType::date, "date"},
    {TagType::time, "time"},
    {TagType::partialTime, "partialtime"},
    {TagType::digitsTime, "digitstime"},
    {TagType::binary, "binary"},
}};

// Takes the cases from the table, so that a row added there also shows up in allCases().
constexpr std::array<TagType, kRows.size()> makeAllCases() {
    std::array<TagType, kRows.size()> cases{};
    for (std::size_t i = 0; i < kRows.size(); ++i)
        cases[i] = kRows[i].value;
    return cases;
}

constexpr auto kAllCases = makeAllCases();

// rawValue() uses the case as an index into the table, so a row out of place would return another
// type's text. The build stops here instead.
static_assert(
    [] {
        for (std::size_t i = 0; i < kRows.size(); ++i)
            if (static_cast<std::size_t>(kRows[i].value) != i) return false;
        return true;
    }(),
    "rows follow the case order");

// Doubles hold whole numbers exactly only up to 2^53, so the 64-bit maxima round up:
// 18446744073709551615 becomes 18446744073709551616. Bounds of the smaller types are exact.
template <class T> std::pair<double, double> boundsOf() {
    return {static_cast<double>(std::numeric_limits<T>::min()),
            static_cast<double>(std::numeric_limits<T>::max())};
}

// None means that the type is no sized integer. The plain integer case also lands there, which is
// why isInteger() names it separately.
std::optional<std::pair<double, double>> integerBounds(TagType::Case value) {
    switch (value) {
    case TagType::int8u:
        return boundsOf<std::uint8_t>();
    case TagType::int8s:
        return boundsOf<std::int8_t>();
    case TagType::int16u:
        return boundsOf<std::uint16_t>();
    case TagType::int16s:
        return boundsOf<std::int16_t>();
    case TagType::int32u:
        return boundsOf<std::uint32_t>();
    case TagType::int32s:
        return boundsOf<std::int32_t>();
    case TagType::int64u:
        return boundsOf<std::uint64_t>();
    case TagType::int64s:
        return boundsOf<std::int64_t>();
    default:
        return std::nullopt;
    }
}

} // namespace

std::span<const TagType> TagType::allCases() {
    return kAllCases;
}

std::optional<TagType> TagType::fromRawValue(std::string_view rawValue) {
    // The match is exact and regards case: "datetime" is found, "dateTime" is not.
    for (const auto& row : kRows)
        if (row.rawValue == rawValue) return TagType(row.value);
    return std::nullopt;
}

std::string_view TagType::rawValue() const {
    return kRows[static_cast<std::size_t>(m_case)].rawValue;
}

bool TagType::isString() const {
    return m_case == string || m_case == countryCode;
}

bool TagType::isInteger() const {
    return m_case == integer || integerBounds(m_case).has_value();
}

bool TagType::isNumber() const {
    return isInteger() || m_case == real || m_case == urational || m_case == speed;
}

bool TagType::isDate() const {
    return m_case == date;
}

bool TagType::isTime() const {
    return m_case == time || m_case == partialTime || m_case == digitsTime;
}

bool TagType::isDateTime() const {
    return m_case == dateTime;
}

bool TagType::allowsFloats() const {
    return m_case == real || m_case == urational || m_case == speed;
}

std::optional<double> TagType::minimumNumberValue() const {
    if (auto bounds = integerBounds(m_case)) return bounds->first;
    // Fractions without a sign start at zero but have no upper limit, so maximumNumberValue()
    // gives none for them. Real and plain integer types have neither limit.
    if (m_case == urational || m_case == speed) return 0.0;
    return std::nullopt;
}

std::optional<double> TagType::maximumNumberValue() const {
    if (auto bounds = integerBounds(m_case)) return bounds->second;
    return std::nullopt;
}

void to_json(nlohmann::json& json, const TagType& type) {
    json = std::string(type.rawValue());
}

void from_json(const nlohmann::json& json, TagType& type) {
    if (!json.is_string()) throw nlohmann::json::type_error::create(302, "a tag type is a string", &json);
    auto parsed = TagType::fromRawValue(json.get_ref<const std::string&>());
    // Text that names no type raises a different exception class from a value that is no string,
    // so a caller can tell the two apart.
    if (!parsed) throw nlohmann::json::other_error::create(501, "unknown tag type", &json);
    type = *parsed;
}

} // namespace tagwright
