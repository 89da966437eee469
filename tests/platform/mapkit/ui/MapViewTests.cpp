/*
 * Drives a MapView from outside and checks what it shows: a test sets a region, sends mouse,
 * wheel, pinch or rotation events, and reads the result back by converting points to coordinates.
 * Two conversions made before and after a gesture tell whether the place under the pointer or the
 * scale has changed, which the region's span alone would not show. Delegate calls are logged as
 * strings by a recorder, so their order can be compared in one expectation. The fixture resets the
 * run loop and the application before each test, and each test builds its own map. The map's y
 * axis runs up, so the larger y is further north while the map is not turned.
 */
#include <mapkit/ui/Annotation.h>
#include <mapkit/ui/AnnotationView.h>
#include <mapkit/ui/GestureRecognizer.h>
#include <mapkit/ui/MapView.h>
#include <mapkit/ui/MapViewDelegate.h>
#include <mapkit/ui/MarkerAnnotationView.h>
#include <mapkit/ui/Registration.h>

#include <appkit/Application.h>
#include <appkit/InterfaceRegistry.h>

#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using foundation::make;
using foundation::Ref;
using mapkit::CoordinateRegion;
using mapkit::LocationCoordinate2D;
using mapkit::MapView;

namespace {

class MapViewTest : public ::testing::Test {
protected:
    // GoogleTest runs this before each test on a fresh fixture, so time and application state left
    // by one test cannot reach the next.
    void SetUp() override {
        foundation::RunLoop::main().resetWithVirtualClock();
        appkit::Application::resetForTesting();
    }

    // The default view is 400 by 200 points, so its centre is (200, 100) and near the equator a
    // region of 20 by 40 degrees fills it at roughly 10 points per degree.
    static Ref<MapView> makeMap(double width = 400, double height = 200) {
        return make<MapView>(graphics::Rect(0, 0, width, height));
    }
    // An empty title is left unset rather than set to "", so the annotation counts as untitled,
    // which the accessibility test relies on.
    static Ref<mapkit::PointAnnotation> pin(double latitude, double longitude, std::string title = {}) {
        auto annotation = make<mapkit::PointAnnotation>(LocationCoordinate2D{latitude, longitude});
        if (!title.empty()) annotation->setTitle(title);
        return annotation;
    }
    // A click of `clicks` presses at a point of the map, as the window hands them on.
    static void click(MapView& map, graphics::Point point, int clicks = 1) {
        // Mouse events carry window coordinates, so the map's own point is converted to the
        // window's before it is sent.
        auto location = map.convertPointTo(point, nullptr);
        // Each press carries its running count: a double click arrives as down 1, up 1, down 2, up
        // 2, so a recognizer sees the first click of the pair before it can know of the second.
        for (int count = 1; count <= clicks; ++count) {
            map.mouseDown(appkit::Event::mouse(appkit::EventType::leftMouseDown, location, 0, count));
            map.mouseUp(appkit::Event::mouse(appkit::EventType::leftMouseUp, location, 0, count));
        }
    }
};

// Map delegate that logs each call in the order it arrives. Tests clear the log after their setup,
// so that an expectation covers only the calls it is about.
struct Recorder : foundation::Object, mapkit::MapViewDelegate {
    std::vector<std::string> events;
    // While false, viewFor answers null and the map falls back on a view of its own.
    bool giveViews{false};
    Ref<mapkit::AnnotationView> viewFor(MapView& map, const Ref<mapkit::Annotation>& annotation) override {
        events.push_back("viewFor");
        if (!giveViews) return nullptr;
        // The pool is asked first, and a new view is made only when it has none. Both use the
        // identifier "Plain", because a view can only be found again under the identifier it was
        // made with.
        if (auto reused = map.dequeueReusableAnnotationView("Plain", annotation)) return reused;
        return make<mapkit::AnnotationView>(annotation, std::string("Plain"));
    }
    void regionWillChange(MapView&, bool animated) override {
        events.push_back(animated ? "will animated" : "will");
    }
    void regionDidChange(MapView&, bool animated) override {
        events.push_back(animated ? "did animated" : "did");
    }
    // The view must still hold its annotation when the map calls this or didDeselect, since the
    // title is read through it; a view that has gone back to the pool holds none.
    void didSelect(MapView&, const Ref<mapkit::AnnotationView>& view) override {
        events.push_back("select " + view->annotation()->title().value_or(""));
    }
    void didDeselect(MapView&, const Ref<mapkit::AnnotationView>& view) override {
        events.push_back("deselect " + view->annotation()->title().value_or(""));
    }
};

} // namespace

