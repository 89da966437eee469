/*
 * Draws a MapView into a recording context and checks what was painted: water, land, borders,
 * graticule, names and pins. The fixture shares an atlas made of plain boxes, a different one at
 * each scale, so that a coordinate's being on land or water tells which scale was used. A test
 * makes a map for a region, draws it into a Drawn, and asks that for items by colour or text, or
 * for whether a coordinate lies inside a land fill. Some tests replace the shared atlas after the
 * fixture has set it, with another topology, with none, or with the installed data. One renders
 * through Cairo and reads pixels back.
 */
#include <mapkit/PlaceListReader.h>
#include <mapkit/TopoJSONReader.h>
#include <mapkit/WorldAtlas.h>
#include <mapkit/ui/Annotation.h>
#include <mapkit/ui/MapView.h>
#include <mapkit/ui/MarkerAnnotationView.h>

#include <appkit/Application.h>

#include <graphics/CairoContext.h>
#include <graphics/RecordingContext.h>

#include <foundation/FileManager.h>
#include <foundation/Log.h>
#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

using foundation::make;
using foundation::Ref;
using graphics::DisplayItem;
using mapkit::CoordinateRegion;
using mapkit::LocationCoordinate2D;
using mapkit::MapType;
using mapkit::MapView;
using mapkit::WorldAtlas;

namespace {

// A list kept by hand: a type added to MapType is tested only once it is added here too.
const MapType allMapTypes[] = {MapType::standard,         MapType::satellite,     MapType::hybrid,
                               MapType::satelliteFlyover, MapType::hybridFlyover, MapType::mutedStandard};

// A box of land split into two countries at its middle meridian, as world-atlas would store it.
std::string landBox(double west, double south, double east, double north) {
    // Longitude comes first, as in TopoJSON positions; LocationCoordinate2D takes latitude first.
    auto at = [](double x, double y) { return "[" + std::to_string(x) + "," + std::to_string(y) + "]"; };
    double middle = (west + east) / 2;
    // The brackets round the first arc are needed: without them two string literals would be
    // added, which does not compile. Arc 0 is the middle meridian going north, arcs 1 and 2 go
    // round west and east from its north end to its south end, and the land joins arc 1 to arc 2
    // reversed (-3).
    return R"({"type":"Topology","arcs":[)" + ("[" + at(middle, south) + "," + at(middle, north) + "],") +
           ("[" + at(middle, north) + "," + at(west, north) + "," + at(west, south) + "," +
            at(middle, south) + "],") +
           ("[" + at(middle, north) + "," + at(east, north) + "," + at(east, south) + "," +
            at(middle, south) + "]") +
           R"(],"objects":{
             "countries":{"type":"GeometryCollection","geometries":[
               {"type":"Polygon","arcs":[[0,1]]},{"type":"Polygon","arcs":[[2,0]]}]},
             "land":{"type":"Polygon","arcs":[[1,-3]]}}})";
}

mapkit::Gazetteer::Place place(std::string name, long long population, double latitude, double longitude) {
    return {std::move(name), "", "", population, {latitude, longitude}};
}

