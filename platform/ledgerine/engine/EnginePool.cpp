#include "EnginePool.h"

#include "EngineError.h"
#include "EngineHandoff.h"
#include "EngineOutputParser.h"
#include "EngineRequest.h"

#include <foundation/ProcessInfo.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <utility>

namespace ledgerine {

namespace {

namespace fs = std::filesystem;

constexpr char serverIdentity[] = "ledgerine-engine";

// A server script that takes the pool's streams: ours, rather than another program run by Perl.
bool isServerScript(const std::vector<std::string>& arguments) {
    return !arguments.empty() && fs::path(arguments.front()).filename() == EngineHandoff::serverName;
}

// The server script started with one more option, its pool or its spares, of `more.size()` processes
// beyond the first, with a pair of streams for each; 0 when it started.
int spawnServer(const std::string& program, std::vector<std::string> arguments, const char* option,
                pid_t& pid, PipeEnds& ends, std::vector<PipeEnds>& more) {
    arguments.insert(arguments.begin() + 1, {option, std::to_string(more.size())});
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return spawnPiped(program.c_str(), argv.data(), pid, ends, more.data(), static_cast<int>(more.size()));
}

void forgetStart(EnginePool::Worker& worker) {
    worker.pendingStart.reset();
    worker.pendingRequest.clear();
    worker.unread.clear();
    worker.pooled = false;
}

} // namespace

EnginePool::Lease::Lease(EnginePool& pool) : m_pool(pool) {
    std::unique_lock lock(pool.m_mutex);
    // The wait so far, behind processes that had answered their start checks; one that is still loading
    // gives no reason to grow, since a new one starts from it only once it has loaded.
    std::optional<Clock::time_point> since;
    std::chrono::nanoseconds timeAtStart{0};
    size_t readyAtStart = 0;
    std::vector<Worker*>& idle = pool.m_idleWorkers;
    const PoolGrowth& growth = pool.m_settings.growth;
    for (;;) {
        const auto running = std::find_if(idle.rbegin(), idle.rend(), [](Worker* w) { return w->live; });
        if (running != idle.rend()) {
            take(running);
            return;
        }
        const auto unstarted = std::find_if(idle.rbegin(), idle.rend(), [](Worker* w) { return !w->live; });
        if (unstarted != idle.rend()) {
            const size_t live = static_cast<size_t>(std::count_if(
                pool.m_workers.begin(), pool.m_workers.end(), [](const auto& w) { return w->live; }));
            if (live == 0) {
                take(unstarted);
                return;
            }
            const size_t ready = static_cast<size_t>(std::count_if(
                pool.m_workers.begin(), pool.m_workers.end(), [](const auto& w) { return w->ready; }));
            if (since && ready != readyAtStart) since.reset();
            if (since && growth.grows({ready, pool.m_settings.size - (live - ready), pool.m_growing},
                                      {Clock::now() - *since, pool.runningProcessorTime() - timeAtStart})) {
                m_grew = pool.m_growing = true;
                Worker& worker = **unstarted;
                if (!pool.m_spares.empty()) {
                    worker.spare = pool.m_spares.back();
                    pool.m_spares.pop_back();
                }
                take(unstarted);
                return;
            }
            if (!since) {
                since = Clock::now();
                timeAtStart = pool.runningProcessorTime();
                readyAtStart = ready;
            }
            pool.m_idle.wait_for(lock, growth.after);
        } else {
            pool.m_idle.wait(lock);
        }
    }
}

EnginePool::Lease::Lease(EnginePool& pool, AnyWorker) : m_pool(pool) {
    std::unique_lock lock(pool.m_mutex);
    pool.m_idle.wait(lock, [&] { return !pool.m_idleWorkers.empty(); });
    take(pool.m_idleWorkers.rbegin());
}

EnginePool::Lease::~Lease() {
    {
        std::lock_guard lock(m_pool.m_mutex);
        m_worker->live = m_worker->process.isRunning();
        m_worker->ready = m_worker->ready && m_worker->live;
        if (m_worker->spare) {
            closeEnds(*m_worker->spare);
            m_worker->spare.reset();
        }
        if (m_grew) m_pool.m_growing = false;
        m_pool.m_idleWorkers.push_back(m_worker);
    }
    m_pool.m_idle.notify_one();
}

void EnginePool::Lease::started() {
    std::lock_guard lock(m_pool.m_mutex);
    m_worker->ready = true;
    if (m_grew) m_pool.m_growing = false;
    m_grew = false;
}

void EnginePool::Lease::take(std::vector<Worker*>::reverse_iterator found) {
    m_worker = *found;
    m_worker->ready = m_worker->ready && m_worker->live;
    m_worker->live = true;
    m_pool.m_idleWorkers.erase(std::next(found).base());
}

size_t EnginePool::defaultSize() {
    const foundation::ProcessInfo& info = foundation::ProcessInfo::processInfo();
    return sizeFor(info.activeProcessorCount(), info.idleProcessorCount());
}

size_t EnginePool::sizeFor(size_t activeProcessors, size_t idleProcessors) {
    // One process a processor this program may use keeps each busy on a large import; more would only
    // wait for each other. On a machine other work keeps busy, processes beyond the idle processors
    // only share them: each costs more processor time for the same files, and the job ends no sooner.
    // Two still let one process read while the other's answer is taken in. Each holds tens of
    // megabytes, hence the bound. The viewer starts one only, since processes start on first use.
    const size_t active = std::max<size_t>(activeProcessors, 1);
    return std::clamp<size_t>(std::min(active, std::max<size_t>(idleProcessors, 2)), 1, 8);
}

EnginePool::EnginePool(Settings settings, Conversation& conversation)
    : m_settings(std::move(settings)), m_conversation(conversation) {
    if (m_settings.size == 0) m_settings.size = 1;
    for (size_t index = 0; index < m_settings.size; ++index) {
        m_workers.push_back(std::make_unique<Worker>());
        m_idleWorkers.push_back(m_workers.back().get());
    }
}

std::chrono::nanoseconds EnginePool::runningProcessorTime() const {
    std::chrono::nanoseconds total{0};
    for (const auto& worker : m_workers) {
        const pid_t pid = worker->publishedPID;
        if (!worker->ready || pid <= 0) continue;
        if (m_settings.processorTime) {
            total += m_settings.processorTime(pid);
            continue;
        }
        clockid_t clock{};
        timespec time{};
        if (::clock_getcpuclockid(pid, &clock) == 0 && ::clock_gettime(clock, &time) == 0)
            total += std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
    }
    return total;
}

EnginePool::~EnginePool() {
    for (const PipeEnds& ends : m_spares)
        closeEnds(ends);
    // No request runs now, and between requests a process holds nothing unfinished (a write is complete
    // before its answer comes), so each one is ended at once.
    for (const auto& worker : m_workers)
        worker->process.signalKill();
    for (const auto& worker : m_workers)
        worker->process.kill();
}

[[noreturn]] void EnginePool::failStart(Worker& worker, const EngineError& error) {
    worker.process.kill();
    worker.pendingStart.reset();
    std::vector<std::string> details{m_settings.program + " did not start the engine's server"};
    details.insert(details.end(), error.details().begin(), error.details().end());
    throw EngineError(EngineError::Code::engineNotStarted, {}, details);
}

void EnginePool::launch(Worker& worker) {
    if (worker.spare) {
        // The first server starts it from itself once asked on the spare streams.
        const PipeEnds ends = *worker.spare;
        worker.spare.reset();
        forgetStart(worker);
        worker.process.adopt(-1, ends);
        worker.pooled = true;
        try {
            sendHello(worker);
        } catch (const EngineError&) {
            // That server has ended.
            startAlone(worker);
        }
        return;
    }
    if (!adoptHandedOver(worker)) startFirst(worker);
}

void EnginePool::startFirst(Worker& worker) {
    size_t spares = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_spares.empty() && m_settings.size > 1 && isServerScript(m_settings.arguments))
            spares = m_settings.size - 1;
    }
    if (spares == 0) return startAlone(worker);
    pid_t pid = -1;
    PipeEnds ends;
    std::vector<PipeEnds> more(spares);
    if (spawnServer(m_settings.program, m_settings.arguments, "--spare", pid, ends, more) != 0)
        return startAlone(worker);
    forgetStart(worker);
    worker.process.adopt(pid, ends);
    {
        std::lock_guard lock(m_mutex);
        for (const PipeEnds& old : m_spares)
            closeEnds(old);
        m_spares = std::move(more);
    }
    sendHello(worker);
}

