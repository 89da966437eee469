#pragma once

#include <mapkit/LocationCoordinate2D.h>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace mapkit {

// The extent of a region in degrees.
struct CoordinateSpan {
    double latitudeDelta{0};
    double longitudeDelta{0};

    // The widest span a map shows: pole to pole, all the way round.
    static constexpr double maximumLatitudeDelta = 180;
    static constexpr double maximumLongitudeDelta = 360;
    // The narrowest, about a metre: a map cannot show a region of no extent.
    static constexpr double minimumDelta = 1e-5;

    // Both deltas finite, above zero and no wider than the world.
    bool isValid() const;

    bool operator==(const CoordinateSpan&) const = default;
};

// A centre and a span; its edges lie half a span either side of the centre.
struct CoordinateRegion {
    LocationCoordinate2D center;
    CoordinateSpan span;

    // A valid centre and a valid span.
    bool isValid() const;
    // The region as a map can show it: none when any component is not a finite number; otherwise the
    // centre latitude held to ±90, the longitude wrapped into ±180 and each delta held between
    // CoordinateSpan::minimumDelta and the world's. A region within those limits comes back unchanged.
    std::optional<CoordinateRegion> clampedToWorld() const;

    bool operator==(const CoordinateRegion&) const = default;
};

void to_json(nlohmann::json& json, const CoordinateSpan& span);
void from_json(const nlohmann::json& json, CoordinateSpan& span);
void to_json(nlohmann::json& json, const CoordinateRegion& region);
void from_json(const nlohmann::json& json, CoordinateRegion& region);

} // namespace mapkit