TEST_F(MapViewTest, refusesARegionThatIsNotANumberAndClampsOneOutOfRange) {
    // Whatever a caller passes, the map only ever shows a sound region, and its delegate only hears of
    // regions it really shows.
    auto map = makeMap();
    auto recorder = make<Recorder>();
    map->setDelegate(recorder);
    CoordinateRegion sound{{45, 7}, {2, 4}};
    // The exact list below also shows that the animated flag reaches both calls, and that one
    // change gives one pair of them.
    EXPECT_TRUE(map->setRegion(sound, true));
    EXPECT_EQ(map->region(), sound);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"will animated", "did animated"}));

    recorder->events.clear();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One bad number among the four is enough to refuse the whole region, and infinity is refused
    // like NaN instead of being clamped. A refused call returns false, leaves the old region and
    // tells the delegate nothing.
    EXPECT_FALSE(map->setRegion({{nan, 7}, {2, 4}}));
    EXPECT_FALSE(map->setRegion({{45, 7}, {std::numeric_limits<double>::infinity(), 4}}));
    EXPECT_FALSE(map->setCenterCoordinate({45, nan}));
    EXPECT_EQ(map->region(), sound);
    EXPECT_TRUE(recorder->events.empty());

    // Finite values are brought into range: latitude 120 stops at 90, longitude 200 wraps round to
    // 200 - 360 = -160, and the spans 0 and -1 are raised to the minimum. The call succeeds, so
    // the delegate hears of it.
    EXPECT_TRUE(map->setRegion({{120, 200}, {0, -1}}));
    EXPECT_TRUE(map->region().isValid());
    EXPECT_EQ(map->region().center.latitude, 90);
    EXPECT_NEAR(map->region().center.longitude, -160, 1e-9);
    EXPECT_EQ(map->region().span.latitudeDelta, mapkit::CoordinateSpan::minimumDelta);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"will", "did"}));
}

