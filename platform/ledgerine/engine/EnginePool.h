#pragma once

#include "ChildProcess.h"
#include "PipedSpawn.h"
#include "PoolGrowth.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ledgerine {

struct EngineAnswer;
class EngineError;

// The engine's server processes, one a worker, and who holds which. A request leases a worker for its
// turn and gives it back after; the lease starts the worker's process when it has none. The pool starts
// with one process and grows on demand, up to its size: a request that has waited for busy processes that
// run (PoolGrowth) gets a new one, started from the first server, which has loaded the library, rather
// than from nothing. Processes started together (warmUp()) are one server that starts the others from
// itself at once. The first process may be the one the launcher handed over (EngineHandoff), adopted with
// its spare streams and the answers it already has on their way. A process proves that it is the
// engine's server by its start check, which the pool has the conversation send and read.
class EnginePool {
public:
    using Clock = ChildProcess::Clock;

    // What starting a process takes.
    struct Settings {
        std::string program;
        std::vector<std::string> arguments;
        size_t size{1};
        std::chrono::milliseconds startTimeout{std::chrono::seconds(20)};
        PoolGrowth growth{};
        // The processor time a process has used; the kernel's count when not given.
        std::function<std::chrono::nanoseconds(pid_t)> processorTime;
    };

    struct Worker {
        ChildProcess process;
        std::string version;
        // The deadline of the start check of a process that prepare() started, not yet awaited.
        std::optional<Clock::time_point> pendingStart;
        // A request the launcher sent after the start check, whose answer is not yet read.
        std::string pendingRequest;
        // Output read past the last answer: the answer to that request, when it came in the same read as
        // the start check's.
        std::string unread;
        // The process id as others may read it while a request runs (-1 when none runs).
        std::atomic<pid_t> publishedPID{-1};
        // Started by the pool's first server, whose start it waits for; alone again if that fails.
        bool pooled{false};
        // Guarded by the pool's lock: a request took it to start its process, or that process runs; and
        // that process has answered its start check.
        bool live{false};
        bool ready{false};
        // The first server's spare streams this worker's process is to start on, given with its lease.
        std::optional<PipeEnds> spare;

        void publish() { publishedPID = process.isRunning() ? process.pid() : -1; }
    };

    // How requests and answers go to and from a process: the engine's own turn of the protocol, which
    // the pool uses for the start check.
    class Conversation {
    public:
        virtual void send(Worker& worker, const std::string& request, const std::filesystem::path& file,
                          Clock::time_point deadline) = 0;
        virtual EngineAnswer receive(Worker& worker, const std::filesystem::path& file,
                                     Clock::time_point deadline, std::chrono::milliseconds silence) = 0;

    protected:
        ~Conversation() = default;
    };

    // A worker taken from the pool for one request and given back after it: one whose process runs when
    // one is idle; else the first, when none runs; else, when the wait has shown that the pool should
    // grow, one that starts a new process.
    class Lease {
    public:
        explicit Lease(EnginePool& pool);
        // Any idle worker, whether its process runs or not.
        struct AnyWorker {};
        Lease(EnginePool& pool, AnyWorker);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        Worker& worker() { return *m_worker; }
        // The process has answered its start check: the pool may grow again, if it grew for it.
        void started();

    private:
        void take(std::vector<Worker*>::reverse_iterator found);

        EnginePool& m_pool;
        Worker* m_worker{nullptr};
        bool m_grew{false};
    };

    // As many processes as sizeFor() gives for the processors this program may use and those the
    // machine's load leaves idle.
    static size_t defaultSize();
    static size_t sizeFor(size_t activeProcessors, size_t idleProcessors);

    EnginePool(Settings settings, Conversation& conversation);
    ~EnginePool();
    EnginePool(const EnginePool&) = delete;
    EnginePool& operator=(const EnginePool&) = delete;

    // Starts the first process, when none runs, and returns while it loads; the request that gets it
    // waits for it within the start time limit. The others start as the requests need them.
    void prepare(size_t requests);
    // Starts every process now rather than on first use.
    void warmUp();
    // The engine library's version, as a server that has started reports it.
    std::string version();
    // The ids of the processes running now that have said who they are: one that the pool's first server
    // starts is known from its start check on.
    std::vector<pid_t> processIDs() const;

    // A process that answers: started now, or one started earlier whose start check is awaited here.
    void ensureStarted(Worker& worker);

private:
    // A running process, its start check not yet awaited.
    void ensureLaunched(Worker& worker);
    void launch(Worker& worker);
    // The process the launcher handed over, when it had one.
    bool adoptHandedOver(Worker& worker);
    // A process of its own, which loads the library itself.
    void startAlone(Worker& worker);
    // A process of its own that keeps spare streams for the pool's others, when none are kept yet.
    void startFirst(Worker& worker);
    // The processor time of the processes that run now, in all (with the lock held).
    std::chrono::nanoseconds runningProcessorTime() const;
    // The workers' processes as one server that starts the others from itself.
    void launchTogether(std::vector<Worker*> workers);
    void finishStart(Worker& worker);
    void awaitStart(Worker& worker);
    void sendHello(Worker& worker);
    // Ends the process that did not start and says why, as the engine's start failure.
    [[noreturn]] void failStart(Worker& worker, const EngineError& error);

    Settings m_settings;
    Conversation& m_conversation;
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::vector<Worker*> m_idleWorkers;
    // The spare streams of the server that starts the others, each not yet asked for a process.
    std::vector<PipeEnds> m_spares;
    // A request took a new process for the pool, which is starting.
    bool m_growing{false};
};

} // namespace ledgerine