// A different box at each scale, so that which one is drawn shows which scale the span chose: Europe's
// size at the world's scale, France's at a continent's, and around Paris below that.
std::shared_ptr<const WorldAtlas> boxAtlas() {
    // Built on the first call and kept for the whole run, so clearing the shared atlas in TearDown
    // does not destroy it. It is const, and the tests can share it without affecting one another.
    static auto atlas = [] {
        auto small = mapkit::TopoJSONReader::read(landBox(-20, 35, 30, 60));
        auto medium = mapkit::TopoJSONReader::read(landBox(-5, 42, 10, 51));
        auto large = mapkit::TopoJSONReader::read(landBox(2.0, 48.6, 2.6, 49.1));
        return WorldAtlas::make(
            {&small, &medium, &large},
            {place("Paris", 2'140'000, 48.8566, 2.3522),
             place("Boulogne-Billancourt", 121'000, 48.8397, 2.2399),
             place("Saint-Denis", 112'000, 48.9362, 2.3574), place("Montreuil", 109'000, 48.8638, 2.4485),
             place("Versailles", 85'000, 48.8049, 2.1204), place("Vanves", 27'000, 48.8215, 2.2897),
             place("London", 8'900'000, 51.5074, -0.1278), place("Lyon", 516'000, 45.764, 4.8357),
             place("Marseille", 870'000, 43.2965, 5.3698), place("New York", 8'300'000, 40.7128, -74.006),
             place("Tokyo", 9'700'000, 35.6762, 139.6503), place("Lagos", 8'000'000, 6.5244, 3.3792)});
    }();
    return atlas;
}

double lightness(const graphics::Color& color) {
    // A sum from 0 to 3 for components from 0 to 1, without weights or alpha; it serves only to
    // compare map colours with each other.
    return color.red + color.green + color.blue;
}

bool overlaps(const graphics::Rect& a, const graphics::Rect& b) {
    // Strict comparisons, so rectangles that merely touch do not overlap: one ending at x = 10 and
    // one starting at x = 10 are apart.
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// Even-odd, as the land is filled.
bool pathContains(const graphics::Path& path, graphics::Point p) {
    // Casts a ray from the point towards greater x and flips `inside` at each edge it crosses.
    // From the middle of a box it crosses the right side only, giving true; from the left of the
    // box it crosses two sides, giving false.
    bool inside = false;
    graphics::Point start, previous;
    auto edge = [&](graphics::Point a, graphics::Point b) {
        // An end exactly at the point's height counts as below it, so a vertex shared by two edges
        // is not counted twice. A horizontal edge fails the first test, which also keeps the
        // division from having a zero divisor.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    };
    for (const auto& element : path.elements()) {
        switch (element.kind) {
        case graphics::Path::ElementKind::moveTo:
            // A new subpath closes the one before it, as filling does even without a close
            // element. After an explicit close the two points are equal and the edge adds nothing.
            edge(previous, start);
            start = previous = element.points[0];
            break;
        case graphics::Path::ElementKind::lineTo:
            edge(previous, element.points[0]);
            previous = element.points[0];
            break;
        case graphics::Path::ElementKind::curveTo:
            edge(previous, element.points[0]);
            previous = element.points[0];
            break;
        case graphics::Path::ElementKind::close:
            edge(previous, start);
            previous = start;
            break;
        }
    }
    // The last subpath has no moveTo after it, so it is closed here.
    edge(previous, start);
    return inside;
}

// The items of one drawing, in the order they were recorded. The queries return copies, so their
// results stay valid when a test assigns a new drawing to the same variable.
struct Drawn {
    std::vector<DisplayItem> items;

    // Items are recognised by their exact colour, so this relies on the map giving land a colour
    // that its other fills do not share.
    std::vector<DisplayItem> fills(const graphics::Color& color) const {
        std::vector<DisplayItem> found;
        for (const auto& item : items)
            if (item.kind == DisplayItem::Kind::fill && item.color == color) found.push_back(item);
        return found;
    }
    std::vector<DisplayItem> strokes(const graphics::Color& color) const {
        std::vector<DisplayItem> found;
        for (const auto& item : items)
            if (item.kind == DisplayItem::Kind::stroke && item.color == color) found.push_back(item);
        return found;
    }
    std::vector<DisplayItem> texts() const {
        std::vector<DisplayItem> found;
        for (const auto& item : items)
            if (item.kind == DisplayItem::Kind::text) found.push_back(item);
        return found;
    }
    // The first match only, and the whole string has to be equal: "Paris" does not find a longer
    // label that contains it.
    std::optional<DisplayItem> text(const std::string& text) const {
        for (const auto& item : texts())
            if (item.text() == text) return item;
        return std::nullopt;
    }
    bool isOnLand(const MapView& map, LocationCoordinate2D coordinate) const {
        // The map must still have the region, size and type it was drawn with, since both the
        // point and the land colour are taken from it now, while the paths date from the drawing.
        auto point = map.convertCoordinateToPoint(coordinate, &map);
        auto land = fills(MapView::landColor(map.mapType()));
        return std::any_of(land.begin(), land.end(),
                           [&](const DisplayItem& item) { return pathContains(item.path, point); });
    }
    // Every pair of texts that overlap, by name, but for two that are both `fixed` (titles of pins and the
    // ornaments' texts, which stand where they stand): the map places the other labels around them.
    std::vector<std::string> overlappingTexts(const std::set<std::string>& fixed = {}) const {
        std::vector<std::string> pairs;
        auto all = texts();
        // Besides the names passed in, this recognises the ornaments' texts: the compass letter,
        // the attribution, and the scale's lengths by their unit.
        auto isFixed = [&fixed](const DisplayItem& item) {
            const auto& text = item.text();
            return fixed.contains(text) || text == "N" || text == MapView::attribution ||
                   text.ends_with(" km") || text.ends_with(" m");
        };
        // Starting `k` after `i` visits each pair once and never compares a text with itself. A
        // fixed text against a movable one still counts, since the movable one should have given
        // way. Returning names makes a failed comparison print the labels concerned.
        for (std::size_t i = 0; i < all.size(); ++i)
            for (std::size_t k = i + 1; k < all.size(); ++k)
                if (!(isFixed(all[i]) && isFixed(all[k])) && overlaps(all[i].baseRect(), all[k].baseRect()))
                    pairs.push_back(all[i].text() + " / " + all[k].text());
        return pairs;
    }
};

class MapDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::RunLoop::main().resetWithVirtualClock();
        appkit::Application::resetForTesting();
        // With an atlas already shared, a drawing has its land at once and does not depend on a
        // load.
        WorldAtlas::setSharedForTesting(boxAtlas());
    }
    // Clears whichever atlas the test shared last, so that the next test in the process does not
    // inherit it.
    void TearDown() override { WorldAtlas::setSharedForTesting(nullptr); }

    static Ref<MapView> makeMap(const CoordinateRegion& region, double width = 400, double height = 200) {
        auto map = make<MapView>(graphics::Rect(0, 0, width, height));
        map->setRegion(region);
        return map;
    }
    static Ref<mapkit::PointAnnotation> pin(double latitude, double longitude, std::string title = {}) {
        // Without a title the annotation adds no text to the drawing, only its marker.
        auto annotation = make<mapkit::PointAnnotation>(LocationCoordinate2D{latitude, longitude});
        if (!title.empty()) annotation->setTitle(title);
        return annotation;
    }
    static Drawn draw(MapView& map) {
        // A new context for each drawing, so items from an earlier one cannot be counted again.
        graphics::RecordingContext context;
        map.displayHierarchy(context);
        return {context.drawingItems("MapView")};
    }

    // Centre first, then the span in degrees of latitude and longitude: `france` asks for 42.5° to
    // 50.5° north and 5.5° west to 10.5° east.
    static constexpr CoordinateRegion world{{0, 0}, {180, 360}};
    static constexpr CoordinateRegion france{{46.5, 2.5}, {8, 16}};
    static constexpr CoordinateRegion paris{{48.8566, 2.3522}, {0.2, 0.4}};
};

} // namespace

TEST_F(MapDrawingTest, drawsWaterLandBordersGraticuleAndMarkersInEveryMapType) {
    auto map = makeMap({{45, 5}, {8, 16}});
    map->addAnnotation(pin(45, 5, "Here"));
    for (auto type : allMapTypes) {
        map->setMapType(type);
        auto drawn = draw(*map);
        ASSERT_FALSE(drawn.items.empty());
        // The water has to be the first item, as anything painted before it would be covered.
        const auto& water = drawn.items.front();
        EXPECT_EQ(water.kind, DisplayItem::Kind::fill);
        EXPECT_EQ(water.rect, map->bounds());
        EXPECT_EQ(water.color, MapView::backdropColor(type));
        // One fill and one stroke, though the box is two countries: the land is drawn from its own
        // outline, and the border is the single arc they share. The type is printed as a number
        // because a scoped enum has no stream operator.
        EXPECT_EQ(drawn.fills(MapView::landColor(type)).size(), 1u) << static_cast<int>(type);
        EXPECT_EQ(drawn.strokes(MapView::borderColor(type)).size(), 1u) << static_cast<int>(type);
        EXPECT_TRUE(drawn.isOnLand(*map, {45, 5}));

        // The view shows more longitude than the region, since the world keeps its proportions: the
        // parallels 42° to 48° every two degrees and the meridians -5° to 15° every five.
        auto strokes = drawn.strokes(MapView::graticuleColor(type));
        // A graticule line is recorded as a rectangle with no thickness, so its direction follows
        // from which side is zero. Around 45°N, 8° of latitude take about 0.0315 of the Mercator
        // square; a view twice as wide as high covers 0.063 of it, or 22.7° of longitude, from
        // about -6.3° to 16.3°. That takes in the five meridians.
        auto horizontal = std::count_if(strokes.begin(), strokes.end(), [&](const auto& item) {
            return item.rect.width() == map->bounds().width() && item.rect.height() == 0;
        });
        auto vertical = std::count_if(strokes.begin(), strokes.end(), [&](const auto& item) {
            return item.rect.height() == map->bounds().height() && item.rect.width() == 0;
        });
        EXPECT_EQ(horizontal, 4) << static_cast<int>(type);
        EXPECT_EQ(vertical, 5) << static_cast<int>(type);

        // Satellite pictures carry no writing; the hybrid ones bring the names back.
        bool written = type != MapType::satellite && type != MapType::satelliteFlyover;
        EXPECT_EQ(drawn.text("Marseille").has_value(), written) << static_cast<int>(type);
        EXPECT_EQ(drawn.text("44\u00b0N").has_value(), written) << static_cast<int>(type);
        // A pin's title and the attribution are not part of the map's own writing, so they are
        // expected in the satellite types as well.
        EXPECT_TRUE(drawn.text("Here")) << static_cast<int>(type);
        EXPECT_TRUE(drawn.text(MapView::attribution)) << static_cast<int>(type);
    }
    // The imagery types are the standard map darker; the muted one is paler.
    for (auto imagery :
         {MapType::satellite, MapType::hybrid, MapType::satelliteFlyover, MapType::hybridFlyover}) {
        EXPECT_LT(lightness(MapView::landColor(imagery)), lightness(MapView::landColor(MapType::standard)));
        EXPECT_LT(lightness(MapView::backdropColor(imagery)),
                  lightness(MapView::backdropColor(MapType::standard)));
    }
    // Paler is measured as land and water lying closer together in lightness, not as either colour
    // being lighter.
    auto contrast = [](MapType type) {
        return std::abs(lightness(MapView::landColor(type)) - lightness(MapView::backdropColor(type)));
    };
    EXPECT_LT(contrast(MapType::mutedStandard), contrast(MapType::standard));
}

TEST_F(MapDrawingTest, drawsTheFinestScaleThatTheVisibleSpanNeeds) {
    struct Row {
        std::string name;
        CoordinateRegion region;
        LocationCoordinate2D land;
        LocationCoordinate2D water;
    };
    // Each pair of points fits one box only. 55°N 25°E is in the small scale's box and outside the
    // other two. 44°N 12°E is inside the small box but east of the medium one, which ends at 10°E.
    // 48.7°N 1.9°E is inside both of those but west of the large one, which starts at 2°E.
    const Row rows[] = {
        {"the world: the small scale's box", world, {55, 25}, {30, 25}},
        {"a continent: the medium scale's box", france, {44, 8}, {44, 12}},
        {"a city: the large scale's box", {{48.85, 2.3}, {0.8, 1.6}}, {48.7, 2.1}, {48.7, 1.9}},
    };
    for (const auto& row : rows) {
        auto map = makeMap(row.region);
        auto drawn = draw(*map);
        EXPECT_TRUE(drawn.isOnLand(*map, row.land)) << row.name;
        EXPECT_FALSE(drawn.isOnLand(*map, row.water)) << row.name;
    }
}

TEST_F(MapDrawingTest, theWorldRepeatsEastAndWestAndStaysWithinTheBackendsReachAtAnyZoom) {
    // Across the antimeridian the box drawn east of it is the one a view of Europe shows.
    auto map = makeMap({{45, 180}, {90, 359}}, 800, 300);
    auto drawn = draw(*map);
    EXPECT_TRUE(drawn.isOnLand(*map, {50, 0}));

    // Land that crosses the antimeridian shows on both sides of it and nowhere else; Antarctica covers
    // the bottom of the map all the way round.
    auto topology = mapkit::TopoJSONReader::read(R"({"type":"Topology","arcs":[
        [[170,60],[-170,60],[-170,70],[170,70],[170,60]],
        [[-180,-70],[-90,-75],[0,-70],[90,-75],[180,-70],[-180,-70]]],
      "objects":{"land":{"type":"MultiPolygon","arcs":[[[0]],[[1]]]},"countries":{"type":null}}})");
    // This replaces the fixture's boxes, and with no places there are no names either.
    WorldAtlas::setSharedForTesting(WorldAtlas::make({&topology, &topology, &topology}, {}));
    for (double longitude : {180.0, 0.0, -90.0}) {
        map = makeMap({{0, longitude}, {180, 360}}, 600, 300);
        drawn = draw(*map);
        EXPECT_TRUE(drawn.isOnLand(*map, {65, 179})) << longitude;
        EXPECT_TRUE(drawn.isOnLand(*map, {65, -179})) << longitude;
        // If the ring were filled between its stored longitudes, from -170° to 170° the long way
        // round, 0° and 150° would come out as land.
        EXPECT_FALSE(drawn.isOnLand(*map, {65, 0})) << longitude;
        EXPECT_FALSE(drawn.isOnLand(*map, {65, 150})) << longitude;
        // 80°S is south of every point in the stored coast, so it is land only if the ring is
        // closed along the bottom edge of the map. 60°S lies north of that coast and has to stay
        // water.
        for (double around : {-179.0, -60.0, 0.0, 120.0, 179.0})
            EXPECT_TRUE(drawn.isOnLand(*map, {-80, around})) << longitude << " " << around;
        EXPECT_FALSE(drawn.isOnLand(*map, {-60, 0})) << longitude;
    }
    // Zoomed in to a metre, the land's path still stays within a few points of the bounds.
    WorldAtlas::setSharedForTesting(boxAtlas());
    // A city-sized box 0.6° wide would be millions of points across at this span, so the path has
    // to be cut down to the surroundings of the view.
    map = makeMap({{48.8566, 2.3522}, {1e-5, 1e-5}});
    drawn = draw(*map);
    auto land = drawn.fills(MapView::landColor(MapType::standard));
    ASSERT_EQ(land.size(), 1u);
    auto box = land[0].path.bounds();
    // A negative inset enlarges the bounds, here by 10 points on each side.
    EXPECT_TRUE(map->bounds().insetBy(-10, -10).contains(box))
        << box.x() << " " << box.y() << " " << box.width();
    // Cutting the path must not lose the fill: the centre of the view is deep inside the box and
    // still has to be land.
    EXPECT_TRUE(drawn.isOnLand(*map, {48.8566, 2.3522}));
}