TEST_F(MapViewTest, laysTheWorldInWebMercatorAtTheScaleThatShowsTheWholeRegion) {
    // Web Mercator keeps shapes: one scale both ways, so the region's tighter side fills the view and the
    // other shows more; parallels spread out towards the poles; no band beyond the world's top shows.
    auto degrees = [](double radians) { return radians * 180 / M_PI; };
    // The parallel half way up from the equator to 20°N in Mercator's measure.
    double northOf20 = degrees(std::atan(std::sinh(std::log(std::tan(M_PI / 4 + 10 * M_PI / 180)) / 2)));
    struct Row {
        std::string name;
        CoordinateRegion region;
        graphics::Point point;
        LocationCoordinate2D coordinate;
    };
    // In the wide rows, 40° across 400 points gives 10 points per degree, and 10° of latitude
    // needs only about half the height, so longitude sets the scale. With 40° by 40° the height is
    // the tighter side. Across the antimeridian, 179 + 10 = 189 comes back as -171. The last
    // region would reach 86°N, so the view's top stops at Mercator's limit instead.
    const Row rows[] = {
        {"the centre is the region's", {{48.85, 2.35}, {0.2, 0.4}}, {200, 100}, {48.85, 2.35}},
        {"a wide region's sides touch the edges", {{0, 0}, {10, 40}}, {400, 100}, {0, 20}},
        {"and west the same", {{0, 0}, {10, 40}}, {0, 100}, {0, -20}},
        {"a tall region's top touches the top", {{0, 0}, {40, 40}}, {200, 200}, {20, 0}},
        {"half way up is north of half the latitude", {{0, 0}, {40, 40}}, {200, 150}, {northOf20, 0}},
        {"across the antimeridian", {{0, 179}, {8, 20}}, {400, 100}, {0, -171}},
        {"no band beyond the world's top", {{85, 0}, {2, 40}}, {200, 200}, {85.0511287798066, 0}},
    };
    for (const auto& row : rows) {
        auto map = makeMap();
        map->setRegion(row.region);
        auto coordinate = map->convertPointToCoordinate(row.point, map.get());
        EXPECT_NEAR(coordinate.latitude, row.coordinate.latitude, 1e-9) << row.name;
        EXPECT_NEAR(coordinate.longitude, row.coordinate.longitude, 1e-9) << row.name;
        // Converting the result back must give the starting point, which ties the two conversions
        // to each other as well as to the table.
        auto back = map->convertCoordinateToPoint(coordinate, map.get());
        EXPECT_NEAR(back.x, row.point.x, 1e-6) << row.name;
        EXPECT_NEAR(back.y, row.point.y, 1e-6) << row.name;
    }
    // A tall region shows more longitude than it asks for, and the region as set is what the map keeps.
    auto map = makeMap();
    map->setRegion({{0, 0}, {40, 40}});
    // Here 200 points of height hold about 40.8° in Mercator's measure, so 400 points of width
    // show nearly 82° and the right edge lies near 41°E.
    EXPECT_GT(map->convertPointToCoordinate({400, 100}, map.get()).longitude, 20);
    EXPECT_EQ(map->region(), (CoordinateRegion{{0, 0}, {40, 40}}));

    // Through a superview's coordinates, and a map with no size maps everything to its centre.
    auto container = make<appkit::View>(graphics::Rect(0, 0, 600, 400));
    map = make<MapView>(graphics::Rect(100, 50, 400, 200));
    container->addSubview(map);
    map->setRegion({{0, 0}, {10, 40}});
    // The map's origin is at (100, 50) in the container, so (300, 150) there is the map's own
    // centre (200, 100). In the same way 20°E, at the map's right edge x = 400, becomes 500.
    auto centre = map->convertPointToCoordinate({300, 150}, container.get());
    EXPECT_NEAR(centre.latitude, 0, 1e-9);
    EXPECT_NEAR(centre.longitude, 0, 1e-9);
    auto east = map->convertCoordinateToPoint({0, 20}, container.get());
    EXPECT_NEAR(east.x, 500, 1e-9);
    EXPECT_NEAR(east.y, 150, 1e-9);
    auto empty = make<MapView>(graphics::Rect::zero());
    empty->setRegion({{10, 20}, {2, 4}});
    EXPECT_EQ(empty->convertPointToCoordinate({5, 5}, empty.get()), (LocationCoordinate2D{10, 20}));
}

TEST_F(MapViewTest, keepsAnnotationsByIdentityWithAViewOnEachCoordinate) {
    auto map = makeMap();
    map->setRegion({{0, 0}, {20, 40}});
    auto a = pin(0, 0, "a");
    auto b = pin(5, 10, "b");
    // The repeated pin and the null are skipped, so four entries leave two annotations in the
    // order they were first given.
    map->addAnnotations({a, b, a, nullptr});
    ASSERT_EQ(map->annotations().size(), 2u);
    EXPECT_EQ(map->annotations()[0], a);

    // Without a delegate each gets a marker whose tip stands on the coordinate, and follows the region.
    auto marker = std::dynamic_pointer_cast<mapkit::MarkerAnnotationView>(map->viewFor(b));
    ASSERT_TRUE(marker);
    // The anchor is measured from the view's own origin, so adding it to the frame's origin gives
    // the tip in the map's coordinates. The frame is read afresh on each call, since the map moves
    // the view.
    auto tip = [&] {
        return marker->frame().origin.offsetBy(marker->anchorPoint().x, marker->anchorPoint().y);
    };
    EXPECT_EQ(tip(), map->convertCoordinateToPoint({5, 10}, map.get()));
    // With the region centred on b, its tip must stand at the view's centre. Halving the frame
    // below moves that centre to (100, 50), and the marker has to follow without a new region
    // being set.
    map->setRegion({{5, 10}, {20, 40}});
    EXPECT_EQ(tip(), (graphics::Point{200, 100}));
    map->setFrameSize({200, 100});
    EXPECT_EQ(tip(), (graphics::Point{100, 50}));

    map->removeAnnotation(a);
    // Removing an annotation the map no longer holds changes nothing.
    map->removeAnnotation(a);
    EXPECT_EQ(map->annotations(), (std::vector<Ref<mapkit::Annotation>>{b}));
    EXPECT_FALSE(map->viewFor(a));
}

