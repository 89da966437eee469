// A search of two words over the whole tag catalogue with TagItemSearchEngine, from the request to the
// result callback on the main thread (goal: under 5 ms median). The catalogue size is reported beside it.
#include <VelloranForPhotos/tag_panels/TagItemSearchEngine.h>

#include <foundation/RunLoop.h>

#include <benchmark/benchmark.h>

namespace {

void twoWordSearchOverTheCatalogue(benchmark::State& state) {
    auto& loop = foundation::RunLoop::main();
    loop.bindToCurrentThread();
    loop.useRealClock();
    auto engine = foundation::make<velloran::TagItemSearchEngine>();
    bool published = false;
    engine->registerOnTagItemChange([&] { published = true; });
    // Alternate two texts so that no request is skipped as a repeat of the last one.
    const std::string texts[] = {"date time", "gps lat"};
    std::size_t found = 0;
    std::size_t turn = 0;
    for (auto _ : state) {
        published = false;
        engine->reloadTagItems(texts[turn++ % 2]);
        loop.runUntil([&] { return published; }, 10);
        found = engine->tagItems().size();
    }
    state.counters["catalogue"] = static_cast<double>(tagwright::TagItem::allCases().size());
    state.counters["found"] = static_cast<double>(found);
}

} // namespace

BENCHMARK(twoWordSearchOverTheCatalogue)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
