#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace quillet {

// Enumerations whose cases have string raw values (the stored form of a choice). An enumeration opts in
// by specialising StringRawValues with its table, one {raw value, case} row per case in case order:
//
//     template <> struct quillet::StringRawValues<Choice> {
//         static constexpr std::array table{std::pair{std::string_view("a"), Choice::a}, ...};
//     };
template <class Enum> struct StringRawValues;

template <class Enum>
concept StringRawRepresentable = requires {
    StringRawValues<Enum>::table;
};

// The empty text for a value outside the table (made by a cast, never by the system).
template <StringRawRepresentable Enum> constexpr std::string_view rawValue(Enum value) {
    for (const auto& [raw, item] : StringRawValues<Enum>::table)
        if (item == value) return raw;
    return {};
}

// Raw values match exactly: case, accents and quotation marks included.
template <StringRawRepresentable Enum> constexpr std::optional<Enum> fromRawValue(std::string_view raw) {
    for (const auto& [text, item] : StringRawValues<Enum>::table)
        if (text == raw) return item;
    return std::nullopt;
}

template <StringRawRepresentable Enum> constexpr auto allCases() {
    constexpr auto& table = StringRawValues<Enum>::table;
    std::array<Enum, table.size()> cases{};
    for (std::size_t i = 0; i < table.size(); ++i)
        cases[i] = table[i].second;
    return cases;
}

} // namespace quillet
