#pragma once

#include <ledgerine/values/Coordinate.h>
#include <ledgerine/values/TextLocation.h>

#include <mapkit/Placemark.h>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace ledgerine {

// A chosen place: its coordinate, the direction the camera looked in, its name and its address words.
struct Location {
    Coordinate coordinate;
    // Degrees clockwise from north, in [0, 360).
    std::optional<double> direction;
    std::optional<std::string> name;
    TextLocation textLocation;

    // The location of a placemark; none when the placemark has no valid coordinate.
    static std::optional<Location> fromPlacemark(const mapkit::Placemark& placemark);

    // What reading accepts: a coordinate on the globe and, when there is one, a finite direction.
    bool isValid() const;

    friend bool operator==(const Location&, const Location&) = default;
};

// {"coordinate":{..},"direction":..,"name":..,"textLocation":{..}}, absent fields left out. Reading
// refuses a coordinate off the globe and a direction that is not finite (foundation::Error).
void to_json(nlohmann::json& json, const Location& location);
void from_json(const nlohmann::json& json, Location& location);

} // namespace ledgerine
