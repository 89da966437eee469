#pragma once

#include "EngineHandoff.h"
#include "EnginePool.h"
#include "MetadataEngine.h"
#include "PoolGrowth.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ledgerine {

struct EngineAnswer;

// The engine that drives ExifTool's library. It keeps a small pool of our engine server processes
// (engine-server.pl, run by Perl), one per worker, so that reads of many files run side by side without
// paying the library's start-up each time. Requests and answers are framed JSON messages: file names,
// tag names and values travel as data, never as arguments or through a shell. Every request has a time
// limit that grows with the size of its files: a process that ends, hangs or answers garbage during a
// request is killed, its request fails with an EngineError that says why, and the next request gets a
// fresh process. Several files read together share one request; when that request fails, each of its
// files is read again on its own, so that a failure stays with the file that caused it. Several files
// written together share one request too, which answers each file as it is done and gives each the time
// limit of its own size: when the process fails, the file it was writing fails with that error and the
// files after it go to a fresh process. How the processes start, and which request gets which, is the
// pool's (EnginePool). The engine keeps no files of its own beyond a write's temporary copy beside its
// photo; when a process ends inside a write, a fresh one removes that copy at once.
class ExifToolEngine final : public MetadataEngine, private EnginePool::Conversation {
public:
    struct Options {
        std::string program{EngineHandoff::program};
        std::vector<std::string> programArguments{EngineHandoff::arguments()};
        size_t poolSize{defaultPoolSize()};
        // A request's time limit: this, and as much again as timePerMebibyte for each MiB of its files,
        // up to the largest limit. A write that tells progress gets the limit anew each time it does, so
        // that only a silent one runs out of time, however large its file. A read (a listing, an export)
        // of a file has at most largestReadTimeout, whatever its size: the engine reads little of a large
        // file, and a file it reads without end fails as that file's error while a fresh process serves
        // the next one. The server keeps to a read's limit itself; the engine waits a little longer for
        // it to say so.
        std::chrono::milliseconds requestTimeout{EngineHandoff::defaultRequestTimeout};
        std::chrono::milliseconds timePerMebibyte{EngineHandoff::defaultTimePerMebibyte};
        std::chrono::milliseconds largestRequestTimeout{std::chrono::minutes(10)};
        std::chrono::milliseconds largestReadTimeout{EngineHandoff::defaultLargestReadTimeout};
        // Time for a new process to load and answer its start check.
        std::chrono::milliseconds startTimeout{std::chrono::seconds(20)};
        size_t maximumOutputBytes{256u << 20};
        // When a request that waits for a busy process gets a new one (see PoolGrowth).
        PoolGrowth growth{};
        // The processor time a process of the pool has used; the kernel's count when not given.
        std::function<std::chrono::nanoseconds(pid_t)> processorTime;
        // Called with the process id once a request has been handed to a process (for diagnostics and
        // for tests that need to act on a process in the middle of a request).
        std::function<void(pid_t)> didSendRequest;
        // Called with the process id just before a request is handed over; a test that stops the process
        // here knows that no answer can come before it acts.
        std::function<void(pid_t)> willSendRequest;
    };

    // As many processes as poolSizeFor() gives for the processors this program may use and those the
    // machine's load leaves idle.
    static size_t defaultPoolSize() { return EnginePool::defaultSize(); }
    static size_t poolSizeFor(size_t activeProcessors, size_t idleProcessors) {
        return EnginePool::sizeFor(activeProcessors, idleProcessors);
    }

    ExifToolEngine();
    explicit ExifToolEngine(Options options);
    ~ExifToolEngine() override;
    ExifToolEngine(const ExifToolEngine&) = delete;
    ExifToolEngine& operator=(const ExifToolEngine&) = delete;

    FileMetadata read(const std::filesystem::path& file, const ReadOptions& options = {}) override;
    std::vector<ReadOutcome> readFiles(const std::vector<std::filesystem::path>& files,
                                       const ReadOptions& options = {}) override;
    using MetadataEngine::write;
    WriteResult write(const std::filesystem::path& file, const std::vector<TagAssignment>& assignments,
                      const std::string& identity) override;
    std::vector<WriteOutcome> writeFiles(const std::vector<FileAssignments>& writes) override;
    std::string containerSidecar(const std::filesystem::path& file, SidecarType type) override;
    std::vector<std::pair<std::string, EngineValue>> exportedTags(const std::filesystem::path& file) override;

    // Starts the pool's first process, when none runs, and returns while it loads; a request that gets it
    // waits for it within the start time limit. A process that cannot start is reported by that request.
    // The others start as the requests need them.
    void prepare(size_t requests) override;
    size_t concurrency() const override { return m_options.poolSize; }
    // Starts every process of the pool now rather than on first use.
    void warmUp();
    // The engine library's version, as its server reports it.
    std::string version();
    // The ids of the processes running now that have said who they are: one that the pool's first server
    // starts is known from its start check on.
    std::vector<pid_t> processIDs() const;
    // The time limit of a request over files of that many bytes in all.
    std::chrono::milliseconds requestTimeout(std::uintmax_t bytes) const;
    // The time limit of a read of one file of that many bytes.
    std::chrono::milliseconds readTimeout(std::uintmax_t bytes) const;

    const Options& options() const { return m_options; }

private:
    using Worker = EnginePool::Worker;
    using Clock = EnginePool::Clock;
    // Called with each answer of one file that comes before a request's own answer; returns the time
    // limit of what follows it.
    using FileAnswerHandler = std::function<std::chrono::milliseconds(EngineAnswer)>;

    // Sends the request and reads its answer within `timeout`, and `grace` more for a server that keeps
    // to that limit itself to say so.
    EngineAnswer run(const std::string& request, const std::filesystem::path& file,
                     std::chrono::milliseconds timeout, const FileAnswerHandler& onFileAnswer = {},
                     std::chrono::milliseconds grace = {});
    // A read of the file within its limit, with the failures of its bounds as that file's errors.
    EngineAnswer runRead(const std::string& request, const std::filesystem::path& file,
                         std::chrono::milliseconds limit);
    void send(Worker& worker, const std::string& request, const std::filesystem::path& file,
              Clock::time_point deadline) override;
    EngineAnswer receive(Worker& worker, const std::filesystem::path& file, Clock::time_point deadline,
                         std::chrono::milliseconds silence) override;
    // Reads the answer by the deadline; each progress frame before it moves the deadline to `silence`
    // from then.
    EngineAnswer receive(Worker& worker, const std::filesystem::path& file, Clock::time_point deadline,
                         std::chrono::milliseconds silence, const FileAnswerHandler& onFileAnswer);
    // Writes the files in one request; the outcomes of those the process did not answer stay empty.
    void writeTogether(const std::vector<FileAssignments>& writes, const std::vector<size_t>& files,
                       const std::vector<std::uintmax_t>& sizes, std::vector<WriteOutcome>& outcomes);
    // Has a process remove what killed writes of files in that file's folder left behind.
    void removeLeftovers(const std::filesystem::path& file);

    Options m_options;
    EnginePool m_pool;
};

} // namespace ledgerine
