// The picker's first fetch of a library of 10,000 photos, each a small JPEG with its date taken:
//
//   FirstFetchScanningTheFolder   a library without an index: the fetch scans the folder (what a start
//                                 waited for before the index), reading the dates in parallel
//   FirstFetchFromTheIndex        a later start: the fetch answers from the index; the scan behind it is
//                                 not timed
//   FirstFetchOfANewLibrary       the very first start with an index kept: the fetch answers at once and
//                                 the folder is scanned in the background (not timed)
//
// Run it from a Release build: build/bench/bench/PhotoLibraryBench.
#include <photos/FetchOptions.h>
#include <photos/FetchResult.h>
#include <photos/PhotoLibrary.h>

#include <foundation/RunLoop.h>

#include <graphics/Bitmap.h>
#include <graphics/ImageCodec.h>

#include "platform/graphics/TiffFixtures.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using photos::PhotoLibrary;

constexpr int kPhotos = 10'000;

// The library, made once per run in a scratch folder that goes at exit, with the data folder (where the
// index lives) beside it.
struct Library {
    fs::path scratch = fs::temp_directory_path() / ("velloran-library-bench-" + std::to_string(::getpid()));
    fs::path root = scratch / "Pictures";

    Library() {
        fs::create_directories(root);
        ::setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
        foundation::RunLoop::main().bindToCurrentThread();
        graphics::Bitmap bitmap(8, 8);
        bitmap.fill(0x808080FF);
        const auto jpeg = graphics::encodeJPEG(bitmap);
        for (int i = 0; i < kPhotos; ++i) {
            char date[32];
            std::snprintf(date, sizeof date, "20%02d:%02d:%02d 10:%02d:00", 10 + i % 10, 1 + i % 12,
                          1 + i % 28, i % 60);
            auto folder = root / ("roll" + std::to_string(i / 500));
            fs::create_directories(folder);
            graphics::writeImageData((folder / ("p" + std::to_string(i) + ".jpg")).string(),
                                     tiff_fixtures::withExif(jpeg, tiff_fixtures::exifFields(1, date)));
        }
    }
    ~Library() {
        PhotoLibrary::useFolder((scratch / "none").string(), PhotoLibrary::Watching::off);
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }
    void removeIndex() const {
        std::error_code ignored;
        fs::remove_all(scratch / "data", ignored);
    }
};

const Library& library() {
    static Library shared;
    return shared;
}

photos::FetchOptions pickerOptions() {
    photos::FetchOptions options;
    options.includeAssetSourceTypes = photos::assetSourceType::userLibrary;
    options.predicate = photos::Predicate::withFormat("mediaType = %d", {1});
    options.sortDescriptors = {{"creationDate", false}};
    return options;
}

void FirstFetchScanningTheFolder(benchmark::State& state) {
    const auto& photos = library();
    for (auto _ : state) {
        auto shown = PhotoLibrary::useFolder(photos.root.string(), PhotoLibrary::Watching::off);
        auto result = shown->fetchAssets(pickerOptions());
        if (result->count() != kPhotos) state.SkipWithError("not every photo was found");
    }
    state.SetItemsProcessed(state.iterations() * kPhotos);
}

void FirstFetchFromTheIndex(benchmark::State& state) {
    const auto& photos = library();
    {
        auto first = PhotoLibrary::useFolder(photos.root.string(), PhotoLibrary::Watching::off,
                                             PhotoLibrary::Index::kept);
        first->fetchAssets(pickerOptions());
        foundation::RunLoop::main().settle(120);
    }
    for (auto _ : state) {
        auto shown = PhotoLibrary::useFolder(photos.root.string(), PhotoLibrary::Watching::off,
                                             PhotoLibrary::Index::kept);
        auto result = shown->fetchAssets(pickerOptions());
        if (result->count() != kPhotos) state.SkipWithError("the index did not hold every photo");
        state.PauseTiming();
        foundation::RunLoop::main().settle(120);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPhotos);
}

void FirstFetchOfANewLibrary(benchmark::State& state) {
    const auto& photos = library();
    for (auto _ : state) {
        state.PauseTiming();
        photos.removeIndex();
        state.ResumeTiming();
        auto shown = PhotoLibrary::useFolder(photos.root.string(), PhotoLibrary::Watching::off,
                                             PhotoLibrary::Index::kept);
        benchmark::DoNotOptimize(shown->fetchAssets(pickerOptions()));
        state.PauseTiming();
        foundation::RunLoop::main().settle(120);
        if (shown->fetchAssets(pickerOptions())->count() != kPhotos)
            state.SkipWithError("the scan behind the fetch missed photos");
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(FirstFetchScanningTheFolder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FirstFetchFromTheIndex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FirstFetchOfANewLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