TEST_F(MapDrawingTest, noTwoLabelsOverlapAndNoneCoversAPinOrAnOrnament) {
    // Today's "180°W" over "90°S" in the corner, at any size, and the names around pins.
    struct Row {
        std::string name;
        CoordinateRegion region;
        graphics::Size size;
    };
    const Row rows[] = {
        {"the world", world, {400, 200}},
        {"the world, small", world, {200, 150}},
        {"the world, large", world, {800, 600}},
        {"France", france, {400, 300}},
        {"Paris", paris, {400, 300}},
        {"Paris, small", paris, {180, 120}},
    };
    for (const auto& row : rows) {
        auto map = makeMap(row.region, row.size.width, row.size.height);
        map->setShowsScale(true);
        map->setShowsZoomControls(true);
        // The pins stand on the coordinates of Paris and Versailles in the atlas's list, so those
        // names compete with the markers for room. Only the first has a title, which is why a
        // single name is passed as fixed below.
        auto here = pin(48.8566, 2.3522, "Notre-Dame");
        auto there = pin(48.8049, 2.1204);
        map->addAnnotations({here, there});
        auto drawn = draw(*map);
        EXPECT_EQ(drawn.overlappingTexts({"Notre-Dame"}), std::vector<std::string>()) << row.name;
        for (const auto& text : drawn.texts()) {
            // The title belongs to its pin and stands where the pin puts it, so it is not held to
            // the rule for the map's labels.
            if (text.text() == "Notre-Dame") continue;
            for (const auto& annotation : {here, there})
                EXPECT_FALSE(overlaps(text.baseRect(), map->viewFor(annotation)->frame()))
                    << row.name << ": " << text.text();
        }
    }
}

