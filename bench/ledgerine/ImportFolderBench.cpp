// The bulk import as a whole process, to time from outside beside "exiftool -j -G1 -a DIR":
//
//   ImportFolderBench make DIR [COUNT]   writes COUNT small tagged JPEGs into DIR (default 1,000)
//   ImportFolderBench DIR [POOL]         reads every file of DIR through ImportTagEditorsTask and exits
//
// The import prints how many editors and errors it made, and exits 1 unless every file was read.
#include <ledgerine/engine/ExifToolEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/tasks/ImportTagEditorsTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include "TaggedPhotos.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace ledgerine;

int make(const fs::path& folder, int count) {
    writeTaggedPhotos(folder, count);
    std::printf("%d files in %s\n", count, folder.c_str());
    return 0;
}

int import(const fs::path& folder, size_t poolSize) {
    std::vector<TagStorageSource> sources;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) sources.emplace_back(entry.path());
    }
    std::sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) { return a.url < b.url; });

    ExifToolEngine::Options options;
    if (poolSize > 0) options.poolSize = poolSize;
    const auto engine = std::make_shared<ExifToolEngine>(options);
    setSharedEngine(engine);

    auto task = foundation::make<ImportTagEditorsTask>(ImportTagEditorsTask::Settings(sources));
    TaskManager::shared().add(task);
    TaskManager::shared().runNow();
    const size_t editors = task->result().size();
    const size_t errors = task->errors().size();
    const size_t processes = engine->processIDs().size();
    setSharedEngine(nullptr);
    std::printf("%zu editors, %zu errors, %zu files\n", editors, errors, sources.size());
    // Where the processor time went: this process, and the engine's processes (collected as they ended).
    const auto cpu = [](int who) {
        rusage usage{};
        ::getrusage(who, &usage);
        return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    std::printf("processor %.2f s here, %.2f s in the engine\n", cpu(RUSAGE_SELF), cpu(RUSAGE_CHILDREN));
    std::printf("engine processes %zu\n", processes);
    return editors == sources.size() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc >= 3 && std::string(argv[1]) == "make")
            return make(argv[2], argc >= 4 ? std::atoi(argv[3]) : 1000);
        if (argc >= 2) return import(argv[1], argc >= 3 ? static_cast<size_t>(std::atoi(argv[2])) : 0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ImportFolderBench: %s\n", error.what());
        return 2;
    }
    std::fprintf(stderr, "usage: ImportFolderBench make DIR [COUNT] | ImportFolderBench DIR [POOL]\n");
    return 2;
}
