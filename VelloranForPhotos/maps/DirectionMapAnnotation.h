#pragma once

#include <ledgerine/location/Location.h>

#include <mapkit/Location.h>
#include <mapkit/ui/Annotation.h>

#include <graphics/Bitmap.h>
#include <graphics/Forward.h>
#include <graphics/Image.h>

#include <optional>
#include <string_view>

namespace velloran {

// A place with a viewing direction. It draws its own picture: a translucent cone of 36 degrees around the
// direction with a ray along it, under a white-ringed red dot on the place; without a direction only
// the dot.
class DirectionMapAnnotation : public mapkit::Annotation {
    VL_OBJECT(DirectionMapAnnotation, mapkit::Annotation)
public:
    static std::string_view defaultIdentifier() { return staticClassName(); }
    // The picture's side in pixels, and the cone's radius as a part of it.
    static constexpr int imageSide = 320;
    static constexpr double coneRadiusFraction = 0.4;
    static constexpr double coneHalfAngle = 18;

    const std::optional<mapkit::Location>& location() const { return m_location; }
    mapkit::LocationCoordinate2D coordinate() const override { return m_coordinate; }
    void setCoordinate(mapkit::LocationCoordinate2D coordinate) { m_coordinate = coordinate; }
    // Degrees clockwise from north.
    const std::optional<double>& direction() const { return m_direction; }
    void setDirection(std::optional<double> direction) { m_direction = direction; }

    // The picture as pixels, and as an image for an annotation view; none when it could not be drawn.
    std::optional<graphics::Bitmap> cgImage() const;
    std::optional<graphics::Image> nsImage() const;
    // Draws the picture into a square of imageSide points whose y axis points up.
    void drawDirectionImage(graphics::GraphicsContext& context) const;

protected:
    explicit DirectionMapAnnotation(const mapkit::Location& location)
        : m_location(location), m_coordinate(location.coordinate()) {}
    // A chosen place, looking in its direction.
    explicit DirectionMapAnnotation(const ledgerine::Location& kitLocation)
        : DirectionMapAnnotation(
              mapkit::Location(kitLocation.coordinate.latitude, kitLocation.coordinate.longitude)) {
        m_direction = kitLocation.direction;
    }

private:
    std::optional<mapkit::Location> m_location;
    std::optional<double> m_direction;
    mapkit::LocationCoordinate2D m_coordinate;
};

} // namespace velloran