void EnginePool::sendHello(Worker& worker) {
    // The first answer proves that the program is the engine's server and has loaded.
    const Clock::time_point deadline = Clock::now() + m_settings.startTimeout;
    try {
        m_conversation.send(worker, EngineRequest("hello").body(), {}, deadline);
    } catch (const EngineError& error) {
        failStart(worker, error);
    }
    worker.pendingStart = deadline;
}

bool EnginePool::adoptHandedOver(Worker& worker) {
    auto handed = EngineHandoff::take(m_settings.program, m_settings.arguments);
    if (!handed) return false;
    forgetStart(worker);
    worker.process.adopt(handed->pid, handed->ends);
    {
        // Its spares start the pool's others; those the pool has no room for are closed.
        std::lock_guard lock(m_mutex);
        for (PipeEnds& spare : handed->spares) {
            if (m_spares.size() + 1 < m_settings.size) {
                m_spares.push_back(spare);
            } else {
                closeEnds(spare);
            }
        }
    }
    if (handed->greeted) {
        // The launcher sent the start check, and maybe the first read; their answers wait.
        worker.pendingStart = Clock::now() + m_settings.startTimeout;
        worker.pendingRequest = std::move(handed->pendingRequest);
    } else {
        sendHello(worker);
    }
    return true;
}

