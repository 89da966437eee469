/*
 * Exercises a map view that is handed out from a shared pool, remembers its region in the user
 * defaults under an autosave name, and follows the map type setting. Views come from popView and
 * go back through pushView, so the tests check both what survives that round trip and what is
 * cleared. The other tests cover zooming to annotations, selection, the double-click action and a
 * rendered snapshot. Pool and defaults outlive a single view, which is why the fixture resets
 * shared state around each test.
 */
#include <VelloranForPhotos/kit/UserDefaultsKeys.h>
#include <VelloranForPhotos/maps/MapRegistration.h>
#include <VelloranForPhotos/maps/PointMapAnnotation.h>
#include <VelloranForPhotos/maps/SyncRegionMapView.h>

#include "platform/quillet/FreshSettings.h"

#include <mapkit/ui/MapViewDelegate.h>

#include <appkit/Application.h>

#include <quillet/TypedUserDefaults.h>

#include <graphics/CairoContext.h>

#include <foundation/RunLoop.h>
#include <foundation/UserDefaults.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using foundation::make;
using foundation::Ref;
using mapkit::CoordinateRegion;
using mapkit::MapType;
using velloran::PointMapAnnotation;
using velloran::SyncRegionMapView;
namespace Keys = quillet::UserDefaultsKeys;

namespace {

class SyncRegionMapViewTest : public ::testing::Test {
protected:
    // m_settings is constructed before this runs, so the reset starts from the fixture's settings.
    // Without it a view left in the pool by one test could be popped by the next.
    void SetUp() override {
        foundation::RunLoop::main().resetWithVirtualClock();
        appkit::Application::resetForTesting();
        SyncRegionMapView::resetPoolForTesting();
    }
    // Runs before m_settings is destroyed, so the pool is reset while the fixture's settings still
    // exist.
    void TearDown() override { SyncRegionMapView::resetPoolForTesting(); }

    static Ref<mapkit::Annotation> pin(double latitude, double longitude) {
        return make<PointMapAnnotation>(mapkit::Location(latitude, longitude));
    }
    // Matches on the middle of the key, whatever name stands before it, so a region written under
    // an unexpected or empty name is found too. One saved region accounts for four keys.
    static std::vector<std::string> storedRegionKeys() {
        std::vector<std::string> keys;
        auto stored = foundation::UserDefaults::standard()->dictionaryRepresentation();
        for (const auto& [key, value] : stored.items()) {
            if (key.find("MapCenter") != std::string::npos) keys.push_back(key);
        }
        return keys;
    }
    // Writes the four keys directly instead of through a view. The values are JSON so that a test
    // can also store texts and nulls, which a view's own region could not hold.
    static void storeRegion(const std::string& name, const nlohmann::json& latitude,
                            const nlohmann::json& longitude, const nlohmann::json& latitudeDelta,
                            const nlohmann::json& longitudeDelta) {
        auto defaults = foundation::UserDefaults::standard();
        defaults->set(name + "MapCenterLatitudeValue", latitude);
        defaults->set(name + "MapCenterLongitudeValue", longitude);
        defaults->set(name + "MapCenterLatitudeDelta", latitudeDelta);
        defaults->set(name + "MapCenterLongitudeDelta", longitudeDelta);
    }

    FreshSettings m_settings;
};

// Serves as both delegate and action target. It records every sender, so a test can count how
// often the action arrived and from which view. The action table ties the selector text to the
// method.
struct Listener : foundation::Object, mapkit::MapViewDelegate {
    VL_OBJECT(Listener, foundation::Object)
public:
    Listener() = default;
    std::vector<Ref<foundation::Object>> senders;
    void mapDoubleClicked(const Ref<foundation::Object>& sender) { senders.push_back(sender); }
    static void registerActions(foundation::ActionTable& table) {
        table.add("mapDoubleClicked:", &Listener::mapDoubleClicked);
    }
};

// The point is in the map's own coordinates and is converted first, because mouse events carry
// window coordinates. A double-click is two full press and release pairs, with click count 1 and
// then 2.
void doubleClick(SyncRegionMapView& map, graphics::Point point) {
    auto location = map.convertPointTo(point, nullptr);
    for (int count = 1; count <= 2; ++count) {
        map.mouseDown(appkit::Event::mouse(appkit::EventType::leftMouseDown, location, 0, count));
        map.mouseUp(appkit::Event::mouse(appkit::EventType::leftMouseUp, location, 0, count));
    }
}

} // namespace

