/*
 * Fits a region into a view's bounds on the unit Web Mercator square, where y grows northwards,
 * and converts coordinates to view points and back. The constructor settles the centre and scale
 * once and the conversions just read them; regionShowing() goes the other way, from a centre and a
 * scale to a region.
 */
#include <mapkit/ui/MapProjection_p.h>

#include <mapkit/WebMercator.h>

#include <algorithm>
#include <cmath>

namespace mapkit {

MapProjection::MapProjection(const CoordinateRegion& region, const graphics::Rect& bounds, bool flipped)
    : m_bounds(bounds), m_midX(bounds.midX()), m_midY(bounds.midY()) {
    m_centerX = WebMercator::x(wrappedLongitude(region.center.longitude));
    m_centerY = WebMercator::y(region.center.latitude);
    // Leaving here keeps the scale at 0, which isEmpty() reports and the conversions check before
    // dividing.
    if (bounds.width() <= 0 || bounds.height() <= 0 || !region.span.isValid()) return;
    double halfWidth = region.span.longitudeDelta / 360 / 2;
    double north = WebMercator::y(region.center.latitude + region.span.latitudeDelta / 2) - m_centerY;
    double south = m_centerY - WebMercator::y(region.center.latitude - region.span.latitudeDelta / 2);
    // Mercator stretches towards the poles, so the two halves differ in height; the taller one
    // must fit.
    double halfHeight = std::max(north, south);
    // A width of 400 points and a span of 90 degrees give 200 / 0.125 = 1600 points per unit.
    m_scale = bounds.width() / 2 / halfWidth;
    if (halfHeight > 0) m_scale = std::min(m_scale, bounds.height() / 2 / halfHeight);
    double halfView = bounds.height() / 2 / m_scale;
    m_centerY = halfView >= 0.5 ? 0.5 : std::clamp(m_centerY, halfView, 1 - halfView);
    m_yScale = flipped ? -m_scale : m_scale;
}

graphics::Point MapProjection::point(LocationCoordinate2D coordinate) const {
    if (isEmpty()) return {m_midX, m_midY};
    // Wrapping the difference takes the short way: from 170 to -170 is 20 degrees east, not 340
    // west.
    double dx = wrappedLongitude(coordinate.longitude - WebMercator::longitude(m_centerX)) / 360;
    return point(m_centerX + dx, WebMercator::y(coordinate.latitude));
}

LocationCoordinate2D MapProjection::coordinate(graphics::Point point) const {
    if (isEmpty()) return {WebMercator::latitude(m_centerY), WebMercator::longitude(m_centerX)};
    double x = m_centerX + (point.x - m_midX) / m_scale;
    double y = m_centerY + (point.y - m_midY) / m_yScale;
    return {WebMercator::latitude(y), wrappedLongitude(WebMercator::longitude(x))};
}

CoordinateRegion MapProjection::regionShowing(double centerX, double centerY, double pointsPerUnit,
                                              const graphics::Rect& bounds) {
    // No wider than the world once round.
    const double scale = std::max(pointsPerUnit, bounds.width());
    const double halfView = bounds.height() / 2 / scale;
    const double y = halfView >= 0.5 ? 0.5 : std::clamp(centerY, halfView, 1 - halfView);
    const LocationCoordinate2D center{WebMercator::latitude(y),
                                      wrappedLongitude(WebMercator::longitude(centerX))};
    const double north = WebMercator::latitude(std::min(1.0, y + halfView)) - center.latitude;
    const double south = center.latitude - WebMercator::latitude(std::max(0.0, y - halfView));
    // The smaller half, doubled, stays inside the view, so the constructor finds the same scale
    // again.
    return {center, {2 * std::min(north, south), bounds.width() / scale * 360}};
}

} // namespace mapkit
