#include <foundation/StringFormat.h>

#include <foundation/NumberFormatter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace foundation {

namespace {

// These bound the output one placeholder can ask for: a width of 5000 is treated as 1024 and a
// precision of 100 as 64.
constexpr int kMaxWidth = 1024;
constexpr int kMaxPrecision = 64;

// One parsed placeholder: begin and end are a half-open byte range of the format text, and
// position counts from 1.
struct Directive {
    std::size_t begin{0};
    std::size_t end{0};
    std::optional<std::size_t> position;
    std::string flags;
    int width{0};
    std::optional<int> precision;
    char conversion{0};
};

bool isFlag(char c) {
    return c == '-' || c == '+' || c == ' ' || c == '0' || c == '#' || c == '\'';
}

// Reads the placeholder starting at `at` (the '%'); none for one that is not understood.
std::optional<Directive> parseDirective(std::string_view text, std::size_t at) {
    Directive directive;
    directive.begin = at;
    std::size_t i = at + 1;
    // Moves pos past the digits and gives none if there were none. The value saturates at 1048576,
    // so a long run of digits cannot overflow.
    auto readNumber = [&](std::size_t& pos) -> std::optional<std::size_t> {
        std::size_t start = pos;
        std::size_t value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            value = std::min<std::size_t>(value * 10 + static_cast<std::size_t>(text[pos] - '0'), 1u << 20);
            ++pos;
        }
        if (pos == start) return std::nullopt;
        return value;
    };
    // A position is digits followed by '$'.
    std::size_t probe = i;
    // Read with a separate index because digits without a '$' are flags or a width: "%2$s" sets
    // position 2, while in "%12d" i stays put and 12 is read again below as the width.
    if (auto number = readNumber(probe); number && probe < text.size() && text[probe] == '$') {
        // Positions start at 1, and take() subtracts 1 from them.
        if (*number == 0) return std::nullopt;
        directive.position = *number;
        i = probe + 1;
    }
    while (i < text.size() && isFlag(text[i]))
        directive.flags += text[i++];
    if (auto width = readNumber(i))
        directive.width = static_cast<int>(std::min<std::size_t>(*width, kMaxWidth));
    if (i < text.size() && text[i] == '.') {
        ++i;
        // A dot without digits means precision 0, as in C.
        directive.precision =
            static_cast<int>(std::min<std::size_t>(readNumber(i).value_or(0), kMaxPrecision));
    }
    // Length modifiers are skipped, since the argument carries its own type; convert() supplies
    // the length that snprintf needs.
    while (i < text.size() && std::string_view("hlqLzjt").find(text[i]) != std::string_view::npos)
        ++i;
    if (i >= text.size()) return std::nullopt;
    directive.conversion = text[i];
    if (std::string_view("@sSdiuxXocCfFeEgGaA").find(directive.conversion) == std::string_view::npos)
        return std::nullopt;
    directive.end = i + 1;
    return directive;
}

// Rebuilds a format for snprintf from the parsed and limited parts, so "%'8d" with length "ll"
// becomes "%8lld". The apostrophe is dropped because it is not a standard C flag.
std::string printfFormat(const Directive& directive, const char* length, char conversion) {
    std::string out = "%";
    for (char c : directive.flags)
        if (c != '\'') out += c;
    if (directive.width) out += std::to_string(directive.width);
    if (directive.precision) out += "." + std::to_string(*directive.precision);
    out += length;
    out += conversion;
    return out;
}

// The first snprintf only measures; the second writes into a buffer with one extra byte for the
// terminator, which resize() then removes. T must match the conversion in the format.
template <class T> std::string printfValue(const std::string& format, T value) {
    int size = std::snprintf(nullptr, 0, format.c_str(), value);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), format.c_str(), value);
    out.resize(static_cast<std::size_t>(size));
    return out;
}

// Cuts UTF-8 text to at most `bytes` bytes without splitting a character.
std::string truncateUTF8(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    // Steps back while the first byte to be cut off is a continuation byte, so cutting the
    // two-byte "é" to one byte gives an empty string. The early return above keeps the index
    // within the text.
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    return text.substr(0, bytes);
}