TEST_F(MapViewTest, asksItsDelegateForViewsAndReusesRemovedOnes) {
    auto map = makeMap();
    auto recorder = make<Recorder>();
    recorder->giveViews = true;
    auto a = pin(1, 1, "a");
    map->addAnnotation(a);
    EXPECT_TRUE(std::dynamic_pointer_cast<mapkit::MarkerAnnotationView>(map->viewFor(a)));

    // A new delegate is asked again for the annotations already shown.
    map->setDelegate(recorder);
    // Holding this reference keeps the view alive after the map lets go of it, so the later
    // comparison cannot match a new view that merely landed at the same address.
    auto first = map->viewFor(a);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->reuseIdentifier(), "Plain");
    EXPECT_FALSE(std::dynamic_pointer_cast<mapkit::MarkerAnnotationView>(first));

    map->removeAnnotation(a);
    // Removal takes the annotation from the view before it waits for reuse; otherwise a pooled
    // view would go on holding a pin that is no longer on the map.
    EXPECT_FALSE(first->annotation());
    auto b = pin(2, 2, "b");
    map->addAnnotation(b);
    // The recorder's viewFor dequeues the pooled view for b, and dequeuing also gives it the new
    // annotation. The pool is then empty, as the last expectation shows: a view in use is not
    // handed out twice.
    EXPECT_EQ(map->viewFor(b), first);
    EXPECT_EQ(first->annotation(), b);
    EXPECT_FALSE(map->dequeueReusableAnnotationView("Plain", b));
}

TEST_F(MapViewTest, selectsAtMostOneAnnotationByCodeOrByAClickOnItsView) {
    auto map = makeMap();
    map->setRegion({{0, 0}, {20, 40}});
    auto recorder = make<Recorder>();
    map->setDelegate(recorder);
    auto a = pin(0, -10, "a");
    auto b = pin(0, 10, "b");
    map->addAnnotations({a, b});
    // Adding the pins asked the recorder for views, so the log is cleared to leave only the
    // selection calls.
    recorder->events.clear();

    // The list may name several annotations, but only the first is selected: {b, a} selects b.
    map->setSelectedAnnotations({b, a});
    EXPECT_EQ(map->selectedAnnotations(), (std::vector<Ref<mapkit::Annotation>>{b}));
    EXPECT_TRUE(map->viewFor(b)->isSelected());

    // A click on a's marker head selects it; a click on open water selects nothing.
    auto head = map->viewFor(a)->frame().center();
    click(*map, head);
    EXPECT_EQ(map->selectedAnnotations(), (std::vector<Ref<mapkit::Annotation>>{a}));
    EXPECT_FALSE(map->viewFor(b)->isSelected());
    // The pins stand near x = 100 and x = 300 at half height, so this point in the lower right
    // corner is clear of both markers.
    click(*map, {390, 10});
    EXPECT_TRUE(map->selectedAnnotations().empty());
    // The old selection is given up before the new one is reported, and a selection made by code
    // is reported just like one made by a click.
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"select b", "deselect b", "select a", "deselect a"}));

    map->selectAnnotation(b);
    // Removing a selected annotation also takes it out of the selection, so the map does not keep
    // naming a pin it no longer has.
    map->removeAnnotation(b);
    EXPECT_TRUE(map->selectedAnnotations().empty());
}

