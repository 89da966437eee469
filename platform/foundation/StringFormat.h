#pragma once

#include <foundation/Locale.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace foundation {

// One argument of a printf-style format: text, an integer or a floating-point number.
struct FormatArgument {
    std::variant<std::string, std::int64_t, double> value;

    FormatArgument(std::string text) : value(std::move(text)) {}
    FormatArgument(std::string_view text) : value(std::string(text)) {}
    FormatArgument(const char* text) : value(std::string(text ? text : "")) {}
    FormatArgument(int number) : value(static_cast<std::int64_t>(number)) {}
    FormatArgument(long number) : value(static_cast<std::int64_t>(number)) {}
    FormatArgument(long long number) : value(static_cast<std::int64_t>(number)) {}
    FormatArgument(unsigned number) : value(static_cast<std::int64_t>(number)) {}
    FormatArgument(double number) : value(number) {}
    bool operator==(const FormatArgument&) const = default;
};

// printf-style formatting that cannot go wrong on its input, for format strings that come from the strings
// table: %@ %s (text), %d %i %u %x %X %o %c (integers, any length modifier: %ld %lld %lu %zd ...),
// %f %e %g %a and upper-case forms (with flags, width and precision such as %.2f or %05d), %% and
// positional forms such as %1$@ and %2$d. Width and precision are capped at 1024 and 64.
//
// What happens when the arguments do not fit, chosen so that the text stays readable:
// - a placeholder with no argument (too few, or a position past the end) is kept as it was written;
// - a number given to %@ or %s is written as a number; text given to a numeric placeholder is written as
//   the text; a floating-point number given to an integer placeholder is truncated toward zero (clamped to
//   the 64-bit range); an integer given to %f and the like is converted;
// - an unknown conversion ("%k", "%*d") is kept as it was written, and so is a lone "%" at the end.
std::string format(std::string_view format, std::span<const FormatArgument> arguments);
inline std::string format(std::string_view text, std::initializer_list<FormatArgument> arguments) {
    return format(text, std::span<const FormatArgument>(arguments.begin(), arguments.size()));
}

// The same, with integers and %f-style numbers written for the locale (its grouping and decimal marks),
// as locale-aware formatting does for texts shown to people.
std::string localizedFormat(std::string_view format, std::span<const FormatArgument> arguments,
                            const Locale& locale = Locale::current());
inline std::string localizedFormat(std::string_view text, std::initializer_list<FormatArgument> arguments,
                                   const Locale& locale = Locale::current()) {
    return localizedFormat(text, std::span<const FormatArgument>(arguments.begin(), arguments.size()),
                           locale);
}

} // namespace foundation