TEST_F(MapDrawingTest, namesTheMostPopulousPlacesFirstSizedByPopulationAndMoreAsTheSpanShrinks) {
    // Returns the set of names for simple membership checks together with the drawing, which still
    // has the fonts.
    auto namesAt = [&](const CoordinateRegion& region) {
        auto map = makeMap(region, 400, 300);
        auto drawn = draw(*map);
        std::set<std::string> names;
        for (const auto& text : drawn.texts())
            names.insert(text.text());
        return std::pair{names, drawn};
    };
    auto [worldNames, worldDrawn] = namesAt(world);
    for (const char* big : {"Tokyo", "London", "New York", "Lagos"})
        EXPECT_TRUE(worldNames.contains(big)) << big;
    EXPECT_FALSE(worldNames.contains("Vanves"));

    // Vanves, too small to name on the world, has its name once the map shows a city.
    auto [cityNames, cityDrawn] = namesAt(paris);
    // Versailles is left out: at 2.1204°E it lies just west of this view, which begins at about
    // 2.15°E.
    for (const char* near : {"Paris", "Boulogne-Billancourt", "Saint-Denis", "Montreuil", "Vanves"})
        EXPECT_TRUE(cityNames.contains(near)) << near;
    auto big = cityDrawn.text("Paris"), small = cityDrawn.text("Vanves");
    // Stops here if either label is missing, since both are dereferenced next.
    ASSERT_TRUE(big && small);
    EXPECT_GT(big->font()->pointSize, small->font()->pointSize);
}

