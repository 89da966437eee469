// The installed world map: how long its files take to read and to become the atlas the map draws, and
// what the main thread spends while the shared atlas loads on first use (it should wait for nothing).
#include <mapkit/Gazetteer.h>
#include <mapkit/TopoJSONReader.h>
#include <mapkit/WorldAtlas.h>

#include <foundation/RunLoop.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace {

bool installed(benchmark::State& state) {
    auto path = mapkit::WorldAtlas::defaultDirectory() + "/" +
                mapkit::WorldAtlas::fileName(mapkit::WorldAtlas::Scale::large);
    if (std::filesystem::exists(path)) return true;
    state.SkipWithError("the world map is not installed: run scripts/setup");
    return false;
}

void BM_TopoJSONRead(benchmark::State& state, mapkit::WorldAtlas::Scale scale) {
    if (!installed(state)) return;
    auto path = mapkit::WorldAtlas::defaultDirectory() + "/" + mapkit::WorldAtlas::fileName(scale);
    std::size_t positions = 0;
    for (auto _ : state) {
        auto topology = mapkit::TopoJSONReader::readFile(path);
        positions = topology.positions.size();
        benchmark::DoNotOptimize(topology);
    }
    state.counters["positions"] = static_cast<double>(positions);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK_CAPTURE(BM_TopoJSONRead, 110m, mapkit::WorldAtlas::Scale::small)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TopoJSONRead, 50m, mapkit::WorldAtlas::Scale::medium)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TopoJSONRead, 10m, mapkit::WorldAtlas::Scale::large)->Unit(benchmark::kMillisecond);

// All three scales and the places.
void BM_WorldAtlasLoad(benchmark::State& state) {
    if (!installed(state)) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(mapkit::WorldAtlas::load(mapkit::WorldAtlas::defaultDirectory(),
                                                          mapkit::Gazetteer::defaultPath()));
}
BENCHMARK(BM_WorldAtlasLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

// The first use as a map view makes it: the load starts, the main thread goes on, and the completion
// comes back on the main queue. The time is the wait until then; "mainThreadMicros" is what the call
// itself kept the main thread. The first run, in fresh memory, is dearer than the rest: its time is
// "firstMillis".
void BM_WorldAtlasFirstUse(benchmark::State& state) {
    if (!installed(state)) return;
    auto& loop = foundation::RunLoop::main();
    loop.bindToCurrentThread();
    double mainThread = 0;
    double first = -1;
    for (auto _ : state) {
        state.PauseTiming();
        mapkit::WorldAtlas::setSharedForTesting(nullptr);
        loop.drain();
        state.ResumeTiming();
        bool done = false;
        auto start = std::chrono::steady_clock::now();
        mapkit::WorldAtlas::loadShared([&done] { done = true; });
        mainThread +=
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        if (!loop.runUntil([&done] { return done; }, 30) || !mapkit::WorldAtlas::shared()) {
            state.SkipWithError("the shared atlas did not load");
            return;
        }
        if (first < 0)
            first =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["firstMillis"] = first;
    state.counters["mainThreadMicros"] = mainThread / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WorldAtlasFirstUse)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
