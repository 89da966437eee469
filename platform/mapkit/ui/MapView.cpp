/*
 * Keeps the map's region, heading, annotations and selection, and changes them in answer to mouse,
 * wheel and touchpad input. A drag, scroll, wheel notch or pinch projects the current region,
 * works out a new centre and scale, and hands the resulting region to setRegion(), which clamps
 * it, places the annotation views again and tells the delegate. The heading is no part of the
 * projection: points are turned about the middle of the bounds after projecting, and turned back
 * before the inverse. m_annotations holds the order and m_views the view of each annotation, so
 * the two must change together.
 */
#include <mapkit/ui/MapView.h>

#include <mapkit/ui/Annotation.h>
#include <mapkit/ui/AnnotationView.h>
#include <mapkit/ui/GestureRecognizer.h>
#include <mapkit/ui/MapProjection_p.h>
#include <mapkit/ui/MapViewDelegate.h>
#include <mapkit/ui/MarkerAnnotationView.h>

#include <appkit/OutletTable.h>
#include <appkit/PropertyTable.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace mapkit {

namespace {
// Shared by registerActions() and the recogniser made in didInit(): the double click reaches
// zoomInAtClick() only while both use the same selector.
const foundation::Selector zoomInAtClickAction("mapViewZoomInAtClick:");
// Views kept per reuse identifier; more would only hold memory for maps that shrink their lists.
constexpr std::size_t reuseQueueLimit = 16;
// The margin showAnnotations() leaves around its annotations, and the least it zooms out to.
constexpr double showMarginFactor = 1.2;
// In degrees; for latitude that is a little over a kilometre.
constexpr double showMinimumDelta = 0.01;

// The delegate is held as a plain object, so one that does not implement MapViewDelegate counts as
// none, as does null.
MapViewDelegate* asDelegate(const Ref<foundation::Object>& object) {
    return dynamic_cast<MapViewDelegate*>(object.get());
}

// The consent of one side is enough. Each delegate is asked with its own recogniser first, and one
// of another type, or none, gives no consent.
bool recognizeTogether(GestureRecognizer& a, GestureRecognizer& b) {
    auto* da = dynamic_cast<GestureRecognizerDelegate*>(a.delegate().get());
    auto* db = dynamic_cast<GestureRecognizerDelegate*>(b.delegate().get());
    return (da && da->shouldRecognizeSimultaneously(a, b)) || (db && db->shouldRecognizeSimultaneously(b, a));
}
} // namespace

void MapView::registerProperties(appkit::PropertyTable& table) {
    // The names are bound to setters, not fields, so a value set by name gets the same checks and
    // redraw as one set in code.
    table.add("mapType", &MapView::setMapType);
    table.add("zoomEnabled", &MapView::setZoomEnabled);
    table.add("scrollEnabled", &MapView::setScrollEnabled);
    table.add("rotateEnabled", &MapView::setRotateEnabled);
    table.add("pitchEnabled", &MapView::setPitchEnabled);
    table.add("heading", &MapView::setHeading);
    table.add("showsScale", &MapView::setShowsScale);
    table.add("showsCompass", &MapView::setShowsCompass);
    table.add("showsZoomControls", &MapView::setShowsZoomControls);
}

void MapView::registerOutlets(appkit::OutletTable& table) {
    table.addSetter<MapView>("delegate", std::function<void(MapView&, const Ref<foundation::Object>&)>(
                                             [](MapView& view, const Ref<foundation::Object>& value) {
                                                 view.setDelegate(value);
                                             }));
}

void MapView::registerActions(foundation::ActionTable& table) {
    table.add(zoomInAtClickAction, &MapView::zoomInAtClick);
}

MapView::MapView() = default;

MapView::MapView(const graphics::Rect& frame) : appkit::View(frame) {}

void MapView::didInit() {
    Super::didInit();
    auto zoom = foundation::make<ClickGestureRecognizer>(selfRef(), zoomInAtClickAction);
    zoom->setNumberOfClicksRequired(2);
    addGestureRecognizer(zoom);
}

