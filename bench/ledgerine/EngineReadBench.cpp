// One JPEG read with a warm engine, the cost the viewer pays to show a photo's tags (goal: 5 ms or less).
#include <ledgerine/engine/ExifToolEngine.h>

#include <platform/ledgerine/Fixtures.h>

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

void readOneJPEG(benchmark::State& state) {
    using namespace ledgerine;
    const std::filesystem::path folder = fixtures::freshFolder("bench-engine-read");
    const std::filesystem::path path = folder / "photo.jpg";
    fixtures::writeFile(path, fixtures::bytes(fixtures::jpeg8x8));

    ExifToolEngine::Options options;
    // The reads come one after another, so a pool of one is enough.
    options.poolSize = 1;
    ExifToolEngine engine(options);
    // Tags go into four groups, one of them a list, so that a read returns more than the bare
    // fixture holds.
    engine.write(path,
                 {TagAssignment::set("IFD0", "Artist", "Ann"), TagAssignment::set("IPTC", "City", "Paris"),
                  TagAssignment::set("GPS", "GPSLatitude", "48.8584", TagAssignment::Form::raw),
                  TagAssignment::set("GPS", "GPSLatitudeRef", "N", TagAssignment::Form::raw),
                  TagAssignment::setList("XMP-dc", "Subject", {"tower", "night"})});
    // Read once untimed, so that work the engine does only on a first read stays out of the
    // result.
    engine.read(path);

    for (auto _ : state) {
        FileMetadata metadata = engine.read(path);
        benchmark::DoNotOptimize(metadata);
    }
}

} // namespace

// Real time, because this process's processor time would leave out the work of the engine's own
// process.
BENCHMARK(readOneJPEG)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
