#pragma once

namespace mapkit {

// The projection of the platform's maps, on a unit square: x runs east from the antimeridian (0) round
// to it again (1), y north from the square's southern edge (0) to its northern one (1), which lie at the
// latitude where the square closes, about 85.05°. Latitudes beyond it are drawn on the edge.
struct WebMercator {
    static constexpr double maximumLatitude = 85.05112877980659;

    // Not wrapped: longitudes past ±180 give x outside 0 ... 1.
    static double x(double longitude) { return (longitude + 180) / 360; }
    static double y(double latitude);
    static double longitude(double x) { return x * 360 - 180; }
    // Within ±maximumLatitude for any y.
    static double latitude(double y);
};

} // namespace mapkit
