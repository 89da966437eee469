#pragma once

#include <mapkit/Forward.h>

#include <vector>

namespace mapkit {

// What a map asks of, and tells, its delegate. Any object can be the delegate; the map calls these when
// it also derives from this class.
class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;

    // The view for an annotation; none gives the map's default marker.
    virtual Ref<AnnotationView> viewFor(MapView& mapView, const Ref<Annotation>& annotation) {
        return nullptr;
    }
    virtual void didAddAnnotationViews(MapView& mapView, const std::vector<Ref<AnnotationView>>& views) {}
    virtual void regionWillChange(MapView& mapView, bool animated) {}
    virtual void regionDidChange(MapView& mapView, bool animated) {}
    virtual void didSelect(MapView& mapView, const Ref<AnnotationView>& view) {}
    virtual void didDeselect(MapView& mapView, const Ref<AnnotationView>& view) {}
};

} // namespace mapkit
