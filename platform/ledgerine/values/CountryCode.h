#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ledgerine {

// An ISO 3166 country. `code` is the form a tag stores: three letters for IPTC, two or three
// for XMP; both forms read, and the form read is the form kept.
struct CountryCode {
    std::string code;

    // None when the text (letters in any case, spaces around) is no ISO 3166 code.
    static std::optional<CountryCode> fromString(std::string_view text);
    // Every country, by its three-letter code, in code order.
    static const std::vector<CountryCode>& allCases();

    std::string localizedName() const;
    std::string alpha2() const;
    std::string alpha3() const;

    friend bool operator==(const CountryCode&, const CountryCode&) = default;
    friend auto operator<=>(const CountryCode&, const CountryCode&) = default;
};

void to_json(nlohmann::json& json, const CountryCode& country);
void from_json(const nlohmann::json& json, CountryCode& country);

} // namespace ledgerine
