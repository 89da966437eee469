#pragma once

#include "EngineHandoff.h"
#include "MetadataEngine.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace ledgerine {

// The engine that drives ExifTool. It keeps a small pool of `exiftool -stay_open True -@ -` processes,
// one per worker, so that reads of many files run side by side without paying the program's start-up
// each time. Arguments travel through each process's argument stream, never a shell. Every request has a
// time limit: a process that ends or hangs during a request is killed, its request fails with an
// EngineError, and the next request gets a fresh process. Several files read together share one
// request; when that request fails, each of its files is read again on its own, so that a failure stays
// with the file that caused it.
class ExifToolEngine final : public MetadataEngine {
public:
    struct Options {
        std::string program{EngineHandoff::program};
        std::vector<std::string> programArguments{std::begin(EngineHandoff::arguments),
                                                  std::end(EngineHandoff::arguments)};
        size_t poolSize{defaultPoolSize()};
        std::chrono::milliseconds requestTimeout{std::chrono::seconds(10)};
        // Time for a new process to load and answer its first request.
        std::chrono::milliseconds startTimeout{std::chrono::seconds(20)};
        size_t maximumOutputBytes{256u << 20};
        // Where the engine keeps its private working folder; empty for the system's temporary folder.
        std::filesystem::path temporaryFolder;
        // Called with the process id once a request has been handed to a process (for diagnostics and
        // for tests that need to act on a process in the middle of a request).
        std::function<void(pid_t)> didSendRequest;
    };

    static size_t defaultPoolSize();

    ExifToolEngine();
    explicit ExifToolEngine(Options options);
    ~ExifToolEngine() override;
    ExifToolEngine(const ExifToolEngine&) = delete;
    ExifToolEngine& operator=(const ExifToolEngine&) = delete;

    FileMetadata read(const std::filesystem::path& file, const ReadOptions& options = {}) override;
    std::vector<ReadOutcome> readFiles(const std::vector<std::filesystem::path>& files,
                                       const ReadOptions& options = {}) override;
    WriteResult write(const std::filesystem::path& file,
                      const std::vector<TagAssignment>& assignments) override;
    std::string containerSidecar(const std::filesystem::path& file, SidecarType type) override;

    // Starts that many processes of the pool (at most all of them) and returns while they load; a
    // request that gets one waits for it within the start time limit. A process that cannot start is
    // reported by that request.
    void prepare(size_t requests) override;
    size_t concurrency() const override { return m_options.poolSize; }
    // Starts every process of the pool now rather than on first use.
    void warmUp();
    // The engine program's version text, as it reports it.
    std::string version();
    // The ids of the processes running now.
    std::vector<pid_t> processIDs() const;

    const Options& options() const { return m_options; }

    struct Response {
        std::string output;
        std::vector<std::string> messages; // the error stream, line by line
        int status{0};
    };

private:
    struct Worker;
    struct Request;
    class WorkerLease;
    class PathArgument;

    Response run(const std::vector<std::string>& arguments, const std::filesystem::path& file);
    Response runOn(Worker& worker, const std::vector<std::string>& arguments,
                   const std::filesystem::path& file, std::chrono::milliseconds timeout);
    Request send(Worker& worker, const std::vector<std::string>& arguments, const std::filesystem::path& file,
                 std::chrono::steady_clock::time_point deadline);
    Response receive(Worker& worker, const Request& request);
    // A process that answers: started now, or one started earlier whose first answer is awaited here.
    void ensureStarted(Worker& worker);
    // A running process, its first answer not yet awaited.
    void ensureLaunched(Worker& worker);
    void launch(Worker& worker);
    void finishStart(Worker& worker);
    // Ends the process that did not start and says why, as the engine's start failure.
    [[noreturn]] void failStart(Worker& worker, const EngineError& error);
    std::vector<std::string> readArguments(const ReadOptions& options) const;
    std::vector<FileMetadata> parsedFiles(std::string_view output, const std::filesystem::path& file) const;
    std::filesystem::path privateFile(const std::string& stem);

    Options m_options;
    std::filesystem::path m_workFolder;
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::vector<Worker*> m_idleWorkers;
    unsigned long long m_fileCounter{0};
};

} // namespace ledgerine
