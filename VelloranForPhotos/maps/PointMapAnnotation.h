#pragma once

#include <mapkit/Location.h>
#include <mapkit/ui/Annotation.h>

#include <optional>
#include <string_view>

namespace velloran {

// One place on a map, without texts: the photo's GPS position in the viewer, a chosen place without a
// direction in the location search.
class PointMapAnnotation : public mapkit::Annotation {
    VL_OBJECT(PointMapAnnotation, mapkit::Annotation)
public:
    // The reuse identifier of its annotation views.
    static std::string_view defaultIdentifier() { return staticClassName(); }

    const std::optional<mapkit::Location>& location() const { return m_location; }
    mapkit::LocationCoordinate2D coordinate() const override { return m_coordinate; }
    void setCoordinate(mapkit::LocationCoordinate2D coordinate) { m_coordinate = coordinate; }

protected:
    explicit PointMapAnnotation(const mapkit::Location& location)
        : m_location(location), m_coordinate(location.coordinate()) {}

private:
    std::optional<mapkit::Location> m_location;
    mapkit::LocationCoordinate2D m_coordinate;
};

} // namespace velloran