TEST_F(MapDrawingTest, aMissingAtlasLeavesTheGraticuleMapWithOneLogLine) {
    std::vector<std::string> lines;
    // The sink writes to a local vector, so it has to be removed before the test returns. The
    // checks in this test are EXPECTs, which carry on after a failure and so reach the clean-up at
    // the end.
    foundation::Log::setSink(
        [&lines](foundation::Log::Level, std::string_view message) { lines.emplace_back(message); });
    std::optional<std::string> folder, places;
    if (const char* value = std::getenv("VL_NATURAL_EARTH")) folder = value;
    if (const char* value = std::getenv("VL_GAZETTEER")) places = value;
    ::setenv("VL_NATURAL_EARTH", VL_TEST_TMP "/no-such-folder", 1);
    ::setenv("VL_GAZETTEER", VL_TEST_TMP "/no-such-folder/cities.pbf", 1);
    // Removes the fixture's atlas, so that drawing has to start a load, which then looks in the
    // folder set above.
    WorldAtlas::setSharedForTesting(nullptr);

    auto map = makeMap(france);
    map->addAnnotation(pin(48.8566, 2.3522, "Here"));
    for (int pass = 0; pass < 3; ++pass) {
        auto drawn = draw(*map);
        EXPECT_TRUE(drawn.fills(MapView::landColor(MapType::standard)).empty()) << pass;
        EXPECT_FALSE(drawn.strokes(MapView::graticuleColor(MapType::standard)).empty()) << pass;
        EXPECT_TRUE(drawn.text("Here")) << pass;
        EXPECT_FALSE(drawn.text("Paris")) << pass;
        // The attribution goes with the map data: without an atlas there is nothing to credit.
        EXPECT_FALSE(drawn.text(MapView::attribution)) << pass;
        // Drawing clears the flag, so finding it set after the wait below means the end of the
        // load set it.
        EXPECT_FALSE(map->needsDisplay());
        // The first draw started the load; when it ends the map asks to be drawn again.
        EXPECT_TRUE(foundation::RunLoop::main().settle(30));
        if (pass == 0) {
            EXPECT_TRUE(map->needsDisplay());
        }
    }
    EXPECT_EQ(WorldAtlas::sharedState(), WorldAtlas::SharedState::failed);
    // Three drawings, one line: a failed load is not reported again by later drawings, and the
    // absent place list adds no line of its own.
    EXPECT_EQ(lines.size(), 1u);

    foundation::Log::setSink(nullptr);
    for (const auto& [name, value] :
         {std::pair{"VL_NATURAL_EARTH", folder}, std::pair{"VL_GAZETTEER", places}}) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
}

