#pragma once

#include <mapkit/CoordinateRegion.h>
#include <mapkit/Forward.h>
#include <mapkit/MapType.h>

#include <appkit/View.h>

#include <graphics/Color.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mapkit {

// A map as a model that draws itself. The world is laid on the bounds in Web Mercator, as on the
// platform's map, at the largest scale that shows the whole region given (MapProjection_p.h), which is
// what point and coordinate conversion use. There are no tiles: the map draws the water, then the land
// and country borders of the world atlas at the scale the visible span needs, a graticule whose spacing
// follows the span, the names of the most populous places in view, its annotations through their
// views, the scale, compass and zoom controls it is told to show, and the atlas's attribution. The
// first draw starts loading the shared atlas in the background; until it is loaded, or when it cannot
// be, the map draws its graticule alone. No label overlaps another, an ornament or a pin.
//
// The map types: the standard one, the muted one in lower contrast, and the imagery types, which have
// no imagery offline and so draw the standard map in a darker palette (the hybrid ones with the names).
//
// A region is only ever taken whole and sound: one with a component that is not a finite number is
// refused (the map keeps its region), and one out of range is brought into range (centre latitude held
// to ±90, longitude wrapped, spans held between a metre and the world). region() is the region as set;
// the view may show more of the world around it. Region changes reach the delegate at once; "animated"
// is passed on but nothing moves over time.
//
// Annotation views are made when annotations are added (asking the delegate; a marker when it gives
// none), placed on their coordinates whenever the region or the size changes, and drawn by the map; a
// removed annotation's view goes to a reuse queue under its reuse identifier. A double click zooms in
// on the clicked point through a click recogniser the map holds from the start.
//
// Where its owner enables them, the map moves with the person's hands: a drag, or a touchpad's two-finger
// scroll, moves it (scrolling), keeping the scale; a mouse wheel's notch or a touchpad's pinch zooms about
// the pointer, which keeps the place under it (zooming). Each move sets the region, which the delegate
// hears of; nothing is stored.
class MapView : public appkit::View {
    VL_OBJECT(MapView, appkit::View)
public:
    static void registerProperties(appkit::PropertyTable& table);
    static void registerOutlets(appkit::OutletTable& table);

    Ref<foundation::Object> delegate() const { return m_delegate.lock(); }
    // A new delegate is asked again for the views of the annotations already on the map.
    void setDelegate(const Ref<foundation::Object>& delegate);

    // Region
    const CoordinateRegion& region() const { return m_region; }
    // False when the region was refused.
    bool setRegion(const CoordinateRegion& region, bool animated = false);
    LocationCoordinate2D centerCoordinate() const { return m_region.center; }
    bool setCenterCoordinate(LocationCoordinate2D center, bool animated = false);
    // Adds the annotations that are not on the map yet and shows all of the given ones with a margin.
    void showAnnotations(const std::vector<Ref<Annotation>>& annotations, bool animated = false);

    // An assistive technology reads the map as an image: its region and its pins' titles.
    appkit::AccessibilityRole accessibilityRole() const override { return appkit::AccessibilityRole::image; }
    std::string accessibilityLabel() const override;
    std::string accessibilityHelp() const override;

    // Appearance and interaction
    MapType mapType() const { return m_mapType; }
    void setMapType(MapType type);
    bool isZoomEnabled() const { return m_zoomEnabled; }
    void setZoomEnabled(bool flag) { m_zoomEnabled = flag; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool flag) { m_scrollEnabled = flag; }
    bool isRotateEnabled() const { return m_rotateEnabled; }
    void setRotateEnabled(bool flag) { m_rotateEnabled = flag; }
    // The compass direction at the top of the view, in degrees clockwise from north (0 up to 360); the
    // map turns about its middle. Conversions, drags and zooms follow the turn.
    double heading() const { return m_heading; }
    void setHeading(double degrees);
    bool isPitchEnabled() const { return m_pitchEnabled; }
    void setPitchEnabled(bool flag) { m_pitchEnabled = flag; }
    bool showsScale() const { return m_showsScale; }
    void setShowsScale(bool flag);
    bool showsCompass() const { return m_showsCompass; }
    void setShowsCompass(bool flag);
    bool showsZoomControls() const { return m_showsZoomControls; }
    void setShowsZoomControls(bool flag);

    // Annotations, in the order added.
    const std::vector<Ref<Annotation>>& annotations() const { return m_annotations; }
    void addAnnotation(const Ref<Annotation>& annotation);
    void addAnnotations(const std::vector<Ref<Annotation>>& annotations);
    void removeAnnotation(const Ref<Annotation>& annotation);
    void removeAnnotations(const std::vector<Ref<Annotation>>& annotations);
    // As on the platform, at most one annotation is selected: setting a list selects its first member
    // that is on the map.
    std::vector<Ref<Annotation>> selectedAnnotations() const;
    void setSelectedAnnotations(const std::vector<Ref<Annotation>>& annotations);
    void selectAnnotation(const Ref<Annotation>& annotation, bool animated = false);
    void deselectAnnotation(const Ref<Annotation>& annotation, bool animated = false);