TEST_F(SyncRegionMapViewTest, poolHandsBackTheLastPushedViewOrANewOne) {
    auto fresh = SyncRegionMapView::popView("First");
    // A zero frame marks a newly made view; a reused one shows the 50 by 50 frame that pushing
    // gives it, so the frame checks below tell the two apart.
    EXPECT_EQ(fresh->frame(), graphics::Rect::zero());
    EXPECT_EQ(fresh->autosaveName(), "First");

    // Pushing clears what belonged to the last user and keeps what belongs to the view.
    auto window = make<appkit::View>(graphics::Rect(0, 0, 300, 300));
    window->addSubview(fresh);
    auto listener = make<Listener>();
    fresh->setDelegate(listener);
    fresh->setTarget(listener);
    fresh->setDoubleAction("mapDoubleClicked:");
    fresh->addAnnotation(pin(1, 2));
    SyncRegionMapView::pushView(fresh);
    // The second push of the same view must not add a second entry, or two users would later share
    // one view.
    SyncRegionMapView::pushView(fresh);
    EXPECT_FALSE(fresh->delegate());
    EXPECT_FALSE(fresh->superview());
    EXPECT_TRUE(fresh->annotations().empty());
    EXPECT_EQ(fresh->frame(), graphics::Rect(0, 0, 50, 50));
    // Target, action and autosave name survive the push, so a new user has to set its own where
    // they matter. popView replaces the name, even with none.
    EXPECT_EQ(fresh->target(), listener);
    EXPECT_EQ(fresh->autosaveName(), "First");

    auto again = SyncRegionMapView::popView(std::nullopt);
    EXPECT_EQ(again, fresh);
    EXPECT_EQ(again->autosaveName(), std::nullopt);
    EXPECT_EQ(again->doubleAction(), foundation::Selector("mapDoubleClicked:"));
    // The only pooled view is already out again, so this one has to be made.
    auto other = SyncRegionMapView::popView(std::nullopt);
    EXPECT_NE(other, fresh) << "a view pushed twice is handed out once";
    EXPECT_EQ(other->frame(), graphics::Rect::zero());
}

TEST_F(SyncRegionMapViewTest, regionIsSavedAndRestoredUnderTheAutosaveNameOnly) {
    auto map = SyncRegionMapView::popView("SearchLocationWindowController");
    // These numbers are exact in binary, so the stored values can be compared without a tolerance.
    map->setRegion({{48.5, 2.25}, {0.5, 0.75}});
    map->saveLastRegion();
    auto defaults = foundation::UserDefaults::standard();
    EXPECT_EQ(defaults->doubleValue("SearchLocationWindowControllerMapCenterLatitudeValue"), 48.5);
    EXPECT_EQ(defaults->doubleValue("SearchLocationWindowControllerMapCenterLongitudeValue"), 2.25);
    EXPECT_EQ(defaults->doubleValue("SearchLocationWindowControllerMapCenterLatitudeDelta"), 0.5);
    EXPECT_EQ(defaults->doubleValue("SearchLocationWindowControllerMapCenterLongitudeDelta"), 0.75);

    // A view reused without a name, after a named user, neither writes nor reads.
    SyncRegionMapView::pushView(map);
    // The view still had its old name while pooled. If popView(std::nullopt) left it there, the
    // calls below would overwrite the first user's region.
    auto viewer = SyncRegionMapView::popView(std::nullopt);
    ASSERT_EQ(viewer, map);
    viewer->setRegion({{10, 10}, {1, 1}});
    viewer->saveLastRegion();
    // The factor multiplies the spans: 1 becomes 0.5, with the centre unchanged.
    viewer->zoomMap(0.5);
    EXPECT_EQ(viewer->region(), (CoordinateRegion{{10, 10}, {0.5, 0.5}}));
    viewer->restoreLastRegion(false);
    EXPECT_EQ(viewer->region(), (CoordinateRegion{{10, 10}, {0.5, 0.5}}));
    EXPECT_EQ(defaults->doubleValue("SearchLocationWindowControllerMapCenterLatitudeValue"), 48.5);
    // Still just the four keys of the named save, so nothing was written under an empty name.
    EXPECT_EQ(storedRegionKeys().size(), 4u);

    // A new view with the name opens where the last one was left; zooming saves.
    auto reopened = SyncRegionMapView::popView("SearchLocationWindowController");
    reopened->restoreLastRegion(false);
    EXPECT_EQ(reopened->region(), (CoordinateRegion{{48.5, 2.25}, {0.5, 0.75}}));
    // No explicit save follows: 0.75 * 2 = 1.5 must reach the defaults through zoomMap itself.
    reopened->zoomMap(2);
    EXPECT_EQ(defaults->doubleValue("SearchLocationWindowControllerMapCenterLongitudeDelta"), 1.5);
}