TEST_F(MapDrawingTest, rendersToAPngWithLandAndTheMarkerOnIt) {
    auto map = makeMap({{48.86, 2.35}, {0.4, 0.8}}, 480, 320);
    map->setShowsScale(true);
    map->setShowsZoomControls(true);
    map->addAnnotation(pin(48.8584, 2.2945, "Tour"));
    auto surface = graphics::CairoContext::createImageSurface(480, 320);
    map->displayHierarchy(*surface);
    auto folder = std::filesystem::path(VL_TEST_TMP) / "mapkit";
    std::filesystem::create_directories(folder);
    surface->writePNG((folder / "map-with-marker.png").string());

    // The marker's head is drawn in the system red, above its tip on the coordinate.
    auto tip = map->convertCoordinateToPoint({48.8584, 2.2945}, map.get());
    auto bitmap = surface->bitmap();
    int x = static_cast<int>(tip.x);
    // The map's y grows upwards while bitmap rows count down from the top, hence 320 minus the
    // height. The sampled pixel is 6 points below the top of the marker, straight above the tip.
    int y = static_cast<int>(320 - (tip.y + mapkit::MarkerAnnotationView::markerHeight - 6));
    auto pixel = bitmap.pixel(x, y);
    EXPECT_GT(pixel[0], 200);
    EXPECT_LT(pixel[1], 120);
    // West of 2°E is water, east of it land (between the lines of the graticule and the border).
    auto west = map->convertCoordinateToPoint({48.725, 1.95}, map.get());
    auto east = map->convertCoordinateToPoint({48.725, 2.45}, map.get());
    // The large scale's box runs from 2.0°E to 2.6°E with its border at 2.3°E, so 1.95° is water
    // and 2.45° is plain land. The colours are compared exactly, which works only away from lines
    // and blended edges.
    auto sea = bitmap.pixel(static_cast<int>(west.x), static_cast<int>(320 - west.y));
    auto land = bitmap.pixel(static_cast<int>(east.x), static_cast<int>(320 - east.y));
    EXPECT_EQ(graphics::Color::rgb8(sea[0], sea[1], sea[2]), MapView::backdropColor(MapType::standard));
    EXPECT_EQ(graphics::Color::rgb8(land[0], land[1], land[2]), MapView::landColor(MapType::standard));
}

