#pragma once

#include <foundation/Locale.h>
#include <foundation/Object.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// Numbers to text and back through ICU, in the formatter's locale. `none` writes digits only (no grouping);
// `decimal` groups thousands as the locale does. number(from:) accepts only text it reads in full, and
// only a number within the minimum and maximum when they are set; writing a number ignores them.
class NumberFormatter : public Object {
    VL_OBJECT(NumberFormatter, Object)

public:
    enum class Style { none, decimal };

    Style numberStyle() const { return m_style; }
    void setNumberStyle(Style style);
    int minimumFractionDigits() const { return m_minimumFractionDigits; }
    void setMinimumFractionDigits(int digits);
    int maximumFractionDigits() const { return m_maximumFractionDigits; }
    void setMaximumFractionDigits(int digits);
    int minimumIntegerDigits() const { return m_minimumIntegerDigits; }
    void setMinimumIntegerDigits(int digits);
    bool usesGroupingSeparator() const;
    void setUsesGroupingSeparator(bool uses);
    const Locale& locale() const { return m_locale; }
    void setLocale(Locale locale);
    // None leaves that side unbounded.
    std::optional<double> minimum() const { return m_minimum; }
    void setMinimum(std::optional<double> minimum) { m_minimum = minimum; }
    std::optional<double> maximum() const { return m_maximum; }
    void setMaximum(std::optional<double> maximum) { m_maximum = maximum; }

    std::string string(double number) const;
    std::string string(std::int64_t number) const;
    std::optional<double> number(std::string_view text) const;

    ~NumberFormatter() override;

protected:
    NumberFormatter();

private:
    struct Engine;
    Engine* engine() const;
    void invalidate();

    Style m_style{Style::none};
    int m_minimumFractionDigits{0};
    int m_maximumFractionDigits{0};
    int m_minimumIntegerDigits{1};
    std::optional<bool> m_grouping;
    std::optional<double> m_minimum;
    std::optional<double> m_maximum;
    Locale m_locale{Locale::current()};
    mutable std::unique_ptr<Engine> m_engine;
};

} // namespace foundation