void MapView::setDelegate(const Ref<foundation::Object>& delegate) {
    // Setting the current delegate again must not rebuild the views.
    if (delegate == m_delegate.lock()) return;
    m_delegate = delegate;
    if (m_annotations.empty()) return;
    std::vector<Ref<AnnotationView>> added;
    for (const auto& annotation : m_annotations) {
        auto old = m_views[annotation.get()];
        // Read before retireView(), which clears the view's selected state. m_selected is left
        // alone, so the selection survives the change of delegate and no select or deselect call
        // is made.
        bool wasSelected = old && old->isSelected();
        // Retiring comes before making: the old view is then already in the reuse queue, and the
        // new delegate may dequeue it for this very annotation.
        retireView(old);
        auto view = makeView(annotation);
        view->setSelected(wasSelected);
        m_views[annotation.get()] = view;
        added.push_back(view);
    }
    placeAnnotationViews();
    // Told once with the whole list, after the views have their places.
    if (auto* d = asDelegate(delegate)) d->didAddAnnotationViews(*this, added);
}

// MARK: Region

bool MapView::setRegion(const CoordinateRegion& region, bool animated) {
    auto shown = region.clampedToWorld();
    if (!shown) return false;
    // Compared after clamping, so a request that ends at the region already shown succeeds
    // silently. This also stops the recursion when a delegate sets the same region again from
    // regionDidChange().
    if (*shown == m_region) return true;
    // The strong reference is held over both calls, so the delegate that heard of the start also
    // hears of the end, even if it is replaced or released in between.
    auto delegate = m_delegate.lock();
    if (auto* d = asDelegate(delegate)) d->regionWillChange(*this, animated);
    m_region = *shown;
    placeAnnotationViews();
    setNeedsDisplay();
    if (auto* d = asDelegate(delegate)) d->regionDidChange(*this, animated);
    return true;
}

bool MapView::setCenterCoordinate(LocationCoordinate2D center, bool animated) {
    return setRegion({center, m_region.span}, animated);
}

void MapView::showAnnotations(const std::vector<Ref<Annotation>>& annotations, bool animated) {
    // The limits start inside out, the least at plus infinity and the greatest at minus infinity,
    // so the first valid coordinate replaces both.
    double minLat = std::numeric_limits<double>::infinity(), maxLat = -minLat;
    double minLon = minLat, maxLon = -minLat;
    bool any = false;
    for (const auto& annotation : annotations) {
        if (!annotation) continue;
        addAnnotation(annotation);
        auto c = annotation->coordinate();
        // An annotation with an invalid coordinate is still added to the map, but has no say in
        // the region.
        if (!c.isValid()) continue;
        any = true;
        minLat = std::min(minLat, c.latitude);
        maxLat = std::max(maxLat, c.latitude);
        minLon = std::min(minLon, c.longitude);
        maxLon = std::max(maxLon, c.longitude);
    }
    if (!any) return;
    // Latitudes 10 and 20 give the centre 15 and a span of 10 * 1.2 = 12, one degree of margin on
    // either side. A single annotation has a difference of 0 and gets the minimum span instead.
    CoordinateRegion region{{(minLat + maxLat) / 2, (minLon + maxLon) / 2},
                            {std::max((maxLat - minLat) * showMarginFactor, showMinimumDelta),
                             std::max((maxLon - minLon) * showMarginFactor, showMinimumDelta)}};
    setRegion(region, animated);
}

// MARK: Appearance

void MapView::setMapType(MapType type) {
    m_mapType = type;
    setNeedsDisplay();
}

void MapView::setShowsScale(bool flag) {
    m_showsScale = flag;
    setNeedsDisplay();
}

void MapView::setShowsCompass(bool flag) {
    m_showsCompass = flag;
    setNeedsDisplay();
}

void MapView::setShowsZoomControls(bool flag) {
    m_showsZoomControls = flag;
    setNeedsDisplay();
}

// MARK: Annotations

void MapView::addAnnotation(const Ref<Annotation>& annotation) {
    // Identity decides: the same object is added once, while two annotations at one place are both
    // kept.
    if (!annotation || m_views.contains(annotation.get())) return;
    m_annotations.push_back(annotation);
    auto view = makeView(annotation);
    // Entered before the delegate is told, so viewFor() already finds the view inside
    // didAddAnnotationViews().
    m_views[annotation.get()] = view;
    placeView(*view, *annotation);
    setNeedsDisplay();
    if (auto* d = asDelegate(m_delegate.lock())) d->didAddAnnotationViews(*this, {view});
}

void MapView::addAnnotations(const std::vector<Ref<Annotation>>& annotations) {
    for (const auto& annotation : annotations)
        addAnnotation(annotation);
}

