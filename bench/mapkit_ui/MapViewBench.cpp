// Drawing an 800 x 600 map with the installed world map and place list, through Cairo as a window or a
// snapshot draws it: the land, borders, graticule, names and a pin, at the world's span, a continent's
// and a city's. "Cold" frames each show a city not drawn before, so that no name's size is known yet.
#include <mapkit/Gazetteer.h>
#include <mapkit/WorldAtlas.h>
#include <mapkit/ui/Annotation.h>
#include <mapkit/ui/MapView.h>

#include <graphics/CairoContext.h>

#include <foundation/RunLoop.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

bool atlasInstalled(benchmark::State& state) {
    static const bool loaded = [] {
        auto folder = mapkit::WorldAtlas::installedDirectory();
        if (!std::filesystem::exists(folder + "/countries-10m.json")) return false;
        foundation::RunLoop::main().bindToCurrentThread();
        mapkit::WorldAtlas::setSharedForTesting(
            mapkit::WorldAtlas::load(folder, mapkit::Gazetteer::defaultPath()));
        return true;
    }();
    if (!loaded) state.SkipWithError("the world map is not installed: run scripts/setup");
    return loaded;
}

foundation::Ref<mapkit::MapView> makeMap(const mapkit::CoordinateRegion& region) {
    auto map = foundation::make<mapkit::MapView>(graphics::Rect(0, 0, 800, 600));
    map->setRegion(region);
    map->setShowsScale(true);
    auto pin = foundation::make<mapkit::PointAnnotation>(region.center);
    pin->setTitle("Here");
    map->addAnnotation(pin);
    return map;
}

void BM_DrawMap(benchmark::State& state, mapkit::CoordinateRegion region) {
    if (!atlasInstalled(state)) return;
    auto map = makeMap(region);
    auto surface = graphics::CairoContext::createImageSurface(800, 600, 1);
    for (auto _ : state)
        map->displayHierarchy(*surface);
}
BENCHMARK_CAPTURE(BM_DrawMap, world, mapkit::CoordinateRegion{{0, 0}, {180, 360}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawMap, continent, mapkit::CoordinateRegion{{48, 10}, {30, 40}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawMap, city, mapkit::CoordinateRegion{{48.8566, 2.3522}, {0.2, 0.4}})
    ->Unit(benchmark::kMillisecond);

void BM_DrawMapCold(benchmark::State& state) {
    if (!atlasInstalled(state)) return;
    // Cities far enough apart that no two frames share their names.
    const std::vector<mapkit::LocationCoordinate2D> cities{
        {45.92, 6.87},    {40.71, -74.0},   {35.68, 139.65}, {-33.87, 151.21}, {55.75, 37.62},
        {-23.55, -46.63}, {19.43, -99.13},  {30.04, 31.24},  {28.61, 77.21},   {-1.29, 36.82},
        {64.15, -21.94},  {37.77, -122.42}, {1.35, 103.82},  {41.01, 28.98},   {52.52, 13.40},
        {-34.60, -58.38}, {6.52, 3.38},     {39.90, 116.40}, {59.33, 18.07},   {-4.32, 15.31}};
    auto surface = graphics::CairoContext::createImageSurface(800, 600, 1);
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto map = makeMap({cities[next++ % cities.size()], {0.2, 0.4}});
        state.ResumeTiming();
        map->displayHierarchy(*surface);
    }
}
BENCHMARK(BM_DrawMapCold)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
