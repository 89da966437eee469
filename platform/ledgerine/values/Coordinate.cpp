/*
 * Checks coordinates and converts them to and from JSON; reading applies the same check, so a
 * place out of range ends in an exception.
 */
#include <ledgerine/values/Coordinate.h>

#include <nlohmann/json.hpp>

#include <cmath>

namespace ledgerine {

bool Coordinate::isValid() const {
    // The limits themselves are valid, so 90 and -180 pass. Altitude has no range but must be
    // finite when present.
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90 &&
           std::fabs(longitude) <= 180 && (!altitude || std::isfinite(*altitude));
}

void to_json(nlohmann::json& json, const Coordinate& coordinate) {
    json = nlohmann::json{{"latitude", coordinate.latitude}, {"longitude", coordinate.longitude}};
    if (coordinate.altitude) json["altitude"] = *coordinate.altitude;
}

void from_json(const nlohmann::json& json, Coordinate& coordinate) {
    coordinate.latitude = json.at("latitude").get<double>();
    coordinate.longitude = json.at("longitude").get<double>();
    // A missing altitude and an explicit null both read as none; a missing latitude or longitude
    // throws from at().
    auto altitude = json.find("altitude");
    coordinate.altitude = altitude == json.end() || altitude->is_null()
                              ? std::nullopt
                              : std::optional<double>(altitude->get<double>());
    // The fields are already overwritten here, so a caller that catches this must not use the
    // coordinate.
    if (!coordinate.isValid())
        throw nlohmann::json::other_error::create(501, "coordinate out of range", &json);
}

const std::vector<tagwright::TagName>& locationTagNames() {
    static const std::vector<tagwright::TagName> names{
        {"GPS", "GPSLatitude"},     {"GPS", "GPSLatitudeRef"}, {"GPS", "GPSLongitude"},
        {"GPS", "GPSLongitudeRef"}, {"GPS", "GPSAltitude"},    {"GPS", "GPSAltitudeRef"},
    };
    return names;
}

} // namespace ledgerine