    // Annotation views: the one shown for an annotation (none when it is not on the map), and a view
    // from the reuse queue for the delegate to fill in.
    Ref<AnnotationView> viewFor(const Ref<Annotation>& annotation) const;
    Ref<AnnotationView> dequeueReusableAnnotationView(const std::string& identifier,
                                                      const Ref<Annotation>& annotation);

    // Conversion between points of a view (window coordinates for none) and coordinates on the map.
    // A map without width or height maps every point to its centre.
    LocationCoordinate2D convertPointToCoordinate(graphics::Point point, const appkit::View* fromView) const;
    graphics::Point convertCoordinateToPoint(LocationCoordinate2D coordinate,
                                             const appkit::View* toView) const;

    // Gesture recognisers, handed the map's mouse events in order.
    const std::vector<Ref<GestureRecognizer>>& gestureRecognizers() const { return m_recognizers; }
    void addGestureRecognizer(const Ref<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const Ref<GestureRecognizer>& recognizer);

    // The graticule's spacing in degrees for a span: the round step that gives at most eight lines.
    static double graticuleStep(double delta);
    // The colours of a map type: the water (the backdrop), the land, the borders and the graticule.
    static graphics::Color backdropColor(MapType type);
    static graphics::Color landColor(MapType type);
    static graphics::Color borderColor(MapType type);
    static graphics::Color graticuleColor(MapType type);
    // The attribution the map draws over the atlas.
    static constexpr const char* attribution = "Natural Earth";

    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;
    void mouseDown(const appkit::Event& event) override;
    void mouseDragged(const appkit::Event& event) override;
    void mouseUp(const appkit::Event& event) override;
    void scrollWheel(const appkit::Event& event) override;
    void magnify(const appkit::Event& event) override;
    // A touchpad's turn turns the map with the fingers, where rotating is on.
    void rotate(const appkit::Event& event) override;
    // The region shown, edge to edge, in words: "centre LAT, LON, span LAT_DELTA by LON_DELTA" in degrees.
    std::string accessibilityValueDescription() const override;

    // How far the pointer moves with the button down before the press is a drag, not a click.
    static constexpr double dragThreshold = 3;
    // How much one wheel notch (a scroll of 40 points) zooms in.
    static constexpr double zoomPerNotch = 1.4142135623730951;

protected:
    MapView();
    explicit MapView(const graphics::Rect& frame);
    void didInit() override;
    void frameDidChange(graphics::Size oldSize) override;

    static void registerActions(foundation::ActionTable& table);

private:
    void zoomInAtClick(const Ref<foundation::Object>& sender);
    // Moves the map by the distance in points, or zooms it by the factor about a point of the view
    // (above 1 the map grows), as the enabled interaction allows.
    void pan(graphics::Size by);
    void zoom(double factor, graphics::Point about);
    // A point of the view where it lies on the map before the turn, and where a point of the unturned map
    // shows.
    graphics::Point unturned(graphics::Point point) const;
    graphics::Point turned(graphics::Point point) const;
    // The turn in the view's own coordinates, in radians.
    double turnRadians() const;
    void deliverToRecognizers(const appkit::Event& event);
    Ref<AnnotationView> makeView(const Ref<Annotation>& annotation);
    void placeAnnotationViews();
    void placeView(AnnotationView& view, const Annotation& annotation);
    void retireView(const Ref<AnnotationView>& view);
    Ref<AnnotationView> hitAnnotationView(graphics::Point point) const;
    // Asks the shared atlas to load, to draw again when it has.
    void startLoadingAtlas();

    Weak<foundation::Object> m_delegate;
    CoordinateRegion m_region{{0, 0},
                              {CoordinateSpan::maximumLatitudeDelta, CoordinateSpan::maximumLongitudeDelta}};
    MapType m_mapType{MapType::standard};
    bool m_zoomEnabled{true};
    bool m_scrollEnabled{true};
    bool m_rotateEnabled{true};
    bool m_pitchEnabled{true};
    double m_heading{0};
    bool m_showsScale{false};
    bool m_showsCompass{true};
    bool m_showsZoomControls{false};
    std::vector<Ref<Annotation>> m_annotations;
    std::map<const Annotation*, Ref<AnnotationView>> m_views;
    std::map<std::string, std::vector<Ref<AnnotationView>>> m_reuseQueue;
    Weak<Annotation> m_selected;
    std::vector<Ref<GestureRecognizer>> m_recognizers;
    // A draw found the atlas still to load and asked to hear when it is.
    bool m_awaitingAtlas{false};
    // The press that may become a drag: where it went down and where the map has followed it to.
    struct Drag {
        graphics::Point start;
        graphics::Point last;
        bool moving{false};
    };
    std::optional<Drag> m_drag;
};

} // namespace mapkit
