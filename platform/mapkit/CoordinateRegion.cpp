/*
 * Checks map regions given in degrees, brings finite ones within the world's limits, and moves
 * them to and from JSON. Validity is a strict test that joins the centre's and the span's own,
 * while clamping repairs what it can. The JSON of a region nests that of its centre and span,
 * which the library finds through their own conversion functions.
 */
#include <mapkit/CoordinateRegion.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace mapkit {

bool CoordinateSpan::isValid() const {
    return std::isfinite(latitudeDelta) && std::isfinite(longitudeDelta) && latitudeDelta > 0 &&
           longitudeDelta > 0 && latitudeDelta <= maximumLatitudeDelta &&
           longitudeDelta <= maximumLongitudeDelta;
}

bool CoordinateRegion::isValid() const {
    return center.isValid() && span.isValid();
}

std::optional<CoordinateRegion> CoordinateRegion::clampedToWorld() const {
    // Checked first because std::clamp lets a NaN through, both of its comparisons being false.
    if (!std::isfinite(center.latitude) || !std::isfinite(center.longitude) ||
        !std::isfinite(span.latitudeDelta) || !std::isfinite(span.longitudeDelta))
        return std::nullopt;
    CoordinateRegion region;
    region.center.latitude = std::clamp(center.latitude, -90.0, 90.0);
    region.center.longitude = wrappedLongitude(center.longitude);
    // A delta of 0 or less rises to 1e-5, and one of 200 falls to 180.
    region.span.latitudeDelta =
        std::clamp(span.latitudeDelta, CoordinateSpan::minimumDelta, CoordinateSpan::maximumLatitudeDelta);
    region.span.longitudeDelta =
        std::clamp(span.longitudeDelta, CoordinateSpan::minimumDelta, CoordinateSpan::maximumLongitudeDelta);
    return region;
}

void to_json(nlohmann::json& json, const CoordinateSpan& span) {
    json = {{"latitudeDelta", span.latitudeDelta}, {"longitudeDelta", span.longitudeDelta}};
}

void from_json(const nlohmann::json& json, CoordinateSpan& span) {
    // A missing key or a value that is no number throws; the range is not checked, so isValid is
    // left to the caller.
    span.latitudeDelta = json.at("latitudeDelta").get<double>();
    span.longitudeDelta = json.at("longitudeDelta").get<double>();
}

void to_json(nlohmann::json& json, const CoordinateRegion& region) {
    json = {{"center", region.center}, {"span", region.span}};
}

void from_json(const nlohmann::json& json, CoordinateRegion& region) {
    region.center = json.at("center").get<LocationCoordinate2D>();
    region.span = json.at("span").get<CoordinateSpan>();
}

} // namespace mapkit