TEST_F(SyncRegionMapViewTest, storedRegionThatIsNothingOrNotSoundLeavesTheMapAlone) {
    // Settings files can be damaged or edited by hand; such a region must never reach the map.
    struct Row {
        std::string name;
        nlohmann::json latitude, longitude, latitudeDelta, longitudeDelta;
    };
    // Most rows spoil a single value and keep the others plausible, so each limit is tested alone.
    // The all-zero row is what reading absent numbers would give, and must not send the map to (0,
    // 0).
    const Row rows[] = {
        {"all zero: nothing stored", 0, 0, 0, 0},
        {"latitude past the pole", 95, 2, 1, 1},
        {"longitude past the antimeridian", 10, -200, 1, 1},
        {"zero span", 10, 2, 0, 1},
        {"negative span", 10, 2, 1, -1},
        {"span beyond the world", 10, 2, 1, 400},
        {"huge number", 1e308, 2, 1, 1},
        {"text instead of numbers", "north", "east", "wide", "wider"},
        {"null values", nullptr, nullptr, nullptr, nullptr},
    };
    CoordinateRegion shown{{45, 5}, {3, 3}};
    for (const auto& row : rows) {
        auto map = SyncRegionMapView::popView("Damaged");
        map->setRegion(shown);
        // Stored after setRegion, so the damaged values are certain to be what the restore reads.
        storeRegion("Damaged", row.latitude, row.longitude, row.latitudeDelta, row.longitudeDelta);
        map->restoreLastRegion(true);
        EXPECT_EQ(map->region(), shown) << row.name;
    }
    auto map = SyncRegionMapView::popView("Damaged");
    // A span of 360 is accepted where 400 was refused. Half of it reaches far past the
    // antimeridian from 151.25, so the limits apply to centre and span, not to the resulting
    // edges.
    storeRegion("Damaged", -33.5, 151.25, 90, 360);
    map->restoreLastRegion(false);
    EXPECT_EQ(map->region(), (CoordinateRegion{{-33.5, 151.25}, {90, 360}}))
        << "a sound region at the limits";
}

TEST_F(SyncRegionMapViewTest, mapTypeFollowsTheSettingAlsoWhilePooled) {
    auto settings = quillet::standardUserDefaults();
    // Written through the untyped defaults, so a number that matches no map type can be stored.
    foundation::UserDefaults::standard()->set("MapViewTypeValue", 7);
    auto shown = SyncRegionMapView::popView(std::nullopt);
    EXPECT_EQ(shown->mapType(), MapType::standard) << "an unknown stored type shows the standard map";

    settings[Keys::mapViewTypeValue()] = MapType::hybrid;
    auto pooled = SyncRegionMapView::popView(std::nullopt);
    EXPECT_EQ(pooled->mapType(), MapType::hybrid) << "a new view starts with the setting";
    // From here on this view sits in the pool, while the other one stays in use; both must follow
    // the next change.
    SyncRegionMapView::pushView(pooled);

    settings[Keys::mapViewTypeValue()] = MapType::satellite;
    EXPECT_EQ(shown->mapType(), MapType::satellite);
    EXPECT_EQ(pooled->mapType(), MapType::satellite);

    // Another key leaves them alone, even when the map type was changed by hand meanwhile.
    shown->setMapType(MapType::mutedStandard);
    settings[Keys::generalUserChoiceDateStyle()] = velloran::DateStyleGeneralUserChoice::short_;
    EXPECT_EQ(shown->mapType(), MapType::mutedStandard);
    settings[Keys::mapViewTypeValue()] = MapType::hybridFlyover;
    EXPECT_EQ(shown->mapType(), MapType::hybridFlyover);
    // This pops the view pushed above, so it shows that a reused view is up to date when handed
    // out.
    EXPECT_EQ(SyncRegionMapView::popView(std::nullopt)->mapType(), MapType::hybridFlyover);
}

