#pragma once

#include <mapkit/Location.h>

#include <optional>
#include <string>

namespace mapkit {

// What a geocoder knows of a place: where it is and how it is named, from the most precise field to the
// country. Fields the source does not give stay empty.
struct Placemark {
    std::optional<Location> location;
    std::optional<std::string> name; // the place's own name ("Toulouse")
    std::optional<std::string> subLocality;
    std::optional<std::string> locality;           // the town or city
    std::optional<std::string> administrativeArea; // state, region or province
    std::optional<std::string> country;            // the country's name, in the user's language
    std::optional<std::string> isoCountryCode;     // two letters, upper case
    // The gazetteer's weight of the place (its population); 0 when not known.
    long long population{0};

    bool operator==(const Placemark&) const = default;
};

} // namespace mapkit
