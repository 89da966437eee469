#pragma once

#include <ledgerine/values/TypedValueConverter.h>

#include <string>

namespace ledgerine {

// Dates in a fixed print format of the tokens yyyy, MM, dd, HH, mm, ss, ZZZZZ ("+01:00")
// and Z ("+0100"); any other character is printed as is. Reading is lenient: every stored
// form of the engine reads ("yyyy:MM:dd HH:mm:ss" with or without fraction and zone, partial
// XMP dates, ISO 8601 with "T" and "Z", a date alone, a time alone), whatever the format.
class DateTimeValueConverter final : public TypedValueConverter {
public:
    explicit DateTimeValueConverter(std::string format);

    const std::string& format() const { return m_format; }

    std::optional<ZonedDate> dateFromString(std::string_view value) const;
    std::string stringFromDate(const ZonedDate& date) const;

    std::optional<TypedValue> typedValueFromStringValue(std::optional<std::string_view> value) const override;
    std::optional<std::string>
    stringValueFromTypedValue(const std::optional<TypedValue>& value) const override;

private:
    std::string m_format;
};

} // namespace ledgerine