TEST_F(SyncRegionMapViewTest, zoomFitAndCentreFollowTheAnnotations) {
    auto map = SyncRegionMapView::popView(std::nullopt);
    map->setFrame({0, 0, 400, 300});
    map->setRegion({{0, 0}, {40, 40}});

    // One place: zoomed to the minimum span of 0.2 degree, centred on it.
    map->zoomAnnotations({pin(46.2, 6.15)}, true);
    EXPECT_EQ(map->region(), (CoordinateRegion{{46.2, 6.15}, {0.2, 0.2}}));
    // An empty list must leave the region alone. regionFitting would answer it with a 0.2 degree
    // region around (0, 0), so that result must not be applied.
    map->zoomAnnotations({}, true);
    EXPECT_EQ(map->region(), (CoordinateRegion{{46.2, 6.15}, {0.2, 0.2}}));

    // Several places: all of them in view, with the margin.
    std::vector<Ref<mapkit::Annotation>> places{pin(45, 5), pin(47, 9), pin(46, 7)};
    // Latitudes 45 to 47 give centre 46 and span 2 * 1.4 = 2.8; longitudes 5 to 9 give centre 7
    // and span 4 * 1.4 = 5.6.
    map->zoomAnnotations(places, false);
    EXPECT_NEAR(map->region().center.latitude, 46, 1e-12);
    EXPECT_NEAR(map->region().center.longitude, 7, 1e-12);
    EXPECT_NEAR(map->region().span.latitudeDelta, 2.8, 1e-12);
    EXPECT_NEAR(map->region().span.longitudeDelta, 5.6, 1e-12);
    for (const auto& place : places) {
        auto point = map->convertCoordinateToPoint(place->coordinate(), map.get());
        // The inset asks for each pin to stand at least 20 points inside the edges, not merely on
        // the map.
        EXPECT_TRUE(map->bounds().insetBy(20, 20).contains(point));
    }

    // Fitting: nothing moves while they all lie in view; one place keeps the zoom and moves the centre.
    map->setRegion({{46, 7}, {10, 10}});
    map->fitAnnotations(places, true);
    EXPECT_EQ(map->region(), (CoordinateRegion{{46, 7}, {10, 10}}));
    map->setRegion({{46, 7}, {1, 1}});
    map->fitAnnotations(places, true);
    EXPECT_NEAR(map->region().span.latitudeDelta, 2.8, 1e-12);
    // Here fitAnnotations differs from zoomAnnotations, which would have narrowed a single place
    // to 0.2 degree.
    map->fitAnnotations({pin(40, 1)}, true);
    EXPECT_EQ(map->region().center, (mapkit::LocationCoordinate2D{40, 1}));
    EXPECT_NEAR(map->region().span.latitudeDelta, 2.8, 1e-12);
    auto before = map->region();
    map->fitAnnotations({}, true);
    EXPECT_EQ(map->region(), before);

    map->centerAnnotations({pin(10, 20), pin(20, 40)}, false);
    EXPECT_NEAR(map->region().center.latitude, 15, 1e-12);
    EXPECT_NEAR(map->region().center.longitude, 30, 1e-12);
    // Centring moves to the middle of the places and keeps the span, even though the pins are 20
    // degrees apart in longitude and do not fit.
    EXPECT_EQ(map->region().span, before.span);
}

TEST_F(SyncRegionMapViewTest, showOnlyReplacesTheAnnotationsAndSelectAllPicksOne) {
    auto map = SyncRegionMapView::popView(std::nullopt);
    auto a = pin(1, 1);
    map->showOnlyAnnotations({a, pin(2, 2)});
    EXPECT_EQ(map->annotations().size(), 2u);
    // Despite its name the call selects a single annotation, here the first one shown.
    map->selectAllAnnotations();
    EXPECT_EQ(map->selectedAnnotations(), (std::vector<Ref<mapkit::Annotation>>{a}));
    auto b = pin(3, 3);
    map->showOnlyAnnotations({b});
    EXPECT_EQ(map->annotations(), (std::vector<Ref<mapkit::Annotation>>{b}));
    // The selected pin was removed with the others, and the selection must not keep it.
    EXPECT_TRUE(map->selectedAnnotations().empty());
    map->showOnlyAnnotations({});
    EXPECT_TRUE(map->annotations().empty());
}