void MapView::removeAnnotation(const Ref<Annotation>& annotation) {
    auto found = std::find(m_annotations.begin(), m_annotations.end(), annotation);
    if (found == m_annotations.end()) return;
    // Deselecting needs the view, so it comes before the entry leaves m_views; otherwise the
    // delegate would get no didDeselect().
    if (m_selected.lock() == annotation) deselectAnnotation(annotation);
    m_annotations.erase(found);
    auto view = m_views.find(annotation.get());
    if (view != m_views.end()) {
        // Clears the view's annotation and may queue the view for reuse, so it must happen while
        // the map entry still holds it.
        retireView(view->second);
        m_views.erase(view);
    }
    setNeedsDisplay();
}

void MapView::removeAnnotations(const std::vector<Ref<Annotation>>& annotations) {
    // A copy: callers pass annotations() itself.
    auto doomed = annotations;
    for (const auto& annotation : doomed)
        removeAnnotation(annotation);
}

std::vector<Ref<Annotation>> MapView::selectedAnnotations() const {
    if (auto selected = m_selected.lock()) return {selected};
    return {};
}

void MapView::setSelectedAnnotations(const std::vector<Ref<Annotation>>& annotations) {
    for (const auto& annotation : annotations) {
        if (annotation && m_views.contains(annotation.get())) {
            selectAnnotation(annotation);
            return;
        }
    }
    // Reached when the list is empty or none of its members is on the map: the selection is then
    // cleared.
    if (auto selected = m_selected.lock()) deselectAnnotation(selected);
}

void MapView::selectAnnotation(const Ref<Annotation>& annotation, bool animated) {
    auto view = viewFor(annotation);
    // An annotation that is not on the map has no view and leaves the present selection as it is.
    if (!view) return;
    auto previous = m_selected.lock();
    if (previous == annotation) return;
    // The old selection goes first, so the delegate hears didDeselect() before didSelect().
    if (previous) deselectAnnotation(previous, animated);
    m_selected = annotation;
    view->setSelected(true, animated);
    setNeedsDisplay();
    if (auto* d = asDelegate(m_delegate.lock())) d->didSelect(*this, view);
}

void MapView::deselectAnnotation(const Ref<Annotation>& annotation, bool animated) {
    if (!annotation || m_selected.lock() != annotation) return;
    // Cleared before the delegate is called, so selectedAnnotations() is already empty inside
    // didDeselect().
    m_selected.reset();
    auto view = viewFor(annotation);
    if (!view) return;
    view->setSelected(false, animated);
    setNeedsDisplay();
    if (auto* d = asDelegate(m_delegate.lock())) d->didDeselect(*this, view);
}

Ref<AnnotationView> MapView::viewFor(const Ref<Annotation>& annotation) const {
    auto found = m_views.find(annotation.get());
    return found == m_views.end() ? nullptr : found->second;
}

Ref<AnnotationView> MapView::dequeueReusableAnnotationView(const std::string& identifier,
                                                           const Ref<Annotation>& annotation) {
    auto queue = m_reuseQueue.find(identifier);
    // Null tells the delegate that it has to make a view itself.
    if (queue == m_reuseQueue.end() || queue->second.empty()) return nullptr;
    // The view retired last is taken first. It leaves the queue here, so it cannot be handed out
    // twice.
    auto view = queue->second.back();
    queue->second.pop_back();
    view->prepareForReuse();
    view->setAnnotation(annotation);
    return view;
}

// Asks the delegate first and falls back to a marker, so callers can use the result without a null
// check.
Ref<AnnotationView> MapView::makeView(const Ref<Annotation>& annotation) {
    Ref<AnnotationView> view;
    if (auto* d = asDelegate(m_delegate.lock())) view = d->viewFor(*this, annotation);
    if (!view) view = foundation::make<MarkerAnnotationView>(annotation, std::string());
    // A delegate may return a view that carries another annotation or none; the map relies on the
    // view's annotation when a click selects it.
    if (view->annotation() != annotation) view->setAnnotation(annotation);
    return view;
}

void MapView::retireView(const Ref<AnnotationView>& view) {
    if (!view) return;
    view->setSelected(false);
    view->setAnnotation(nullptr);
    // Without an identifier no dequeue could ask for the view, so it is let go.
    if (view->reuseIdentifier().empty()) return;
    auto& queue = m_reuseQueue[view->reuseIdentifier()];
    // A view queued twice would end up shown for two annotations at once. Beyond the limit the
    // view is simply dropped.
    if (queue.size() < reuseQueueLimit && std::find(queue.begin(), queue.end(), view) == queue.end())
        queue.push_back(view);
}

