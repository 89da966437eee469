#include <foundation/NumberFormatter.h>

#include <foundation/IcuSupport.h>

#include <unicode/numfmt.h>

#include <algorithm>
#include <cmath>

namespace foundation {

using icu_support::toUnicode;
using icu_support::toUTF8;

struct NumberFormatter::Engine {
    std::unique_ptr<icu::NumberFormat> format;
};

NumberFormatter::NumberFormatter() = default;
NumberFormatter::~NumberFormatter() = default;

void NumberFormatter::invalidate() {
    m_engine.reset();
}

void NumberFormatter::setNumberStyle(Style style) {
    m_style = style;
    if (style == Style::decimal && m_maximumFractionDigits == 0) m_maximumFractionDigits = 3;
    invalidate();
}

void NumberFormatter::setMinimumFractionDigits(int digits) {
    m_minimumFractionDigits = std::clamp(digits, 0, 40);
    m_maximumFractionDigits = std::max(m_maximumFractionDigits, m_minimumFractionDigits);
    invalidate();
}

void NumberFormatter::setMaximumFractionDigits(int digits) {
    m_maximumFractionDigits = std::clamp(digits, 0, 40);
    m_minimumFractionDigits = std::min(m_minimumFractionDigits, m_maximumFractionDigits);
    invalidate();
}

void NumberFormatter::setMinimumIntegerDigits(int digits) {
    m_minimumIntegerDigits = std::clamp(digits, 0, 40);
    invalidate();
}

bool NumberFormatter::usesGroupingSeparator() const {
    return m_grouping.value_or(m_style == Style::decimal);
}

void NumberFormatter::setUsesGroupingSeparator(bool uses) {
    m_grouping = uses;
    invalidate();
}

void NumberFormatter::setLocale(Locale locale) {
    m_locale = std::move(locale);
    invalidate();
}

NumberFormatter::Engine* NumberFormatter::engine() const {
    if (m_engine) return m_engine->format ? m_engine.get() : nullptr;
    m_engine = std::make_unique<Engine>();
    static icu_support::FormatCache<icu::NumberFormat> formats;
    const bool grouping = usesGroupingSeparator();
    const std::string key =
        m_locale.identifier + '\n' + (grouping ? "g" : "-") + std::to_string(m_minimumFractionDigits) + '.' +
        std::to_string(m_maximumFractionDigits) + '.' + std::to_string(m_minimumIntegerDigits);
    m_engine->format = formats.make(key, [&]() -> std::unique_ptr<icu::NumberFormat> {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberFormat> format(
            icu::NumberFormat::createInstance(icu::Locale(m_locale.identifier.c_str()), status));
        if (U_FAILURE(status) || !format) return nullptr;
        format->setGroupingUsed(grouping);
        format->setMinimumFractionDigits(m_minimumFractionDigits);
        format->setMaximumFractionDigits(m_maximumFractionDigits);
        format->setMinimumIntegerDigits(m_minimumIntegerDigits);
        format->setLenient(false);
        return format;
    });
    return m_engine->format ? m_engine.get() : nullptr;
}

std::string NumberFormatter::string(double number) const {
    auto* current = engine();
    if (!current) return {};
    icu::UnicodeString text;
    current->format->format(number, text);
    return toUTF8(text);
}

std::string NumberFormatter::string(std::int64_t number) const {
    auto* current = engine();
    if (!current) return {};
    icu::UnicodeString text;
    current->format->format(static_cast<int64_t>(number), text);
    return toUTF8(text);
}

std::optional<double> NumberFormatter::number(std::string_view text) const {
    auto* current = engine();
    if (!current || text.empty()) return std::nullopt;
    icu::UnicodeString input = toUnicode(text);
    icu::Formattable result;
    icu::ParsePosition position(0);
    current->format->parse(input, result, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    double value = result.getDouble(status);
    if (U_FAILURE(status) || !std::isfinite(value)) return std::nullopt;
    if ((m_minimum && value < *m_minimum) || (m_maximum && value > *m_maximum)) return std::nullopt;
    return value;
}

} // namespace foundation
