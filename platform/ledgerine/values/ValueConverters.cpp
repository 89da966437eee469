/*
 * Converts stored tag strings to typed values and back for text, numbers, speeds, Booleans,
 * countries and lists. Reading goes through the small parsers at the top, which give none for text
 * they cannot take in full, and the converters pass that none on. Writing accepts the converter's
 * own kind and, in several cases, a string that parses as that kind. Lists rely on a matched pair
 * of escaping and unescaping functions, which must be changed together.
 */
#include <ledgerine/values/ValueConverters.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace ledgerine {

namespace {

std::string_view trimmed(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The whole text must be used up, so "12px" gives none. from_chars takes no leading plus, which is
// why it is removed first, and it does read "inf" and "nan", which the finite test turns away.
std::optional<double> parseDecimal(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "12.5", "-3", or a rational "1/250".
std::optional<double> parseNumber(std::string_view text) {
    // The split is at the first slash: "1/2/3" leaves "2/3" as the denominator, which is no
    // decimal, and gives none, as does "1/0".
    auto slash = text.find('/');
    if (slash == std::string_view::npos) return parseDecimal(text);
    auto numerator = parseDecimal(text.substr(0, slash));
    auto denominator = parseDecimal(text.substr(slash + 1));
    if (!numerator || !denominator || *denominator == 0) return std::nullopt;
    return *numerator / *denominator;
}

std::optional<double> convertibleNumberOf(const TypedValue& value) {
    if (auto* integer = std::get_if<std::int64_t>(&value)) return static_cast<double>(*integer);
    if (auto* real = std::get_if<double>(&value))
        return std::isfinite(*real) ? std::optional<double>(*real) : std::nullopt;
    if (auto* text = std::get_if<std::string>(&value)) return parseNumber(*text);
    return std::nullopt;
}

std::optional<bool> parseBoolean(std::string_view text) {
    std::string lowered;
    for (char c : trimmed(text))
        lowered.push_back(static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c));
    if (lowered == "1" || lowered == "true" || lowered == "yes" || lowered == "on") return true;
    if (lowered == "0" || lowered == "false" || lowered == "no" || lowered == "off") return false;
    return std::nullopt;
}

} // namespace

// to_chars without a precision writes the shortest text that reads back as the same double,
// whatever the locale: 0.1 gives "0.1".
std::string formatNumber(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return std::string();
    return std::string(buffer, end);
}

// Stops at the first convergent within the threshold. For 0.4 and a threshold of 0.01 the steps
// are 0/1, then 1/2 (off by 0.1), then 2/5, which is returned. The sign is set aside and put back
// on the numerator.
std::pair<long long, long long> fraction(double value, double errorThreshold) {
    if (!std::isfinite(value)) return {0, 1};
    bool negative = value < 0;
    double x = std::fabs(value);
    // Convergents h/k of the continued fraction of x.
    long long h0 = 0, h1 = 1, k0 = 1, k1 = 0;
    double rest = x;
    for (int step = 0; step < 64; ++step) {
        double whole = std::floor(rest);
        // Keeps the cast to long long in range. When this ends the first step, k1 is still 0 and
        // the result is 0/1.
        if (whole > 1e15) break;
        auto a = static_cast<long long>(whole);
        long long h2 = a * h1 + h0, k2 = a * k1 + k0;
        h0 = h1, h1 = h2, k0 = k1, k1 = k2;
        if (std::fabs(x - static_cast<double>(h1) / static_cast<double>(k1)) <= errorThreshold) break;
        double part = rest - whole;
        // Nothing is left to expand, and 1 / part would divide by zero or blow up a rounding
        // remainder.
        if (part < 1e-15) break;
        rest = 1 / part;
    }
    if (k1 == 0) return {0, 1};
    return {negative ? -h1 : h1, k1};
}

// A value that fails to read becomes none, which the second call passes through as none.
std::optional<std::string> TypedValueConverter::normalizedStringValue(std::string_view value) const {
    return stringValueFromTypedValue(typedValueFromStringValue(value));
}

std::optional<TypedValue>
TextValueConverter::typedValueFromStringValue(std::optional<std::string_view> value) const {
    if (!value) return std::nullopt;
    return TypedValue(std::string(*value));
}

std::optional<std::string>
TextValueConverter::stringValueFromTypedValue(const std::optional<TypedValue>& value) const {
    if (!value) return std::nullopt;
    if (auto* text = std::get_if<std::string>(&*value)) return *text;
    if (auto* country = std::get_if<CountryCode>(&*value)) return country->code;
    if (auto* integer = std::get_if<std::int64_t>(&*value)) return std::to_string(*integer);
    if (auto* real = std::get_if<double>(&*value)) return formatNumber(*real);
    return std::nullopt;
}

std::optional<TypedValue>
NumberValueConverter::typedValueFromStringValue(std::optional<std::string_view> value) const {
    if (!value) return std::nullopt;
    auto number = parseNumber(*value);
    if (!number) return std::nullopt;
    // Both limits are inclusive and are tested on the parsed number, before it is turned into an
    // integer.
    if (auto minimum = m_type.minimumNumberValue(); minimum && *number < *minimum) return std::nullopt;
    if (auto maximum = m_type.maximumNumberValue(); maximum && *number > *maximum) return std::nullopt;
    if (m_type.allowsFloats()) return TypedValue(*number);
    // Accepts quotients that come out whole, such as "6/2", and turns away "5/2". The bound of
    // 9.2e18 lies just under the largest 64-bit integer, so llround cannot overflow.
    if (std::fabs(*number - std::round(*number)) > 1e-9 || std::fabs(*number) > 9.2e18) return std::nullopt;
    return TypedValue(static_cast<std::int64_t>(std::llround(*number)));
}

std::optional<std::string>
NumberValueConverter::stringValueFromTypedValue(const std::optional<TypedValue>& value) const {
    if (!value) return std::nullopt;
    // Integers are written directly, since a detour through double would lose digits above 2^53.
    if (auto* integer = std::get_if<std::int64_t>(&*value)) return std::to_string(*integer);
    auto number = convertibleNumberOf(*value);
    if (!number) return std::nullopt;
    if (!m_type.allowsFloats()) {
        if (std::fabs(*number - std::round(*number)) > 1e-9) return std::nullopt;
        return std::to_string(std::llround(*number));
    }
    return formatNumber(*number);
}

std::optional<TypedValue>
SpeedValueConverter::typedValueFromStringValue(std::optional<std::string_view> value) const {
    if (!value) return std::nullopt;
    auto text = trimmed(*value);
    // "1/250 s" loses its unit, then the blank before it, and is read as 0.004.
    if (text.ends_with("s")) text = trimmed(text.substr(0, text.size() - 1));
    auto seconds = parseNumber(text);
    if (!seconds || *seconds < 0) return std::nullopt;
    return TypedValue(*seconds);
}

std::optional<std::string>
SpeedValueConverter::stringValueFromTypedValue(const std::optional<TypedValue>& value) const {
    if (!value) return std::nullopt;
    auto seconds = convertibleNumberOf(*value);
    if (!seconds || *seconds < 0) return std::nullopt;
    // Zero has no inverse and must leave here; a second or longer is written as a decimal, so 2.5
    // stays "2.5".
    if (*seconds == 0 || *seconds >= 1) return formatNumber(*seconds);
    auto inverse = 1 / *seconds;
    // The inverse of a decimal is seldom exactly whole, so the tolerance grows with it: 0.008
    // gives about 125 and is written "1/125". Other values go on to the general fraction.
    if (std::fabs(inverse - std::round(inverse)) <= 1e-6 * inverse)
        return "1/" + std::to_string(std::llround(inverse));
    auto [numerator, denominator] = fraction(*seconds);
    return std::to_string(numerator) + "/" + std::to_string(denominator);
}

std::optional<TypedValue>
BooleanValueConverter::typedValueFromStringValue(std::optional<std::string_view> value) const {
    if (!value) return std::nullopt;
    auto text = trimmed(*value);
    // The tag's own spellings are matched exactly and come before the common words, so they win
    // where the two disagree.
    if (text == m_true) return TypedValue(true);
    if (text == m_false) return TypedValue(false);
    if (auto parsed = parseBoolean(text)) return TypedValue(*parsed);
    return std::nullopt;
}

std::optional<std::string>
BooleanValueConverter::stringValueFromTypedValue(const std::optional<TypedValue>& value) const {
    if (!value) return std::nullopt;
    std::optional<bool> flag;
    // Integers other than 0 and 1 give none rather than counting as true.
    if (auto* boolean = std::get_if<bool>(&*value))
        flag = *boolean;
    else if (auto* text = std::get_if<std::string>(&*value))
        flag = *text == m_true    ? std::optional<bool>(true)
               : *text == m_false ? std::optional<bool>(false)
                                  : parseBoolean(*text);
    else if (auto* integer = std::get_if<std::int64_t>(&*value); integer && (*integer == 0 || *integer == 1))
        flag = *integer == 1;
    if (!flag) return std::nullopt;
    return *flag ? m_true : m_false;
}

std::optional<TypedValue>
CountryCodeValueConverter::typedValueFromStringValue(std::optional<std::string_view> value) const {
    if (!value) return std::nullopt;
    auto country = CountryCode::fromString(*value);
    if (!country) return std::nullopt;
    return TypedValue(*country);
}

std::optional<std::string>
CountryCodeValueConverter::stringValueFromTypedValue(const std::optional<TypedValue>& value) const {
    if (!value) return std::nullopt;
    if (auto* country = std::get_if<CountryCode>(&*value)) return country->code;
    // Text is written only if it is recognised as a country, and then as that country's code, not
    // as it was typed.
    if (auto* text = std::get_if<std::string>(&*value)) {
        if (auto country = CountryCode::fromString(*text)) return country->code;
    }
    return std::nullopt;
}

// A backslash is doubled only where it could be read as an escape: before a comma or another
// backslash, or at the end, where joining puts more text after it. So "a,b" becomes "a\,b", while
// "C:\x" stays unchanged.
std::string ListValueConverter::escapedElement(std::string_view element) {
    std::string escaped;
    for (std::size_t i = 0; i < element.size(); ++i) {
        const char c = element[i];
        if (c == ',') {
            escaped += "\\,";
        } else if (c == '\\' &&
                   (i + 1 == element.size() || element[i + 1] == ',' || element[i + 1] == '\\')) {
            escaped += "\\\\";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// Undoes escapedElement while splitting at bare commas: "a\,b,c" gives "a,b" and "c". A backslash
// before other characters is kept. There is at least one part, so empty text gives one empty part.
std::vector<std::string> ListValueConverter::unescapedParts(std::string_view text) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == ',' || text[i + 1] == '\\')) {
            parts.back() += text[++i];
        } else if (c == ',') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// Blank elements are skipped, and what is appended is never empty, so an empty result reliably
// means that no separator is due yet. Order and duplicates are kept.
std::string ListValueConverter::joinedString(const std::vector<std::string>& elements) {
    std::string joined;
    for (const auto& element : elements) {
        const std::string_view text = trimmed(element);
        if (text.empty()) continue;
        if (!joined.empty()) joined += separator;
        joined += escapedElement(text);
    }
    return joined;
}

// Trimming follows unescaping, and the view is copied into the result because the parts live only
// as long as the loop.
std::vector<std::string> ListValueConverter::elements(std::string_view text) {
    std::vector<std::string> result;
    for (const auto& part : unescapedParts(text)) {
        const std::string_view kept = trimmed(part);
        if (!kept.empty()) result.emplace_back(kept);
    }
    return result;
}

// Blank text gives an empty list, not none; none is kept for an absent value.
std::optional<TypedValue>
ListValueConverter::typedValueFromStringValue(std::optional<std::string_view> value) const {
    if (!value) return std::nullopt;
    return TypedValue(elements(*value));
}

std::optional<std::string>
ListValueConverter::stringValueFromTypedValue(const std::optional<TypedValue>& value) const {
    if (!value) return std::nullopt;
    // A plain string is taken as stored list text, so its bare commas separate elements; commas
    // inside the elements of a real list are escaped instead.
    if (auto* text = std::get_if<std::string>(&*value)) return joinedString(elements(*text));
    auto* list = std::get_if<std::vector<std::string>>(&*value);
    if (!list) return std::nullopt;
    return joinedString(*list);
}

} // namespace ledgerine