void MapView::placeAnnotationViews() {
    for (const auto& annotation : m_annotations) {
        if (auto view = viewFor(annotation)) placeView(*view, *annotation);
    }
}

// Puts the view's anchor point on the coordinate and then shifts it by the offset, whose y counts
// downwards and so changes sign in an unflipped view. In a flipped view the point (100, 100),
// anchor (10, 20) and offset (0, -5) give the origin (90, 75).
void MapView::placeView(AnnotationView& view, const Annotation& annotation) {
    auto point = convertCoordinateToPoint(annotation.coordinate(), this);
    auto anchor = view.anchorPoint();
    auto offset = view.centerOffset();
    double dy = isFlipped() ? offset.y : -offset.y;
    view.setFrameOrigin({point.x - anchor.x + offset.x, point.y - anchor.y + dy});
}

void MapView::frameDidChange(graphics::Size oldSize) {
    Super::frameDidChange(oldSize);
    // The projection depends on the bounds, so the same region puts the annotations elsewhere
    // after a resize.
    placeAnnotationViews();
}

// MARK: Conversion

LocationCoordinate2D MapView::convertPointToCoordinate(graphics::Point point,
                                                       const appkit::View* fromView) const {
    auto local = fromView == this ? point : convertPointFrom(point, fromView);
    MapProjection projection(m_region, bounds(), isFlipped());
    if (projection.isEmpty()) return m_region.center;
    // The projection knows nothing of the heading, so the turn is taken off first;
    // convertCoordinateToPoint() adds it last.
    return projection.coordinate(unturned(local));
}

graphics::Point MapView::convertCoordinateToPoint(LocationCoordinate2D coordinate,
                                                  const appkit::View* toView) const {
    graphics::Point local = turned(MapProjection(m_region, bounds(), isFlipped()).point(coordinate));
    return toView == this ? local : convertPointTo(local, toView);
}

// MARK: Events

void MapView::addGestureRecognizer(const Ref<GestureRecognizer>& recognizer) {
    if (!recognizer ||
        std::find(m_recognizers.begin(), m_recognizers.end(), recognizer) != m_recognizers.end())
        return;
    // Attaching gives the recogniser the map as its view; removal attaches null to undo this.
    recognizer->attach(selfRef<appkit::View>());
    m_recognizers.push_back(recognizer);
}

void MapView::removeGestureRecognizer(const Ref<GestureRecognizer>& recognizer) {
    auto found = std::find(m_recognizers.begin(), m_recognizers.end(), recognizer);
    if (found == m_recognizers.end()) return;
    (*found)->attach(nullptr);
    m_recognizers.erase(found);
}

// Offers the event to the recognisers in the order they were added, then treats a single click
// that none of them took as a selection.
void MapView::deliverToRecognizers(const appkit::Event& event) {
    // A copy: an action may add or remove recognisers.
    auto recognizers = m_recognizers;
    std::vector<GestureRecognizer*> recognized;
    for (const auto& recognizer : recognizers) {
        if (!recognizer->isEnabled()) continue;
        // A new press starts from a clean state, whatever the last gesture left behind.
        if (event.type == appkit::EventType::leftMouseDown) recognizer->reset();
        if (!recognizer->handle(event)) continue;
        // Those already recognised for this event have precedence: a later one acts only if it may
        // go together with each of them.
        bool allowed = std::all_of(recognized.begin(), recognized.end(), [&](GestureRecognizer* other) {
            return recognizeTogether(*other, *recognizer);
        });
        if (allowed && recognizer->recognize()) recognized.push_back(recognizer.get());
    }
    // A click on an annotation view selects it and one elsewhere clears the selection. The second
    // click of a double click has a count of 2 and changes neither.
    if (event.type == appkit::EventType::leftMouseUp && recognized.empty() && event.clickCount == 1) {
        auto point = convertPointFrom(event.locationInWindow, nullptr);
        if (auto view = hitAnnotationView(point))
            selectAnnotation(view->annotation());
        else if (auto selected = m_selected.lock())
            deselectAnnotation(selected);
    }
}

void MapView::mouseDown(const appkit::Event& event) {
    const auto point = convertPointFrom(event.locationInWindow, nullptr);
    m_drag = Drag{point, point};
    deliverToRecognizers(event);
}