void EnginePool::startAlone(Worker& worker) {
    forgetStart(worker);
    worker.process.start(m_settings.program, m_settings.arguments);
    sendHello(worker);
}

void EnginePool::launchTogether(std::vector<Worker*> workers) {
    if (!workers.empty() && adoptHandedOver(*workers.front())) workers.erase(workers.begin());
    if (workers.size() > 1 && isServerScript(m_settings.arguments)) {
        pid_t pid = -1;
        PipeEnds ends;
        std::vector<PipeEnds> more(workers.size() - 1);
        if (spawnServer(m_settings.program, m_settings.arguments, "--pool", pid, ends, more) == 0) {
            for (size_t index = 0; index < workers.size(); ++index) {
                Worker& worker = *workers[index];
                forgetStart(worker);
                worker.process.adopt(index == 0 ? pid : -1, index == 0 ? ends : more[index - 1]);
                worker.pooled = index > 0;
            }
            // Each answers its start check once the first has started it.
            for (Worker* worker : workers) {
                try {
                    sendHello(*worker);
                } catch (const EngineError&) {
                    // Its first request starts it anew, or says why it cannot.
                }
            }
            return;
        }
    }
    for (Worker* worker : workers)
        startAlone(*worker);
}

void EnginePool::finishStart(Worker& worker) {
    if (!worker.pendingStart) return;
    try {
        awaitStart(worker);
    } catch (const EngineError&) {
        // A server the pool's first did not start (or that failed its start check) starts alone.
        if (!worker.pooled) throw;
        startAlone(worker);
        awaitStart(worker);
    }
}

void EnginePool::awaitStart(Worker& worker) {
    const Clock::time_point deadline = *worker.pendingStart;
    worker.pendingStart.reset();
    EngineAnswer answer;
    try {
        answer = m_conversation.receive(worker, {}, deadline, m_settings.startTimeout);
    } catch (const EngineError& error) {
        failStart(worker, error);
    }
    if (!answer.ok || answer.server != serverIdentity)
        failStart(worker,
                  EngineError(EngineError::Code::malformedOutput, {}, {"the answer is not the server's"}));
    // One the pool's first started says who it is; it must be this program's own child.
    if (!worker.process.isIdentified() &&
        (answer.pid <= 0 || answer.pid > std::numeric_limits<pid_t>::max() ||
         !worker.process.identify(static_cast<pid_t>(answer.pid))))
        failStart(worker, EngineError(EngineError::Code::malformedOutput, {},
                                      {"the server is not a process of this program"}));
    worker.pooled = false;
    worker.version = answer.version;
}

void EnginePool::ensureLaunched(Worker& worker) {
    if (!worker.process.isRunning() || worker.process.hasExited()) launch(worker);
}

void EnginePool::ensureStarted(Worker& worker) {
    ensureLaunched(worker);
    finishStart(worker);
}

void EnginePool::prepare(size_t requests) {
    // Only an idle worker is taken, so this never waits; the others start as requests need them.
    Worker* first = nullptr;
    {
        std::lock_guard lock(m_mutex);
        const bool running =
            std::any_of(m_workers.begin(), m_workers.end(), [](const auto& worker) { return worker->live; });
        if (requests == 0 || running || m_idleWorkers.empty()) return;
        first = m_idleWorkers.back();
        m_idleWorkers.pop_back();
        first->live = true;
    }
    try {
        ensureLaunched(*first);
    } catch (const EngineError&) {
        // The first request starts it again and reports why it cannot.
    }
    first->publish();
    {
        std::lock_guard lock(m_mutex);
        first->live = first->process.isRunning();
        m_idleWorkers.push_back(first);
    }
    m_idle.notify_all();
}

void EnginePool::warmUp() {
    std::vector<std::unique_ptr<Lease>> leases;
    std::vector<Worker*> starting;
    for (size_t index = 0; index < m_workers.size(); ++index) {
        leases.push_back(std::make_unique<Lease>(*this, Lease::AnyWorker{}));
        Worker& worker = leases.back()->worker();
        if (!worker.process.isRunning() || worker.process.hasExited()) starting.push_back(&worker);
    }
    launchTogether(starting);
    for (const auto& lease : leases)
        lease->worker().publish();
    // All load side by side.
    for (const auto& lease : leases) {
        finishStart(lease->worker());
        lease->worker().publish();
        lease->started();
    }
}

std::string EnginePool::version() {
    Lease lease(*this);
    Worker& worker = lease.worker();
    ensureStarted(worker);
    worker.publish();
    lease.started();
    return worker.version;
}

std::vector<pid_t> EnginePool::processIDs() const {
    std::lock_guard lock(m_mutex);
    std::vector<pid_t> ids;
    for (const auto& worker : m_workers) {
        if (const pid_t pid = worker->publishedPID; pid > 0) ids.push_back(pid);
    }
    return ids;
}

} // namespace ledgerine
