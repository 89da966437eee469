/*
 * Builds location fixes and measures the distance between them with the haversine formula on a
 * sphere. Location::distance() compares coordinates only, so altitude plays no part.
 */
#include <mapkit/Location.h>

#include <cmath>
#include <numbers>

namespace mapkit {

namespace {
double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}
} // namespace

Location::Location(double latitude, double longitude)
    : m_coordinate{latitude, longitude}, m_timestamp(foundation::Date::now()) {}

// The course has no parameter here and stays unknown until setCourse() is called.
Location::Location(LocationCoordinate2D coordinate, double altitude, double horizontalAccuracy,
                   double verticalAccuracy, foundation::Date timestamp)
    : m_coordinate(coordinate), m_altitude(altitude), m_horizontalAccuracy(horizontalAccuracy),
      m_verticalAccuracy(verticalAccuracy), m_timestamp(timestamp) {}

double Location::distance(const Location& from) const {
    return greatCircleDistance(m_coordinate, from.m_coordinate);
}

double greatCircleDistance(LocationCoordinate2D a, LocationCoordinate2D b) {
    double phi1 = radians(a.latitude);
    double phi2 = radians(b.latitude);
    double dPhi = phi2 - phi1;
    // The difference needs no wrapping: the squared sine of its half repeats every 360 degrees, so
    // 358 degrees apart measures the same as 2.
    double dLambda = radians(b.longitude - a.longitude);
    double h = std::sin(dPhi / 2) * std::sin(dPhi / 2) +
               std::cos(phi1) * std::cos(phi2) * std::sin(dLambda / 2) * std::sin(dLambda / 2);
    // Rounding can push h a hair past 1 for antipodes.
    h = std::fmin(1.0, std::fmax(0.0, h));
    return 2 * earthMeanRadius * std::asin(std::sqrt(h));
}

} // namespace mapkit