void MapView::mouseDragged(const appkit::Event& event) {
    if (!m_drag) return;
    const auto point = convertPointFrom(event.locationInWindow, nullptr);
    // From (10, 10) to (12, 12) is about 2.8 points and still a click; (13, 12) is about 3.6 and
    // starts the drag. Once moving, the distance no longer matters, so the pointer may come back
    // to its start.
    if (!m_drag->moving && std::hypot(point.x - m_drag->start.x, point.y - m_drag->start.y) < dragThreshold)
        return;
    // Set even when scrolling is off, which pan() checks: a press that wandered is still no click.
    m_drag->moving = true;
    // The last point is still the start on the first move, so the map also makes up the distance
    // held back by the threshold.
    pan({point.x - m_drag->last.x, point.y - m_drag->last.y});
    m_drag->last = point;
}

void MapView::mouseUp(const appkit::Event& event) {
    const bool dragged = m_drag && m_drag->moving;
    m_drag.reset();
    // A drag is no click: it neither selects nor counts towards a double click.
    if (dragged) {
        // The recognisers saw the press but will not see this release, so the half-finished click
        // is dropped.
        for (const auto& recognizer : m_recognizers)
            recognizer->reset();
        return;
    }
    deliverToRecognizers(event);
}

void MapView::scrollWheel(const appkit::Event& event) {
    // A touchpad's two fingers move the map, as a drag does; a wheel zooms.
    if (event.hasPreciseScrollingDeltas) {
        // pan() takes distances in the view's own y direction, hence the change of sign when y
        // runs up.
        pan({event.scrollingDeltaX, isFlipped() ? event.scrollingDeltaY : -event.scrollingDeltaY});
        return;
    }
    if (event.scrollingDeltaY == 0) return;
    // One notch of 40 zooms by the square root of 2, two by 2, and one the other way by its
    // inverse; smaller scrolls zoom in proportion.
    zoom(std::pow(zoomPerNotch, event.scrollingDeltaY / 40),
         convertPointFrom(event.locationInWindow, nullptr));
}

void MapView::rotate(const appkit::Event& event) {
    if (!m_rotateEnabled || !std::isfinite(event.rotation)) return;
    // Fingers turning counterclockwise turn the map with them: what was east of north comes up.
    setHeading(m_heading + event.rotation);
}

void MapView::setHeading(double degrees) {
    if (!std::isfinite(degrees)) return;
    // The remainder keeps the sign of its operand: 750 becomes 30, while -30 stays -30 and becomes
    // 330 below.
    degrees = std::fmod(degrees, 360);
    if (degrees < 0) degrees += 360;
    if (degrees == m_heading) return;
    m_heading = degrees;
    placeAnnotationViews();
    setNeedsDisplay();
    // The region itself is unchanged, so there is no regionWillChange(), but what the view shows
    // has moved.
    if (auto* d = asDelegate(m_delegate.lock())) d->regionDidChange(*this, false);
}

double MapView::turnRadians() const {
    // The map turns counterclockwise as the heading grows; a flipped view's y runs down.
    const double radians = m_heading * M_PI / 180;
    return isFlipped() ? -radians : radians;
}

graphics::Point MapView::turned(graphics::Point point) const {
    // An unturned map gives back the very same point, free of rounding.
    if (m_heading == 0) return point;
    const auto middle = bounds().center();
    const double angle = turnRadians(), dx = point.x - middle.x, dy = point.y - middle.y;
    // At heading 90 in an unflipped view, a point 10 to the right of the middle lands 10 above it,
    // so east is at the top.
    return {middle.x + dx * std::cos(angle) - dy * std::sin(angle),
            middle.y + dx * std::sin(angle) + dy * std::cos(angle)};
}

graphics::Point MapView::unturned(graphics::Point point) const {
    if (m_heading == 0) return point;
    const auto middle = bounds().center();
    // The same rotation by the opposite angle, which undoes turned(). The two must keep the same
    // middle and angle, or clicks and pins drift apart.
    const double angle = -turnRadians(), dx = point.x - middle.x, dy = point.y - middle.y;
    return {middle.x + dx * std::cos(angle) - dy * std::sin(angle),
            middle.y + dx * std::sin(angle) + dy * std::cos(angle)};
}

void MapView::magnify(const appkit::Event& event) {
    // A magnification of 0.1 zooms by 1.1; at -1 or below the factor is not positive and zoom()
    // ignores it.
    zoom(1 + event.magnification, convertPointFrom(event.locationInWindow, nullptr));
}

