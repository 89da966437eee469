#pragma once

#include <tagwright/TagName.h>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace ledgerine {

// A place as words: the IPTC location fields of a photo.
struct TextLocation {
    std::optional<std::string> sublocation;
    std::optional<std::string> city;
    std::optional<std::string> state;
    std::optional<std::string> country;
    std::optional<std::string> countryCode;

    // True when no field holds more than blanks.
    bool isEmpty() const;
    // The non-blank fields from the most precise to the country: "Tour Eiffel, Paris, France".
    // The state is left out when a city is given; the code only when there is no country name.
    std::string shortFormattedAddress() const;

    friend bool operator==(const TextLocation&, const TextLocation&) = default;
};

// One key per field, absent fields left out.
void to_json(nlohmann::json& json, const TextLocation& location);
void from_json(const nlohmann::json& json, TextLocation& location);

// The IPTC tags of a text location, in field order: sub-location, city, province or state,
// country name, country code.
const std::vector<tagwright::TagName>& iptcLocationTagNames();

} // namespace ledgerine
