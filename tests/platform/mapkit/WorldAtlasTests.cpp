/*
 * Checks the map projection, the atlas built from TopoJSON text, and the loading of the atlas the
 * process shares. The building tests parse a small topology, hand it to WorldAtlas::make for all
 * three scales and compare the points, boxes and places that come out with projected coordinates.
 * The loading tests work on process-wide state: two environment variables, the log sink, the main
 * run loop and the shared atlas. They therefore create a SharedAtlasGuard first, then call
 * loadSharedFrom, which turns the run loop until the callbacks have come.
 */
#include <mapkit/TopoJSONReader.h>
#include <mapkit/WebMercator.h>
#include <mapkit/WorldAtlas.h>

#include <foundation/Error.h>
#include <foundation/Log.h>
#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using foundation::Error;
using mapkit::TopoJSONReader;
using mapkit::WebMercator;
using mapkit::WorldAtlas;

namespace {

// Two countries that share the meridian 5°E from 40°N to 50°N, and the land they make together. The
// border arc is long enough to fall into several pieces.
std::string twoCountries() {
    // Arc 0 runs north up the meridian in 101 points; arcs 1 and 2 start at its north end and go
    // round west and east to its south end. A negative index is an arc read backwards, -3 being
    // arc 2, so the land goes round the outside without using the shared border.
    std::string border = "[[5,40]";
    for (int k = 1; k <= 100; ++k)
        border += ",[5," + std::to_string(40 + k * 0.1) + "]";
    border += "]";
    return R"({"type":"Topology","arcs":[)" + border + R"(,
        [[5,50],[-5,50],[-5,40],[5,40]], [[5,50],[15,50],[15,40],[5,40]]],
      "objects":{
        "countries":{"type":"GeometryCollection","geometries":[
          {"type":"Polygon","arcs":[[0,1]],"properties":{"name":"West"}},
          {"type":"Polygon","arcs":[[2,0]],"properties":{"name":"East"}}]},
        "land":{"type":"Polygon","arcs":[[1,-3]]}}})";
}

mapkit::Gazetteer::Place listedPlace(std::string name, long long population, double latitude,
                                     double longitude) {
    return {std::move(name), "FR", "", population, {latitude, longitude}};
}