TEST_F(MapDrawingTest, theInstalledMapPutsParisOnLandAndNamesItAtACitySpan) {
    // Against the real Natural Earth data and the real place list, where scripts/setup installed them:
    // one scale for all three, since reading the finest one would cost the test seconds.
    auto folder = WorldAtlas::installedDirectory();
    // Both files are needed; without either one the test is skipped and not failed, as it depends
    // on what the machine has installed.
    if (!std::filesystem::exists(folder + "/countries-50m.json") ||
        !std::filesystem::exists(mapkit::Gazetteer::defaultPath()))
        GTEST_SKIP() << "the world map or the place list is not installed";
    auto topology = mapkit::TopoJSONReader::readFile(folder + "/countries-50m.json");
    auto list = foundation::FileManager::contents(mapkit::Gazetteer::defaultPath());
    auto places = mapkit::PlaceListReader::read(list.data(), list.size(), mapkit::Gazetteer::defaultPath());
    // The same medium data stands for all three scales, so both the wide and the city view below
    // use it.
    WorldAtlas::setSharedForTesting(WorldAtlas::make({&topology, &topology, &topology}, places));

    auto europe = makeMap({{47, -10}, {30, 60}}, 600, 400);
    auto drawn = draw(*europe);
    EXPECT_TRUE(drawn.isOnLand(*europe, {48.8566, 2.3522}));
    EXPECT_FALSE(drawn.isOnLand(*europe, {45, -30}));
    EXPECT_TRUE(drawn.isOnLand(*europe, {52.52, 13.405}));
    EXPECT_FALSE(drawn.isOnLand(*europe, {54, 3})) << "the North Sea";

    auto city = makeMap(paris, 400, 300);
    auto here = pin(48.8584, 2.2945, "Tour Eiffel");
    city->addAnnotation(here);
    drawn = draw(*city);
    EXPECT_TRUE(drawn.text("Paris"));
    // This counts all texts, including the pin's title, the attribution and the graticule's
    // labels, not only place names.
    EXPECT_GT(drawn.texts().size(), 8u);
    EXPECT_EQ(drawn.overlappingTexts({"Tour Eiffel"}), std::vector<std::string>());
    // Unlike the test with the boxes, this leaves no text out: the pin's own title has to stay
    // clear of its marker as well.
    for (const auto& text : drawn.texts())
        EXPECT_FALSE(overlaps(text.baseRect(), city->viewFor(here)->frame())) << text.text();
}
