// A comparison of 100 files of 500 tags each, built from their providers (goal: under 100 ms); the
// providers' snapshots of the storages and the text export beside it.
#include <VelloranForPhotos/files/MetadataProvider.h>
#include <VelloranForPhotos/files/comparison/TagComparisonExporter.h>
#include <VelloranForPhotos/files/comparison/TagComparisonTable.h>

#include <ledgerine/model/TagStorage.h>

#include <tagwright/TagItem.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Measures three steps of comparing files: making providers from storages, building a table from
// providers, and writing a table as text. The table and text benchmarks finish the earlier steps
// before their loops, so their times cover one step each. All three draw on the same storages,
// which are filled once and then read through a const reference.
constexpr int fileCount = 100;
constexpr std::size_t tagCount = 500;

// 500 tags of the vocabulary over its first streams; most values agree between files, some differ.
std::vector<ledgerine::TagStorage> makeStorages() {
    std::vector<const tagwright::TagItem*> items;
    for (const tagwright::TagItem* item : tagwright::TagItem::allCases()) {
        // If the vocabulary has fewer tags than this, all of them are used, since the loops below
        // go by items.size().
        if (items.size() == tagCount) break;
        items.push_back(item);
    }
    std::vector<ledgerine::TagStorage> storages;
    for (int file = 0; file < fileCount; ++file) {
        ledgerine::TagStorage storage;
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Indexes 0, 7, 14 up to 497 differ between files, 72 of 500 tags. In file 3, tag 14
            // holds "value 14 of file 3", while tag 15 holds "shared value 15" in each file.
            const std::string value = i % 7 == 0
                                          ? "value " + std::to_string(i) + " of file " + std::to_string(file)
                                          : "shared value " + std::to_string(i);
            storage.setCurrentValue(items[i]->name(), value);
        }
        storages.push_back(std::move(storage));
    }
    return storages;
}

const std::vector<ledgerine::TagStorage>& storages() {
    // The first caller pays for the build. In registration order that is the table benchmark,
    // which gets here before its loop starts.
    static const auto made = makeStorages();
    return made;
}

velloran::TagComparisonTable::Providers makeProviders() {
    velloran::TagComparisonTable::Providers providers;
    for (int file = 0; file < fileCount; ++file)
        providers.push_back(foundation::make<velloran::MetadataProvider>(
            "photo-" + std::to_string(file) + ".jpg", storages()[static_cast<std::size_t>(file)]));
    return providers;
}

void tableOf100FilesAnd500Tags(benchmark::State& state) {
    const auto providers = makeProviders();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto table = foundation::make<velloran::TagComparisonTable>(providers);
        // Reset in each pass so that the counter reports the rows of one table, summed over its
        // groups, and not a total over the passes.
        rows = 0;
        for (const auto& group : *table)
            rows += group->count();
        benchmark::DoNotOptimize(table);
    }
    state.counters["files"] = fileCount;
    state.counters["rows"] = static_cast<double>(rows);
}

void providersOf100Files(benchmark::State& state) {
    for (auto _ : state) {
        // Made inside the loop, unlike in the other two benchmarks, because this is the step being
        // timed.
        auto providers = makeProviders();
        benchmark::DoNotOptimize(providers);
    }
}

void textOf100FilesAnd500Tags(benchmark::State& state) {
    const velloran::TagComparisonExporter exporter(
        foundation::make<velloran::TagComparisonTable>(makeProviders()));
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The exporter and its table are reused, so a pass costs one text export. The size is kept
        // for the counter.
        bytes = exporter.txtText().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

} // namespace

BENCHMARK(tableOf100FilesAnd500Tags)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(providersOf100Files)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(textOf100FilesAnd500Tags)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
