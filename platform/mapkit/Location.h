#pragma once

#include <mapkit/LocationCoordinate2D.h>

#include <foundation/Date.h>

namespace mapkit {

// A fix: where, how high, how sure and when. Negative accuracies mean "not known", as on the platform;
// a location made from a coordinate alone has a known horizontal accuracy of 0 and an unknown vertical one.
class Location {
public:
    Location() = default;
    Location(double latitude, double longitude);
    Location(LocationCoordinate2D coordinate, double altitude, double horizontalAccuracy,
             double verticalAccuracy, foundation::Date timestamp);

    LocationCoordinate2D coordinate() const { return m_coordinate; }
    double altitude() const { return m_altitude; }
    double horizontalAccuracy() const { return m_horizontalAccuracy; }
    double verticalAccuracy() const { return m_verticalAccuracy; }
    // Degrees clockwise from north; negative when not known.
    double course() const { return m_course; }
    void setCourse(double course) { m_course = course; }
    foundation::Date timestamp() const { return m_timestamp; }

    // Great-circle distance in metres on a sphere of the Earth's mean radius.
    double distance(const Location& from) const;

    bool operator==(const Location&) const = default;

private:
    LocationCoordinate2D m_coordinate;
    double m_altitude{0};
    double m_horizontalAccuracy{0};
    double m_verticalAccuracy{-1};
    double m_course{-1};
    foundation::Date m_timestamp;
};

// The Earth's mean radius in metres: the sphere distances are measured on.
inline constexpr double earthMeanRadius = 6'371'008.8;

// Great-circle distance in metres between two coordinates (haversine, mean Earth radius).
double greatCircleDistance(LocationCoordinate2D a, LocationCoordinate2D b);

} // namespace mapkit