std::optional<std::string> environment(const char* name) {
    // Copied at once, since a later setenv or unsetenv may invalidate the pointer that getenv
    // returned.
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void restoreEnvironment(const char* name, const std::optional<std::string>& value) {
    // No value means the variable was unset, which is not the same as set to an empty string.
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

// The shared atlas, the map folder and the log as a test found them, put back when it ends. The place
// list is left out: the atlas's places are tested on their own.
class SharedAtlasGuard {
public:
    // The initialisers read both variables before the body overwrites VL_GAZETTEER; the other way
    // round, the destructor would put the test's own path back.
    SharedAtlasGuard() : m_folder(environment("VL_NATURAL_EARTH")), m_places(environment("VL_GAZETTEER")) {
        ::setenv("VL_GAZETTEER", VL_TEST_TMP "/no-such-folder/cities.pbf", 1);
        WorldAtlas::setSharedForTesting(nullptr);
        foundation::Log::setSink(
            [this](foundation::Log::Level, std::string_view message) { lines.emplace_back(message); });
        // Tests elsewhere put the main run loop on a virtual clock; waiting for a background load
        // needs the real one.
        foundation::RunLoop::main().useRealClock();
    }
    ~SharedAtlasGuard() {
        // Work still under way could read the variables or log into `lines`, so it has to end
        // before the sink is removed and the environment restored.
        EXPECT_TRUE(foundation::RunLoop::main().settle(30));
        foundation::Log::setSink(nullptr);
        restoreEnvironment("VL_NATURAL_EARTH", m_folder);
        restoreEnvironment("VL_GAZETTEER", m_places);
        WorldAtlas::setSharedForTesting(nullptr);
    }
    // The sink holds this object's address, so a copy would not receive the lines it seemed to
    // collect.
    SharedAtlasGuard(const SharedAtlasGuard&) = delete;
    SharedAtlasGuard& operator=(const SharedAtlasGuard&) = delete;

    std::vector<std::string> lines;

private:
    std::optional<std::string> m_folder;
    std::optional<std::string> m_places;
};

// Loads the shared atlas from the folder and waits until the load says it has ended.
int loadSharedFrom(const std::filesystem::path& folder, int requests = 1) {
    ::setenv("VL_NATURAL_EARTH", folder.c_str(), 1);
    // All requests are made before the run loop turns, so the later ones arrive while the first is
    // pending. Each is owed its own callback, hence a count and not a flag.
    int done = 0;
    for (int k = 0; k < requests; ++k)
        WorldAtlas::loadShared([&done] { ++done; });
    // The state has to change within loadShared itself, before the run loop has turned.
    EXPECT_NE(WorldAtlas::sharedState(), WorldAtlas::SharedState::notLoaded);
    EXPECT_TRUE(foundation::RunLoop::main().runUntil([&] { return done == requests; }, 30));
    return done;
}

} // namespace

TEST(WebMercator, laysTheWorldOnAUnitSquareNorthUp) {
    EXPECT_DOUBLE_EQ(WebMercator::x(-180), 0);
    EXPECT_DOUBLE_EQ(WebMercator::x(180), 1);
    EXPECT_DOUBLE_EQ(WebMercator::y(0), 0.5);
    EXPECT_NEAR(WebMercator::y(WebMercator::maximumLatitude), 1, 1e-12);
    // The formula has no finite value at the pole, so the latitude is held at the edge of the
    // square.
    EXPECT_NEAR(WebMercator::y(-90), 0, 1e-12);
    // ln(tan(45° + 30°)) / 2π above the middle: the parallels spread out towards the poles.
    EXPECT_NEAR(WebMercator::y(60), 0.5 + std::log(std::tan(75 * M_PI / 180)) / (2 * M_PI), 1e-12);
    for (double latitude : {-85.0, -33.9, 0.0, 48.85, 70.0})
        EXPECT_NEAR(WebMercator::latitude(WebMercator::y(latitude)), latitude, 1e-9) << latitude;
}

TEST(WorldAtlas, projectsTheLandAndTakesTheArcsTwoCountriesShareAsBorders) {
    auto topology = TopoJSONReader::read(twoCountries());
    auto atlas = WorldAtlas::make(
        {&topology, &topology, &topology},
        {listedPlace("Lyon", 500'000, 45.76, 4.84), listedPlace("Paris", 2'100'000, 48.86, 2.35),
         listedPlace("Vienne", 30'000, 45.52, 4.87), listedPlace("Bron", 30'000, 45.74, 4.91)});
    const auto& layer = atlas->layer(WorldAtlas::Scale::medium);

    ASSERT_EQ(layer.land.size(), 1u);
    const auto& ring = layer.land[0];
    // Arc 1 gives four points and the reversed arc 2 adds three, its first being the 5°E 40°N
    // already there. The last point repeats the first.
    EXPECT_EQ(ring.count, 7u);
    EXPECT_FLOAT_EQ(layer.points[ring.start].x, static_cast<float>(WebMercator::x(5)));
    EXPECT_FLOAT_EQ(layer.points[ring.start].y, static_cast<float>(WebMercator::y(50)));
    EXPECT_FLOAT_EQ(ring.box.minX, static_cast<float>(WebMercator::x(-5)));
    EXPECT_FLOAT_EQ(ring.box.maxY, static_cast<float>(WebMercator::y(50)));

    // Only the shared meridian is a border, whole, and each of its pieces holds the points it covers.
    ASSERT_EQ(layer.borders.size(), 1u);
    const auto& border = layer.borders[0];
    EXPECT_EQ(border.count, 101u);
    ASSERT_EQ(border.pieceCount(), 4u);
    for (std::uint32_t i = 0; i < border.count; ++i) {
        // Points and pieces lie in arrays common to the layer, so a border finds its own through
        // `start` and `firstPiece`.
        const auto& point = layer.points[border.start + i];
        // Capped at the last piece, for a final point whose index is a multiple of the piece
        // length. With a length of 25, say, point 100 would give piece 4, while the pieces are
        // numbered 0 to 3.
        std::uint32_t piece = std::min(i / WorldAtlas::pieceLength, border.pieceCount() - 1);
        const auto& box = layer.pieces[border.firstPiece + piece];
        EXPECT_TRUE(point.x >= box.minX && point.x <= box.maxX && point.y >= box.minY && point.y <= box.maxY)
            << i;
    }

    // The most populous first, ties in the list's order.
    std::vector<std::string> names;
    for (const auto& p : atlas->places())
        names.emplace_back(atlas->name(p));
    EXPECT_EQ(names, (std::vector<std::string>{"Paris", "Lyon", "Vienne", "Bron"}));
}

TEST(WorldAtlas, refusesATopologyWithoutItsObjectsOrWithLandOffTheGlobe) {
    struct Row {
        std::string name;
        std::string text;
        std::string reason;
    };
    // In the first two rows the object that is present has the type null, an empty geometry, so
    // the absent one is the only cause for refusal. The third has both objects and a point at
    // longitude 200.
    const Row rows[] = {
        {"no land", R"({"type":"Topology","arcs":[],"objects":{"countries":{"type":null}}})",
         "no \"land\" object"},
        {"no countries", R"({"type":"Topology","arcs":[],"objects":{"land":{"type":null}}})",
         "no \"countries\" object"},
        {"off the globe",
         R"({"type":"Topology","arcs":[[[0,0],[200,0],[0,10],[0,0]]],
             "objects":{"land":{"type":"Polygon","arcs":[[0]]},"countries":{"type":null}}})",
         "off the globe"},
    };
    for (const auto& row : rows) {
        // Read outside the try block: these texts parse, and the refusal has to come from make.
        auto topology = TopoJSONReader::read(row.text);
        try {
            WorldAtlas::make({&topology, &topology, &topology}, {});
            ADD_FAILURE() << row.name << ": made an atlas";
        } catch (const Error& error) {
            EXPECT_NE(error.description().find(row.reason), std::string::npos)
                << row.name << ": " << error.description();
        }
    }
}

