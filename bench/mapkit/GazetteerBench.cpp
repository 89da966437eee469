// The installed place list: how long it takes to load and to answer one query.
#include <mapkit/Gazetteer.h>

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

bool installed(benchmark::State& state) {
    if (std::filesystem::exists(mapkit::Gazetteer::defaultPath()))
        return true;
    state.SkipWithError("the place list is not installed: run scripts/setup");
    return false;
}

std::shared_ptr<const mapkit::Gazetteer> loaded() {
    static auto gazetteer = mapkit::Gazetteer::load(mapkit::Gazetteer::defaultPath());
    return gazetteer;
}

void BM_GazetteerLoad(benchmark::State& state) {
    if (!installed(state))
        return;
    std::size_t places = 0;
    for (auto _ : state) {
        auto gazetteer = mapkit::Gazetteer::load(mapkit::Gazetteer::defaultPath());
        places = gazetteer->size();
        benchmark::DoNotOptimize(gazetteer);
    }
    state.counters["places"] = static_cast<double>(places);
}
BENCHMARK(BM_GazetteerLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GazetteerNearest(benchmark::State& state) {
    if (!installed(state))
        return;
    auto gazetteer = loaded();
    // Central Paris: one of the densest parts of the list.
    for (auto _ : state)
        benchmark::DoNotOptimize(gazetteer->nearest({48.8566, 2.3522}, 50'000));
}
BENCHMARK(BM_GazetteerNearest)->Unit(benchmark::kMicrosecond);

void BM_GazetteerSearchTwoWords(benchmark::State& state) {
    if (!installed(state))
        return;
    auto gazetteer = loaded();
    for (auto _ : state)
        benchmark::DoNotOptimize(gazetteer->search("san francisco", 25));
}
BENCHMARK(BM_GazetteerSearchTwoWords)->Unit(benchmark::kMicrosecond);

void BM_GazetteerSearchOneLetter(benchmark::State& state) {
    if (!installed(state))
        return;
    auto gazetteer = loaded();
    // The widest query there is: every name with a word starting with "s".
    for (auto _ : state)
        benchmark::DoNotOptimize(gazetteer->search("s", 25));
}
BENCHMARK(BM_GazetteerSearchOneLetter)->Unit(benchmark::kMicrosecond);

void BM_GazetteerPlacemark(benchmark::State& state) {
    if (!installed(state))
        return;
    auto gazetteer = loaded();
    auto index = gazetteer->search("zurich", 1).at(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(gazetteer->placemark(index));
}
BENCHMARK(BM_GazetteerPlacemark)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
