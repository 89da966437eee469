// 1,000 small JPEGs through ImportTagEditorsTask with a warm engine pool, beside one engine process
// reading the same folder ("exiftool -j -G1 -a folder"), measured in the same run. Goal: the import at
// least 5 times faster. The argument is the engine's pool size.
#include <ledgerine/engine/ExifToolEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/tasks/ImportTagEditorsTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <platform/ledgerine/Fixtures.h>

#include "TaggedPhotos.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. posix_spawnp gets it below, so that exiftool runs
// with this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace ledgerine;

constexpr int fileCount = 1000;

// The first call writes the photos and later calls return the same path, so both benchmarks read
// the same files. Each calls it before its timed loop, which keeps the writing out of the figures.
const fs::path& folder() {
    static const fs::path path = [] {
        const fs::path folder = fixtures::freshFolder("bench-import") / "photos";
        writeTaggedPhotos(folder, fileCount);
        return folder;
    }();
    return path;
}

void importThousandJPEGs(benchmark::State& state) {
    ExifToolEngine::Options options;
    options.poolSize = static_cast<size_t>(state.range(0));
    auto engine = std::make_shared<ExifToolEngine>(options);
    // Warmed up before the loop, so that the engine's start is not charged to the first import.
    engine->warmUp();
    setSharedEngine(engine);

    std::vector<TagStorageSource> sources;
    for (const auto& entry : fs::directory_iterator(folder()))
        sources.emplace_back(entry.path());

    for (auto _ : state) {
        // A task holds the result of one import, so each pass needs a new one. The result is read
        // as soon as runNow returns.
        auto task = foundation::make<ImportTagEditorsTask>(ImportTagEditorsTask::Settings(sources));
        TaskManager::shared().add(task);
        TaskManager::shared().runNow();
        // An import that missed files would look faster than it is, so a differing count marks the
        // run as failed.
        if (task->result().size() != sources.size()) state.SkipWithError("not every file was read");
    }
    state.counters["files"] = static_cast<double>(sources.size());
    setSharedEngine(nullptr);
}

void oneEngineProcessOverTheFolder(benchmark::State& state) {
    const std::string directory = folder().string();
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Output is thrown away, so no pipe has to be drained while exiftool runs.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"exiftool", "-j", "-G1", "-a", directory.c_str(), nullptr};
        pid_t pid = -1;
        if (posix_spawnp(&pid, "exiftool", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            state.SkipWithError("exiftool did not start");
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        // Waiting inside the loop makes the time cover the whole run of the process, not just its
        // start, and collects the ended child.
        waitpid(pid, &status, 0);
    }
}

} // namespace

BENCHMARK(oneEngineProcessOverTheFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(importThousandJPEGs)
    ->Arg(4)
    ->Arg(static_cast<int>(ExifToolEngine::defaultPoolSize()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_MAIN();