TEST(WorldAtlas, shapesAcrossTheAntimeridianStayWholeAndARingRoundThePoleCloses) {
    // As Natural Earth stores them: a strait of Chukotka's coast crossing the antimeridian twice, and
    // Antarctica going once round the world with a step from 180° back to -180°.
    auto topology = TopoJSONReader::read(R"({"type":"Topology","arcs":[
        [[170,60],[-170,60],[-170,70],[170,70],[170,60]],
        [[-180,-70],[-90,-75],[0,-70],[90,-75],[180,-70],[-180,-70]]],
      "objects":{"land":{"type":"MultiPolygon","arcs":[[[0]],[[1]]]},"countries":{"type":null}}})");
    auto atlas = WorldAtlas::make({&topology, &topology, &topology}, {});
    const auto& land = atlas->layer(WorldAtlas::Scale::small).land;
    ASSERT_EQ(land.size(), 2u);
    EXPECT_FLOAT_EQ(land[0].box.minX, static_cast<float>(WebMercator::x(170)));
    // The points at -170° are carried on to 190°, which gives x = 190 / 360 + 0.5, about 1.028.
    // Left at -170°, the box would stretch over nearly the whole square.
    EXPECT_FLOAT_EQ(land[0].box.maxX, static_cast<float>(WebMercator::x(190)));
    EXPECT_FLOAT_EQ(land[1].box.minX, 0);
    EXPECT_FLOAT_EQ(land[1].box.maxX, 1);
    EXPECT_FLOAT_EQ(land[1].box.minY, 0);
    // The arc has six points and reaches no further south than -75°. The ring holds more because
    // it is closed along the bottom edge, y = 0, and not straight back across the map.
    EXPECT_EQ(land[1].count, 9u);
}

