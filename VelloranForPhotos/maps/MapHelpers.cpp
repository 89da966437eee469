/*
 * Works out the edges of a region from its centre and span, and builds containment and fitting on
 * plain degree arithmetic. The functions share no state and can be called in any order.
 */
#include <VelloranForPhotos/maps/MapHelpers.h>

#include <algorithm>

namespace velloran {

double minLatitude(const mapkit::CoordinateRegion& region) {
    return region.center.latitude - region.span.latitudeDelta * 0.5;
}

double maxLatitude(const mapkit::CoordinateRegion& region) {
    return region.center.latitude + region.span.latitudeDelta * 0.5;
}

double minLongitude(const mapkit::CoordinateRegion& region) {
    return region.center.longitude - region.span.longitudeDelta * 0.5;
}

double maxLongitude(const mapkit::CoordinateRegion& region) {
    return region.center.longitude + region.span.longitudeDelta * 0.5;
}

bool contains(const mapkit::CoordinateRegion& region, const mapkit::CoordinateRegion& other) {
    return maxLongitude(other) <= maxLongitude(region) && minLongitude(region) <= minLongitude(other) &&
           maxLatitude(other) <= maxLatitude(region) && minLatitude(region) <= minLatitude(other);
}

bool isEmpty(const mapkit::CoordinateRegion& region) {
    // An exact comparison, so a region centred on (0, 0) with a real span does not count as empty.
    return region.center.latitude == 0 && region.center.longitude == 0 && region.span.latitudeDelta == 0 &&
           region.span.longitudeDelta == 0;
}

mapkit::CoordinateRegion regionFitting(const std::vector<mapkit::LocationCoordinate2D>& coordinates,
                                       bool useMargin) {
    if (coordinates.empty() && !useMargin) return {};
    // The bounds start inside out so that the first place replaces them. With no places the
    // extents are -180 and -360, which gives centre (0, 0), and the minimum below replaces the
    // negative spans.
    double minLat = 90, maxLat = -90, minLon = 180, maxLon = -180;
    for (const auto& coordinate : coordinates) {
        if (coordinate.latitude < minLat) minLat = coordinate.latitude;
        if (coordinate.longitude < minLon) minLon = coordinate.longitude;
        if (coordinate.latitude > maxLat) maxLat = coordinate.latitude;
        if (coordinate.longitude > maxLon) maxLon = coordinate.longitude;
    }
    double latitudeExtent = maxLat - minLat;
    double longitudeExtent = maxLon - minLon;
    mapkit::CoordinateSpan span{latitudeExtent, longitudeExtent};
    if (useMargin) {
        // An extent of 10 degrees becomes 14. An extent of 0.1 would become 0.14 and is raised to
        // 0.2, so a single place still gets a visible area.
        span.latitudeDelta = std::max(latitudeExtent * regionMarginFactor, regionMinimumMarginDelta);
        span.longitudeDelta = std::max(longitudeExtent * regionMarginFactor, regionMinimumMarginDelta);
    }
    return {{maxLat - latitudeExtent * 0.5, maxLon - longitudeExtent * 0.5}, span};
}

} // namespace velloran