TEST_F(MapViewTest, doubleClickZoomsInOnTheClickedPointThroughItsOwnRecognizer) {
    auto map = makeMap();
    map->setRegion({{0, 0}, {20, 40}});
    // A new map already holds one recognizer of its own, so one added by a caller comes after it.
    ASSERT_EQ(map->gestureRecognizers().size(), 1u);
    auto builtIn =
        std::dynamic_pointer_cast<mapkit::ClickGestureRecognizer>(map->gestureRecognizers().front());
    ASSERT_TRUE(builtIn);
    EXPECT_EQ(builtIn->numberOfClicksRequired(), 2);

    // The place has to be read before the click, because the same point shows another coordinate
    // once the map has zoomed.
    auto clicked = map->convertPointToCoordinate({300, 150}, map.get());
    click(*map, {300, 150});
    EXPECT_EQ(map->region(), (CoordinateRegion{{0, 0}, {20, 40}})) << "a single click does not zoom";
    click(*map, {300, 150}, 2);
    EXPECT_NEAR(map->region().center.latitude, clicked.latitude, 1e-9);
    EXPECT_NEAR(map->region().center.longitude, clicked.longitude, 1e-9);
    // A double click halves both spans, 20 by 40 to 10 by 20, and makes the clicked place the new
    // centre.
    EXPECT_EQ(map->region().span, (mapkit::CoordinateSpan{10, 20}));

    map->setZoomEnabled(false);
    click(*map, {300, 150}, 2);
    EXPECT_EQ(map->region().span, (mapkit::CoordinateSpan{10, 20}));
    // Zooming is switched on again first, so that only the missing recognizer can explain why the
    // next double click does nothing.
    map->setZoomEnabled(true);
    map->removeGestureRecognizer(builtIn);
    click(*map, {300, 150}, 2);
    EXPECT_EQ(map->region().span, (mapkit::CoordinateSpan{10, 20}));
}

namespace {
// Plays both the recognizer's target and its delegate: it counts the actions it receives, and its
// two flags decide whether a gesture may begin and whether it may share a click.
struct ClickTarget : foundation::Object, mapkit::GestureRecognizerDelegate {
    VL_OBJECT(ClickTarget, foundation::Object)
public:
    ClickTarget() = default;
    int clicks{0};
    bool allowBegin{true};
    bool allowTogether{false};
    void clicked(const Ref<foundation::Object>&) { ++clicks; }
    bool gestureRecognizerShouldBegin(mapkit::GestureRecognizer&) override { return allowBegin; }
    bool shouldRecognizeSimultaneously(mapkit::GestureRecognizer&, mapkit::GestureRecognizer&) override {
        return allowTogether;
    }
    // Actions are found by name, so this string must match the Selector given to the recognizer,
    // colon included.
    static void registerActions(foundation::ActionTable& table) {
        table.add("clicked:", &ClickTarget::clicked);
    }
};
} // namespace

TEST_F(MapViewTest, recognizersAskTheirDelegateAndShareAClickOnlyWhenAllowed) {
    auto map = makeMap();
    map->setRegion({{0, 0}, {20, 40}});
    auto target = make<ClickTarget>();
    auto own = make<mapkit::ClickGestureRecognizer>(target, foundation::Selector("clicked:"));
    // Asking for two clicks, as the built-in zoom does, makes both recognizers compete for the
    // same double click.
    own->setNumberOfClicksRequired(2);
    own->setDelegate(target);
    map->addGestureRecognizer(own);

    // The built-in zoom recognised first, so ours only runs when a delegate lets both recognise.
    click(*map, {200, 100}, 2);
    EXPECT_EQ(target->clicks, 0);
    target->allowTogether = true;
    click(*map, {200, 100}, 2);
    EXPECT_EQ(target->clicks, 1);
    EXPECT_EQ(own->location(map.get()), (graphics::Point{200, 100}));
    // Sharing is still allowed here, so the unchanged count and the failed state come from the
    // refusal to begin alone.
    target->allowBegin = false;
    click(*map, {200, 100}, 2);
    EXPECT_EQ(target->clicks, 1);
    EXPECT_EQ(own->state(), mapkit::GestureRecognizerState::failed);

    // A target that is gone receives nothing, and nothing breaks.
    target.reset();
    click(*map, {200, 100}, 2);
}

TEST_F(MapViewTest, graticuleStepGivesRoundStepsOfAtMostEightLines) {
    struct Row {
        double delta;
        double step;
    };
    // A step is the smallest round one that keeps to eight lines: 360 / 45 is exactly 8, while 180
    // needs at least 22.5 and takes 30, and 0.2 needs at least 0.025 and takes 0.05. A zero or
    // negative delta gives 90.
    const Row rows[] = {{360, 45}, {180, 30},   {100, 15},       {40, 5}, {8, 1},
                        {1, 0.2},  {0.2, 0.05}, {1e-5, 0.00001}, {0, 90}, {-1, 90}};
    for (const auto& row : rows) {
        // The tolerance grows with the step, since the steps run from 90 down to 0.00001 and one
        // fixed margin could not suit both ends.
        EXPECT_NEAR(MapView::graticuleStep(row.delta), row.step, row.step * 1e-9) << row.delta;
        if (row.delta > 0) {
            EXPECT_LE(row.delta / MapView::graticuleStep(row.delta), 8 + 1e-9) << row.delta;
        }
    }
}

