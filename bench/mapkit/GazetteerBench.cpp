// The installed place list: how long it takes to load and to answer one query.
#include <mapkit/Gazetteer.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The installed list, loaded once; null, with the benchmark skipped, when it is missing or unreadable.
std::shared_ptr<const mapkit::Gazetteer> installed(benchmark::State& state) {
    auto gazetteer = mapkit::Gazetteer::shared();
    if (!gazetteer) state.SkipWithError("the place list is not installed: run scripts/setup");
    return gazetteer;
}

void BM_GazetteerLoad(benchmark::State& state) {
    if (!installed(state)) return;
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
    auto gazetteer = installed(state);
    if (!gazetteer) return;
    // Central Paris: one of the densest parts of the list.
    for (auto _ : state)
        benchmark::DoNotOptimize(gazetteer->nearest({48.8566, 2.3522}, 50'000));
}
BENCHMARK(BM_GazetteerNearest)->Unit(benchmark::kMicrosecond);

void BM_GazetteerSearch(benchmark::State& state, const char* query) {
    auto gazetteer = installed(state);
    if (!gazetteer) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(gazetteer->search(query, 25));
}
BENCHMARK_CAPTURE(BM_GazetteerSearch, twoWords, "san francisco")->Unit(benchmark::kMicrosecond);
// The widest query there is: every name with a word starting with "s".
BENCHMARK_CAPTURE(BM_GazetteerSearch, oneLetter, "s")->Unit(benchmark::kMicrosecond);

void BM_GazetteerPlacemark(benchmark::State& state) {
    auto gazetteer = installed(state);
    if (!gazetteer) return;
    auto index = gazetteer->search("zurich", 1).at(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(gazetteer->placemark(index));
}
BENCHMARK(BM_GazetteerPlacemark)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
