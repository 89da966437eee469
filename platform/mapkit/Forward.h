/*
 * Names the map types without defining them, so that a header which just points to them need not
 * include their definitions, and brings foundation's Ref and Weak into mapkit.
 */
#pragma once

#include <foundation/Forward.h>

namespace mapkit {

using foundation::Ref;
using foundation::Weak;

struct LocationCoordinate2D;
struct CoordinateSpan;
struct CoordinateRegion;
class Location;
class Gazetteer;
class PlaceListReader;
struct Topology;
class TopoJSONReader;
struct WebMercator;
class WorldAtlas;
// Fixing the underlying type makes the enum usable by value from here on; its definition must
// repeat int.
enum class MapType : int;
class Annotation;
class PointAnnotation;
class AnnotationView;
class MarkerAnnotationView;
class GestureRecognizer;
class GestureRecognizerDelegate;
class ClickGestureRecognizer;
class MapView;
class MapViewDelegate;
class Geocoder;
class LocalSearch;

} // namespace mapkit