// Counts the bytes that are not continuation bytes, that is, code points, so "é" takes one column
// of the width and not two.
std::size_t characterCount(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string pad(std::string text, const Directive& directive, bool zeroAllowed) {
    std::size_t count = characterCount(text);
    if (count >= static_cast<std::size_t>(directive.width)) return text;
    std::size_t missing = static_cast<std::size_t>(directive.width) - count;
    // Left alignment wins over zero padding, as in printf.
    if (directive.flags.find('-') != std::string::npos) return text + std::string(missing, ' ');
    if (zeroAllowed && directive.flags.find('0') != std::string::npos) {
        // Zeros go between the sign and the digits: "-5" at width 4 becomes "-005".
        std::size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
        return text.substr(0, sign) + std::string(missing, '0') + text.substr(sign);
    }
    return std::string(missing, ' ') + text;
}

// Converting a double outside the range of the integer type is undefined in C++, so NaN gives 0
// and values beyond either end are clamped first. Other values lose their fraction: -2.9 gives -2.
std::int64_t toInteger(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// Whole numbers below 1e15 are written without a decimal point or exponent, so 3.0 gives "3".
// Others get up to 15 significant digits, which hides binary rounding: 0.1 + 0.2 gives "0.3".
std::string shortestNumber(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return printfValue("%.0f", value);
    return printfValue("%.15g", value);
}

std::string textOf(const FormatArgument& argument) {
    if (auto* text = std::get_if<std::string>(&argument.value)) return *text;
    if (auto* integer = std::get_if<std::int64_t>(&argument.value)) return std::to_string(*integer);
    return shortestNumber(std::get<double>(argument.value));
}

class Formatter {
public:
    Formatter(std::span<const FormatArgument> arguments, const Locale* locale) : m_arguments(arguments) {
        if (locale) {
            m_numbers = make<NumberFormatter>();
            m_numbers->setLocale(*locale);
            m_numbers->setNumberStyle(NumberFormatter::Style::decimal);
        }
    }

    std::string run(std::string_view text) {
        std::string out;
        out.reserve(text.size() + 16);
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t percent = text.find('%', i);
            if (percent == std::string_view::npos) {
                out.append(text.substr(i));
                break;
            }
            out.append(text.substr(i, percent - i));
            if (percent + 1 < text.size() && text[percent + 1] == '%') {
                out += '%';
                i = percent + 2;
                continue;
            }
            auto directive = parseDirective(text, percent);
            // Only the '%' is written, and scanning resumes right after it, so the rest of an
            // unknown placeholder comes out as ordinary text.
            if (!directive) {
                out += '%';
                i = percent + 1;
                continue;
            }
            std::string_view written = text.substr(directive->begin, directive->end - directive->begin);
            const FormatArgument* argument = take(*directive);
            // A placeholder without an argument stays as written: "%d and %d" with the single
            // argument 7 gives "7 and %d".
            out += argument ? convert(*directive, *argument) : std::string(written);
            i = directive->end;
        }
        return out;
    }

private:
    const FormatArgument* take(const Directive& directive) {
        // A numbered placeholder does not advance m_next, so "%2$@ %@" with "a" and "b" gives "b
        // a".
        std::size_t index = directive.position ? *directive.position - 1 : m_next++;
        return index < m_arguments.size() ? &m_arguments[index] : nullptr;
    }

    std::string convert(const Directive& directive, const FormatArgument& argument) {
        char c = directive.conversion;
        // A string argument is printed as text even under a number conversion such as %d.
        // Precision then cuts it, in bytes, only for the text conversions, and it is never padded
        // with zeros.
        if (c == '@' || c == 's' || c == 'S' || std::holds_alternative<std::string>(argument.value)) {
            std::string text = textOf(argument);
            if (directive.precision && (c == '@' || c == 's' || c == 'S'))
                text = truncateUTF8(text, static_cast<std::size_t>(*directive.precision));
            return pad(std::move(text), directive, false);
        }
        bool integerConversion = std::string_view("diuxXocC").find(c) != std::string_view::npos;
        if (integerConversion) {
            std::int64_t value = std::holds_alternative<std::int64_t>(argument.value)
                                     ? std::get<std::int64_t>(argument.value)
                                     : toInteger(std::get<double>(argument.value));
            if (c == 'c' || c == 'C') return pad(characterText(value), directive, false);
            if (m_numbers && (c == 'd' || c == 'i') && !directive.precision)
                return pad(m_numbers->string(value), directive, true);
            if (c == 'd' || c == 'i')
                return printfValue(printfFormat(directive, "ll", c), static_cast<long long>(value));
            // Negative values show their 64-bit two's complement pattern: -1 with %x gives sixteen
            // f digits.
            return printfValue(printfFormat(directive, "ll", c), static_cast<unsigned long long>(value));
        }
        double value = std::holds_alternative<double>(argument.value)
                           ? std::get<double>(argument.value)
                           : static_cast<double>(std::get<std::int64_t>(argument.value));
        // Infinity and NaN are left to snprintf.
        if (m_numbers && (c == 'f' || c == 'F') && std::isfinite(value)) {
            int digits = directive.precision.value_or(6);
            // Equal minimum and maximum fix the number of fraction digits; without a precision it
            // is 6, as in C.
            m_numbers->setMinimumFractionDigits(digits);
            m_numbers->setMaximumFractionDigits(digits);
            return pad(m_numbers->string(value), directive, true);
        }
        return printfValue(printfFormat(directive, "", c), value);
    }

    static std::string characterText(std::int64_t value) {
        // Zero, negative values, surrogates and values above the Unicode range yield a fixed
        // replacement sequence, so the result is valid UTF-8.
        if (value <= 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return "\xEF\xBF\xBD";
        auto c = static_cast<std::uint32_t>(value);
        std::string out;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // The lead byte takes the top bits and each following byte six more: 0x20AC becomes E2
            // 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        return out;
    }

    // A view of the caller's arguments, which must outlive the Formatter.
    std::span<const FormatArgument> m_arguments;
    std::size_t m_next{0};
    Ref<NumberFormatter> m_numbers;
};

} // namespace

std::string format(std::string_view text, std::span<const FormatArgument> arguments) {
    return Formatter(arguments, nullptr).run(text);
}

std::string localizedFormat(std::string_view text, std::span<const FormatArgument> arguments,
                            const Locale& locale) {
    return Formatter(arguments, &locale).run(text);
}

} // namespace foundation
