#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tagwright {

// The value type of a tag. Each case is one way a tag's stored string is read and edited;
// the tests below are what editors and formatters ask, the cases themselves are compared
// by identity (`type == TagType::speed`).
class TagType {
public:
    enum Case : std::uint8_t {
        string,  // free text
        integer, // a whole number without engine bounds
        int8u,
        int8s,
        int16u,
        int16s,
        int32u,
        int32s,
        int64u,
        int64s,
        real,      // a signed number with fraction
        urational, // an unsigned number with fraction (rationals)
        speed,     // an exposure time: stored in seconds, shown as a fraction
        boolean,
        countryCode, // an ISO 3166 country code
        base64Image, // "base64:" followed by the image bytes
        dateTime,    // "yyyy:MM:dd HH:mm:ss" with an optional zone
        date,        // "yyyy:MM:dd"
        time,        // "HH:mm:ss" with a zone
        partialTime, // "HH:mm:ss" without a zone (GPS time stamp)
        digitsTime,  // "HH:mm:ss" with a zone (IPTC time)
        binary,      // data no editor handles
    };

    constexpr TagType() = default;
    constexpr TagType(Case value) : m_case(value) {}

    static std::span<const TagType> allCases();
    static std::optional<TagType> fromRawValue(std::string_view rawValue);

    constexpr Case value() const { return m_case; }
    std::string_view rawValue() const;

    bool isString() const;
    bool isNumber() const;
    bool isInteger() const;
    bool isDate() const;
    bool isTime() const;
    bool isDateTime() const;
    bool allowsFloats() const;
    std::optional<double> minimumNumberValue() const;
    std::optional<double> maximumNumberValue() const;

    friend constexpr bool operator==(TagType, TagType) = default;

private:
    Case m_case{string};
};

void to_json(nlohmann::json& json, const TagType& type);
void from_json(const nlohmann::json& json, TagType& type);

} // namespace tagwright
