#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>

namespace mapkit {

// A place in degrees, north and east positive.
struct LocationCoordinate2D {
    double latitude{0};
    double longitude{0};

    // Finite, latitude within ±90 and longitude within ±180.
    bool isValid() const;

    bool operator==(const LocationCoordinate2D&) const = default;
};

// What the platform hands out for "no coordinate"; it is not valid.
inline constexpr LocationCoordinate2D invalidCoordinate{-180, -180};

// Longitude taken into -180...180 (180 stays 180); a value that is not finite comes back unchanged.
double wrappedLongitude(double longitude);

void to_json(nlohmann::json& json, const LocationCoordinate2D& coordinate);
void from_json(const nlohmann::json& json, LocationCoordinate2D& coordinate);
std::size_t hashValue(const LocationCoordinate2D& coordinate);

} // namespace mapkit

template <> struct std::hash<mapkit::LocationCoordinate2D> {
    std::size_t operator()(const mapkit::LocationCoordinate2D& value) const {
        return mapkit::hashValue(value);
    }
};