void MapView::pan(graphics::Size by) {
    if (!m_scrollEnabled) return;
    const MapProjection shown(m_region, bounds(), isFlipped());
    if (shown.isEmpty()) return;
    // The place under the pointer follows it, on the map as it is turned.
    const auto middle = bounds().center();
    // A distance has no place of its own, so it is measured from the middle, turned back there and
    // made a distance again.
    const auto along = unturned({middle.x + by.width, middle.y + by.height});
    by = {along.x - middle.x, along.y - middle.y};
    // The centre moves against the drag: 50 points to the right at 1600 points per unit take it
    // 0.03125 to the west. The sign of yPointsPerUnit() covers flipped views.
    setRegion(MapProjection::regionShowing(shown.centerX() - by.width / shown.pointsPerUnit(),
                                           shown.centerY() - by.height / shown.yPointsPerUnit(),
                                           shown.pointsPerUnit(), bounds()));
}

void MapView::zoom(double factor, graphics::Point about) {
    // Written as a negated comparison so that a factor that is not a number is refused too.
    if (!m_zoomEnabled || !(factor > 0) || !std::isfinite(factor)) return;
    const MapProjection shown(m_region, bounds(), isFlipped());
    if (shown.isEmpty()) return;
    // The offsets from the middle below are measured on the unturned map.
    about = unturned(about);
    const double scale = shown.pointsPerUnit() * factor;
    const double yScale = shown.yPointsPerUnit() * factor;
    // The spot of the square under the pointer stays there.
    const double x = shown.centerX() + (about.x - bounds().midX()) / shown.pointsPerUnit();
    const double y = shown.centerY() + (about.y - bounds().midY()) / shown.yPointsPerUnit();
    // With 1000 points per unit, a pointer 100 right of the middle is 0.1 from the centre.
    // Doubling the scale makes that 0.05, so the centre moves 0.05 towards the pointer.
    setRegion(MapProjection::regionShowing(x - (about.x - bounds().midX()) / scale,
                                           y - (about.y - bounds().midY()) / yScale, scale, bounds()));
}

std::string MapView::accessibilityValueDescription() const {
    // The region shown, edge to edge, which is wider or taller than the one asked for where the view's
    // shape differs.
    const MapProjection shown(m_region, bounds(), isFlipped());
    const auto region = shown.isEmpty() ? m_region
                                        : MapProjection::regionShowing(shown.centerX(), shown.centerY(),
                                                                       shown.pointsPerUnit(), bounds());
    char text[160];
    // The widest values in range take some 60 characters, well within the buffer.
    std::snprintf(text, sizeof text, "centre %.6f, %.6f, span %.6f by %.6f", region.center.latitude,
                  region.center.longitude, region.span.latitudeDelta, region.span.longitudeDelta);
    return text;
}

Ref<AnnotationView> MapView::hitAnnotationView(graphics::Point point) const {
    // Goes from the last added to the first, so where frames overlap the newest view gets the
    // click. Hidden and disabled views let it through to those beneath.
    for (auto annotation = m_annotations.rbegin(); annotation != m_annotations.rend(); ++annotation) {
        auto view = viewFor(*annotation);
        if (view && view->isEnabled() && !view->isHidden() && view->frame().contains(point)) return view;
    }
    return nullptr;
}

void MapView::zoomInAtClick(const Ref<foundation::Object>& sender) {
    if (!m_zoomEnabled) return;
    auto recognizer = foundation::dynamicCast<GestureRecognizer>(sender);
    // A sender that is not a recogniser has no location, so the zoom is then about the middle.
    auto point = recognizer ? recognizer->location(this) : bounds().center();
    auto span = m_region.span;
    // Unlike zoom(), this brings the clicked place to the centre. Halving takes a span of 40
    // degrees to 20, and setRegion() holds it at the smallest span allowed.
    setRegion({convertPointToCoordinate(point, this), {span.latitudeDelta / 2, span.longitudeDelta / 2}},
              true);
}

std::string MapView::accessibilityLabel() const {
    // A label given to the view takes precedence over the general word.
    if (auto label = View::accessibilityLabel(); !label.empty()) return label;
    return "Map";
}

std::string MapView::accessibilityHelp() const {
    // The region is the value description's: said once.
    std::string pins;
    for (const auto& annotation : m_annotations) {
        auto title = annotation->title();
        // Annotations without a title are skipped, so no stray separators appear; with no titles
        // at all the help is empty.
        if (!title || title->empty()) continue;
        pins += pins.empty() ? "" : ", ";
        pins += *title;
    }
    return pins;
}

} // namespace mapkit
