#pragma once

#include <mapkit/CoordinateRegion.h>

#include <vector>

// What the map views rely on beyond the platform's region type: its edges, containment, the "nothing
// stored" test and the region that fits a list of places. Equality of coordinates, spans and regions is
// the platform types' own exact ==. The edges are neither clamped to ±90 / ±180 nor wrapped.
namespace velloran {

// The fitted region is this much wider than the places' extent, and never narrower than the minimum.
inline constexpr double regionMarginFactor = 1.4;
inline constexpr double regionMinimumMarginDelta = 0.2;

double minLatitude(const mapkit::CoordinateRegion& region);
double maxLatitude(const mapkit::CoordinateRegion& region);
double minLongitude(const mapkit::CoordinateRegion& region);
double maxLongitude(const mapkit::CoordinateRegion& region);

// True when every edge of `other` lies within (or on) the same edge of `region`; a comparison with a
// value that is not a number fails.
bool contains(const mapkit::CoordinateRegion& region, const mapkit::CoordinateRegion& other);
// All four components exactly zero: what a map view reads when no region was stored.
bool isEmpty(const mapkit::CoordinateRegion& region);

// The region that holds the coordinates: the centre of their bounding box; with the margin each span is
// the extent times regionMarginFactor and at least regionMinimumMarginDelta, without it the extent. An
// empty list gives centre (0, 0) with minimum spans with the margin, and the empty region without it.
mapkit::CoordinateRegion regionFitting(const std::vector<mapkit::LocationCoordinate2D>& coordinates,
                                       bool useMargin);

} // namespace velloran
