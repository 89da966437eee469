/*
 * Checks, wraps, hashes and converts coordinates to and from JSON.
 */
#include <mapkit/LocationCoordinate2D.h>

#include <nlohmann/json.hpp>

#include <cmath>

namespace mapkit {

bool LocationCoordinate2D::isValid() const {
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90 &&
           std::abs(longitude) <= 180;
}

double wrappedLongitude(double longitude) {
    if (!std::isfinite(longitude) || (longitude >= -180 && longitude <= 180)) return longitude;
    // Shifted by 180 so the remainder counts from the western edge: 190 gives 10 and then -170.
    // fmod keeps the sign, so -190 gives -10, is lifted to 350 and ends as 170.
    double wrapped = std::fmod(longitude + 180, 360);
    if (wrapped < 0) wrapped += 360;
    return wrapped - 180;
}

void to_json(nlohmann::json& json, const LocationCoordinate2D& coordinate) {
    json = {{"latitude", coordinate.latitude}, {"longitude", coordinate.longitude}};
}

void from_json(const nlohmann::json& json, LocationCoordinate2D& coordinate) {
    // at() throws when a key is missing, so an absent value is not read as 0.
    coordinate.latitude = json.at("latitude").get<double>();
    coordinate.longitude = json.at("longitude").get<double>();
}

std::size_t hashValue(const LocationCoordinate2D& coordinate) {
    std::size_t seed = std::hash<double>()(coordinate.latitude);
    return seed ^
           (std::hash<double>()(coordinate.longitude) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

} // namespace mapkit