TEST(WorldAtlas, scaleFollowsTheVisibleSpan) {
    struct Row {
        double degrees;
        WorldAtlas::Scale scale;
    };
    const Row rows[] = {{360, WorldAtlas::Scale::small}, {120, WorldAtlas::Scale::small},
                        {60, WorldAtlas::Scale::medium}, {25, WorldAtlas::Scale::medium},
                        {10, WorldAtlas::Scale::large},  {0.01, WorldAtlas::Scale::large}};
    for (const auto& row : rows)
        EXPECT_EQ(WorldAtlas::scaleFor(row.degrees), row.scale) << row.degrees;
}

TEST(WorldAtlas, theSharedAtlasLoadsOnceInTheBackgroundAndAnswersOnTheMainQueue) {
    SharedAtlasGuard guard;
    EXPECT_EQ(WorldAtlas::shared(), nullptr);
    EXPECT_EQ(loadSharedFrom(VL_SOURCE_DIR "/tests/platform/mapkit/data/naturalearth", 2), 2);
    EXPECT_EQ(WorldAtlas::sharedState(), WorldAtlas::SharedState::loaded);
    auto atlas = WorldAtlas::shared();
    ASSERT_NE(atlas, nullptr);
    EXPECT_FALSE(atlas->layer(WorldAtlas::Scale::large).land.empty());
    EXPECT_FALSE(atlas->layer(WorldAtlas::Scale::small).borders.empty());
    // Asked again once loaded, it answers on a later turn without loading again.
    bool again = false;
    WorldAtlas::loadShared([&again] { again = true; });
    // Still false although the atlas is ready: the callback does not run inside loadShared.
    EXPECT_FALSE(again);
    foundation::RunLoop::main().drain();
    EXPECT_TRUE(again);
    EXPECT_EQ(WorldAtlas::shared(), atlas);
    // The guard also pointed the place list at a folder that is not there, so this shows that its
    // absence logs nothing.
    EXPECT_TRUE(guard.lines.empty());
}

TEST(WorldAtlas, aMissingOrDamagedMapLoadsNothingAndSaysSoOnce) {
    // What a user with a broken install sees is a map without land, and one line that says why.
    auto folder = std::filesystem::path(VL_TEST_TMP) / "mapkit" / "damaged-natural-earth";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    struct Row {
        std::string name;
        std::string contents; // of countries-50m.json; the others are copies of the stand-in
        std::string reason;
    };
    const Row rows[] = {
        {"missing", "", "countries-50m.json"},
        {"cut off", R"({"type":"Topology","arcs":[[[0,0],)", "countries-50m.json: byte"},
        {"without land", R"({"type":"Topology","arcs":[],"objects":{}})", "no \"land\" object"},
    };
    for (const auto& row : rows) {
        // One guard for each row, so that the failure of the row before is forgotten and `lines`
        // starts empty.
        SharedAtlasGuard guard;
        for (const char* scale : {"110m", "10m"})
            std::filesystem::copy_file(VL_SOURCE_DIR "/tests/platform/mapkit/data/naturalearth/countries-" +
                                           std::string(scale) + ".json",
                                       folder / ("countries-" + std::string(scale) + ".json"),
                                       std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(folder / "countries-50m.json");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the load reads it. Empty contents mean no file at all.
        if (!row.contents.empty()) std::ofstream(folder / "countries-50m.json") << row.contents;

        EXPECT_EQ(loadSharedFrom(folder, 3), 3) << row.name;
        EXPECT_EQ(WorldAtlas::sharedState(), WorldAtlas::SharedState::failed) << row.name;
        EXPECT_EQ(WorldAtlas::shared(), nullptr) << row.name;
        bool again = false;
        WorldAtlas::loadShared([&again] { again = true; });
        foundation::RunLoop::main().drain();
        EXPECT_TRUE(again) << row.name;
        // The request made after the failure is covered too: it was answered without a second
        // line.
        ASSERT_EQ(guard.lines.size(), 1u) << row.name;
        EXPECT_NE(guard.lines[0].find("The world map could not be loaded"), std::string::npos)
            << guard.lines[0];
        EXPECT_NE(guard.lines[0].find(row.reason), std::string::npos) << row.name << ": " << guard.lines[0];
    }
}
