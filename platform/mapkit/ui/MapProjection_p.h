#pragma once

// Private to the map view: how it lays the world on its bounds. Not a public header.

#include <mapkit/CoordinateRegion.h>

#include <graphics/Geometry.h>

namespace mapkit {

// The Web Mercator square laid on a view's bounds at one scale both ways, so that shapes keep their
// proportions, as the platform's map does: the largest scale at which the whole region shows, with its
// centre in the middle. While the world is taller than the view, the centre moves as far as it takes to
// show no band beyond the square's northern or southern edge. Longitude wraps: the square repeats east
// and west without end.
class MapProjection {
public:
    MapProjection(const CoordinateRegion& region, const graphics::Rect& bounds, bool flipped);

    // No width or no height: every coordinate is the centre of the bounds.
    bool isEmpty() const { return m_scale <= 0; }
    const graphics::Rect& bounds() const { return m_bounds; }
    double pointsPerUnit() const { return m_scale; }

    // A spot of the square (not wrapped) in the view.
    graphics::Point point(double x, double y) const {
        return {m_midX + (x - m_centerX) * m_scale, m_midY + (y - m_centerY) * m_yScale};
    }
    // A coordinate the short way round from the centre.
    graphics::Point point(LocationCoordinate2D coordinate) const;
    LocationCoordinate2D coordinate(graphics::Point point) const;

    // The square's span of the bounds, x not wrapped (it may run past 0 or 1).
    double minX() const { return m_centerX - m_bounds.width() / 2 / m_scale; }
    double maxX() const { return m_centerX + m_bounds.width() / 2 / m_scale; }
    double minY() const { return m_centerY - m_bounds.height() / 2 / m_scale; }
    double maxY() const { return m_centerY + m_bounds.height() / 2 / m_scale; }
    double visibleLongitudeDelta() const { return isEmpty() ? 0 : m_bounds.width() / m_scale * 360; }
    // The spot of the square in the middle of the bounds (y after the hold at the square's edges).
    double centerX() const { return m_centerX; }
    double centerY() const { return m_centerY; }
    // How far down the view a point of y moves for one unit of the square: negative when not flipped.
    double yPointsPerUnit() const { return m_yScale; }

    // The region whose projection on the bounds has its middle at the spot (x wrapped; y held where
    // no band beyond the square shows) and the scale, as far as the world allows: what a drag or a zoom
    // of the map leads to, so that a move keeps the scale and a zoom the spot under the pointer.
    static CoordinateRegion regionShowing(double centerX, double centerY, double pointsPerUnit,
                                          const graphics::Rect& bounds);

private:
    graphics::Rect m_bounds;
    double m_midX{0};
    double m_midY{0};
    double m_centerX{0.5};
    double m_centerY{0.5};
    double m_scale{0};
    // The scale with the sign that a flipped view's y needs.
    double m_yScale{0};
};

} // namespace mapkit