TEST_F(SyncRegionMapViewTest, doubleClickSendsTheActionToALiveTargetAndNeverZooms) {
    auto map = SyncRegionMapView::popView(std::nullopt);
    map->setFrame({0, 0, 400, 300});
    CoordinateRegion region{{46, 7}, {2, 2}};
    map->setRegion(region);
    ASSERT_TRUE(map->clickRecognizer());
    EXPECT_EQ(map->clickRecognizer()->numberOfClicksRequired(), 2);
    // The one recognizer left is the view's own, checked above to need two clicks.
    EXPECT_EQ(map->gestureRecognizers().size(), 1u) << "the map's own double-click zoom is gone";

    // Three incomplete set-ups follow: neither target nor action, a target without an action, and
    // an action without a target. Each click must pass without a call or a zoom; the single sender
    // counted later proves that none of them reached the listener.
    doubleClick(*map, {100, 100});
    auto listener = make<Listener>();
    map->setTarget(listener);
    doubleClick(*map, {100, 100});
    map->setDoubleAction("mapDoubleClicked:");
    map->setTarget(nullptr);
    doubleClick(*map, {100, 100});
    EXPECT_EQ(map->region(), region);

    map->setTarget(listener);
    doubleClick(*map, {100, 100});
    ASSERT_EQ(listener->senders.size(), 1u);
    EXPECT_EQ(listener->senders.front(), map);
    // The click was left of and below the centre: south-west of it on the map.
    auto location = map->clickRecognizer()->location(map.get());
    EXPECT_EQ(location, (graphics::Point{100, 100}));
    auto clicked = map->convertPointToCoordinate(location, map.get());
    EXPECT_LT(clicked.latitude, 46);
    EXPECT_LT(clicked.longitude, 7);
    EXPECT_EQ(map->region(), region);

    // The map must not own its target. The assert proves that the listener is really gone, so the
    // last double-click meets a dead target and not a live one.
    foundation::Weak<Listener> gone = listener;
    listener.reset();
    ASSERT_TRUE(gone.expired());
    doubleClick(*map, {100, 100});
    EXPECT_EQ(map->region(), region);
}

TEST_F(SyncRegionMapViewTest, snapshotShowsThePhotosPlaceOnTheMap) {
    // Registration has to come first, since the view is then created by its class name. The cast
    // gives null for any other class, which the assert catches.
    velloran::registerMapClasses();
    auto map =
        std::dynamic_pointer_cast<SyncRegionMapView>(foundation::ClassRegistry::create("SyncRegionMapView"));
    ASSERT_TRUE(map);
    map->setFrame({0, 0, 360, 240});
    map->setShowsScale(true);
    map->setShowsCompass(false);
    auto place = pin(45.8326, 6.8652);
    map->showOnlyAnnotations({place});
    // Puts the pin in the centre of the view, which the pixel check at the end relies on.
    map->zoomAnnotations({place}, true);
    auto surface = graphics::CairoContext::createImageSurface(360, 240);
    map->displayHierarchy(*surface);
    auto folder = std::filesystem::path(VL_TEST_TMP) / "viewer";
    // The folder must exist before the picture is written. The PNG is there to be looked at; the
    // test itself compares only one pixel.
    std::filesystem::create_directories(folder);
    surface->writePNG((folder / "sync-region-map.png").string());
    auto bitmap = surface->bitmap();
    // Column 180 is the middle of 360. Rows count from the top, so 240 - 120 is the middle row and
    // 10 less lies just above the pin's coordinate, inside the marker. High red with low blue
    // tells the marker from the map.
    auto pixel = bitmap.pixel(180, 240 - 120 - 10);
    EXPECT_GT(pixel[0], 200) << "the marker stands in the middle";
    EXPECT_LT(pixel[2], 120);
}