TEST_F(MapViewTest, registersForInterfaceFilesWithItsProperties) {
    // Registration must come first, because the map is then created from its class name alone. Its
    // recognizer shows that a map made this way gets the same setup as one made directly.
    mapkit::registerClasses();
    auto made = std::dynamic_pointer_cast<MapView>(foundation::ClassRegistry::create("MapView"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->gestureRecognizers().size(), 1u);
    const auto* property = appkit::InterfaceRegistry::findProperty("MapView", "mapType");
    ASSERT_TRUE(property);
    EXPECT_EQ(property->kind, appkit::ValueKind::number);
    EXPECT_TRUE(appkit::InterfaceRegistry::findOutlet("MapView", "delegate"));
}

namespace {

// A press, moves of the pointer with the button down, and the release, as the window hands them on.
void drag(MapView& map, graphics::Point from, graphics::Point to) {
    auto at = [&](graphics::Point point) { return map.convertPointTo(point, nullptr); };
    map.mouseDown(appkit::Event::mouse(appkit::EventType::leftMouseDown, at(from)));
    // Four even moves, the last at the end point itself: from (100, 60) to (250, 140) the first
    // goes to (137.5, 80). The release then happens where the pointer already is.
    for (int step = 1; step <= 4; ++step) {
        const double t = step / 4.0;
        map.mouseDragged(
            appkit::Event::mouse(appkit::EventType::leftMouseDragged,
                                 at({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t})));
    }
    map.mouseUp(appkit::Event::mouse(appkit::EventType::leftMouseUp, at(to)));
}

void expectSamePlace(LocationCoordinate2D a, LocationCoordinate2D b, const char* what) {
    EXPECT_NEAR(a.latitude, b.latitude, 1e-6) << what;
    EXPECT_NEAR(a.longitude, b.longitude, 1e-6) << what;
}

} // namespace

TEST_F(MapViewTest, aDragMovesThePlaceUnderThePointerWithItAndKeepsTheScale) {
    auto map = makeMap();
    map->setRegion({{40, 10}, {20, 40}});
    Recorder recorder;
    // The recorder lives on the stack, so the reference gets a deleter that does nothing and must
    // not free it.
    auto delegate = Ref<Recorder>(&recorder, [](Recorder*) {});
    map->setDelegate(delegate);
    const auto grabbed = map->convertPointToCoordinate({100, 60}, map.get());
    // The scale is measured as the width in points of 10° of longitude, which Mercator keeps the
    // same at every latitude. The span would not do, as a drag north changes how many degrees of
    // latitude fit in the view.
    const double before = map->convertCoordinateToPoint({40, 20}, map.get()).x -
                          map->convertCoordinateToPoint({40, 10}, map.get()).x;
    drag(*map, {100, 60}, {250, 140});
    expectSamePlace(map->convertPointToCoordinate({250, 140}, map.get()), grabbed, "after the first drag");
    const double after = map->convertCoordinateToPoint({40, 20}, map.get()).x -
                         map->convertCoordinateToPoint({40, 10}, map.get()).x;
    EXPECT_NEAR(after, before, 1e-6) << "the drag zoomed";
    // Only the presence of an unanimated change is checked, not how often one is reported during
    // the drag.
    EXPECT_NE(std::find(recorder.events.begin(), recorder.events.end(), "did"), recorder.events.end());

    // A second drag goes on from where the first left the map.
    const auto second = map->convertPointToCoordinate({250, 140}, map.get());
    drag(*map, {250, 140}, {200, 100});
    expectSamePlace(map->convertPointToCoordinate({200, 100}, map.get()), second, "after the second drag");

    // A press that moves less than the threshold is a click: the map stays.
    const auto region = map->region();
    // One point short of the threshold, the press has to leave the region exactly as it was, not
    // merely close to it.
    drag(*map, {200, 100}, {200 + MapView::dragThreshold - 1, 100});
    EXPECT_EQ(map->region(), region);
    map->setScrollEnabled(false);
    drag(*map, {200, 100}, {50, 20});
    EXPECT_EQ(map->region(), region) << "moved with scrolling off";
}

TEST_F(MapViewTest, theWheelAndAPinchZoomAboutThePointerWhereZoomingIsOn) {
    struct Case {
        const char* name;
        appkit::Event event;
        double growth;
    };
    // The pointer is away from the view's centre on purpose: a zoom about the centre would give
    // the right growth but move the place under the pointer.
    const graphics::Point pointer{300, 50};
    // A scroll of 40 is one notch, and notches multiply: -80 divides the scale by zoomPerNotch
    // twice. A pinch gives 1 + its amount, so 0.25 grows the map to 1.25 and -0.2 shrinks it to
    // 0.8.
    const Case cases[] = {
        {"a notch up zooms in", appkit::Event::scroll(pointer, 0, 40), MapView::zoomPerNotch},
        {"two notches down zoom out", appkit::Event::scroll(pointer, 0, -80),
         1 / (MapView::zoomPerNotch * MapView::zoomPerNotch)},
        {"a pinch out", appkit::Event::magnify(pointer, 0.25), 1.25},
        {"a pinch in", appkit::Event::magnify(pointer, -0.2), 0.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = makeMap();
        map->setRegion({{40, 10}, {20, 40}});
        const auto under = map->convertPointToCoordinate(pointer, map.get());
        auto width = [&] {
            return map->convertCoordinateToPoint({40, 20}, map.get()).x -
                   map->convertCoordinateToPoint({40, 10}, map.get()).x;
        };
        const double before = width();
        auto event = c.event;
        if (event.type == appkit::EventType::magnify)
            map->magnify(event);
        else
            map->scrollWheel(event);
        EXPECT_NEAR(width() / before, c.growth, 1e-6);
        expectSamePlace(map->convertPointToCoordinate(pointer, map.get()), under, "under the pointer");

        map->setZoomEnabled(false);
        const auto region = map->region();
        if (event.type == appkit::EventType::magnify)
            map->magnify(event);
        else
            map->scrollWheel(event);
        EXPECT_EQ(map->region(), region) << "zoomed with zooming off";
    }
}

TEST_F(MapViewTest, zoomingOutStopsAtTheWholeWorldAndATouchpadScrollMovesTheMap) {
    auto map = makeMap(400, 200);
    map->setRegion({{0, 0}, {20, 40}});
    for (int notch = 0; notch < 30; ++notch)
        map->scrollWheel(appkit::Event::scroll({200, 100}, 0, -40));
    EXPECT_LE(map->region().span.longitudeDelta, 360 + 1e-9);
    // The upper bound alone would also pass if zooming out stopped early, so the span has to reach
    // 360° as well.
    EXPECT_NEAR(map->region().span.longitudeDelta, 360, 1e-6) << "not zoomed out to the whole world";

    map->setRegion({{0, 0}, {20, 40}});
    const auto under = map->convertPointToCoordinate({200, 100}, map.get());
    auto width = [&] {
        return map->convertCoordinateToPoint({0, 20}, map.get()).x -
               map->convertCoordinateToPoint({0, 10}, map.get()).x;
    };
    const double before = width();
    // Precise deltas move the content: 30 points right and 20 up (the map's y runs up).
    map->scrollWheel(appkit::Event::scroll({200, 100}, 30, -20, true));
    EXPECT_NEAR(width(), before, 1e-6) << "the scroll zoomed";
    // The place from (200, 100) is now at (230, 120): the content moves by +30 in x, and the delta
    // of -20 moves it up because y runs the other way.
    expectSamePlace(map->convertPointToCoordinate({230, 120}, map.get()), under, "after the scroll");
}

TEST_F(MapViewTest, describesTheRegionItShowsForTheScreen) {
    // Asked for a square region, the wide view shows more from east to west: the words give what it
    // shows, from edge to edge.
    auto map = makeMap(400, 200);
    map->setRegion({{48.8584, 2.2945}, {0.2, 0.2}});
    double latitude = 0, longitude = 0, latitudeDelta = 0, longitudeDelta = 0;
    // All four numbers must be read or the test stops here, since the comparisons below would
    // otherwise use the zeros they started with.
    ASSERT_EQ(std::sscanf(map->accessibilityValueDescription().c_str(), "centre %lf, %lf, span %lf by %lf",
                          &latitude, &longitude, &latitudeDelta, &longitudeDelta),
              4)
        << map->accessibilityValueDescription();
    const auto west = map->convertPointToCoordinate({0, 100}, map.get());
    const auto east = map->convertPointToCoordinate({400, 100}, map.get());
    const auto north = map->convertPointToCoordinate({200, 200}, map.get());
    const auto south = map->convertPointToCoordinate({200, 0}, map.get());
    EXPECT_NEAR(latitude, 48.8584, 1e-6);
    EXPECT_NEAR(longitude, 2.2945, 1e-6);
    EXPECT_NEAR(longitudeDelta, east.longitude - west.longitude, 1e-6);
    EXPECT_NEAR(latitudeDelta, std::abs(north.latitude - south.latitude), 1e-3);
    EXPECT_NEAR(latitudeDelta, 0.2, 1e-3);
    // At this latitude 0.2° of latitude is as tall as about 0.3° of longitude is wide, and the
    // view is twice as wide as tall, so it shows about 0.61°.
    EXPECT_GT(longitudeDelta, 0.5);
}

TEST_F(MapViewTest, aTurnOfTheFingersTurnsTheMapWhereRotatingIsOnAndDragsFollowTheTurn) {
    auto map = makeMap(400, 400);
    map->setRegion({{0, 0}, {40, 40}});
    const graphics::Point middle{200, 200};
    // Turned a quarter counterclockwise, as fingers turning counterclockwise turn it: east is up.
    map->rotate(appkit::Event::rotate(map->convertPointTo(middle, nullptr), 90));
    EXPECT_NEAR(map->heading(), 90, 1e-9);
    // With east up, north points left: 10°N lies about 98 points from the middle, at the same
    // height. Converting that point back must undo the turn.
    const auto north = map->convertCoordinateToPoint({10, 0}, map.get());
    EXPECT_LT(north.x, middle.x - 50) << "north is not to the left";
    EXPECT_NEAR(north.y, middle.y, 1e-6);
    const auto back = map->convertPointToCoordinate(north, map.get());
    EXPECT_NEAR(back.latitude, 10, 1e-6);
    EXPECT_NEAR(back.longitude, 0, 1e-6);

    const auto grabbed = map->convertPointToCoordinate({150, 120}, map.get());
    // The pointer moves along the screen's axes while the map's are turned by 90°, so the place
    // stays under it only if the movement is turned too.
    drag(*map, {150, 120}, {260, 230});
    expectSamePlace(map->convertPointToCoordinate({260, 230}, map.get()), grabbed,
                    "after a drag on the turn");

    map->setRotateEnabled(false);
    map->rotate(appkit::Event::rotate(map->convertPointTo(middle, nullptr), 45));
    EXPECT_NEAR(map->heading(), 90, 1e-9);
}

TEST_F(MapViewTest, readsToAnAssistiveTechnologyAsAnImageOfItsRegionAndItsPinsTitles) {
    // A screen reader hears what the map shows: where it is and how much it spans (its value description,
    // which the view dump reads too), then each titled pin, and the region only once.
    auto map = makeMap();
    ASSERT_TRUE(map->setRegion({{45.764, -4.8357}, {0.5, 1.25}}));
    EXPECT_EQ(map->accessibilityRole(), appkit::AccessibilityRole::image);
    EXPECT_EQ(map->accessibilityLabel(), "Map");
    // The check stops before the spans because the text gives what is shown, not what was asked:
    // this view shows about 1.43° of longitude for the 1.25° requested.
    EXPECT_TRUE(map->accessibilityValueDescription().starts_with("centre 45.764000, -4.835700, span "))
        << map->accessibilityValueDescription();
    EXPECT_EQ(map->accessibilityHelp(), "");
    map->addAnnotations({pin(45.76, -4.83, "Lyon"), pin(45.7, -4.9), pin(-33.9, 151.2, "Sydney")});
    // Titles come in the order the pins were added. The untitled pin leaves no gap or stray comma,
    // and Sydney is named although it lies far outside the region.
    EXPECT_EQ(map->accessibilityHelp(), "Lyon, Sydney");
    map->setAccessibilityLabel("Where the photo was taken");
    EXPECT_EQ(map->accessibilityLabel(), "Where the photo was taken");
}
