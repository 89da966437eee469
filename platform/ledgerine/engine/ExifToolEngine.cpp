#include "ExifToolEngine.h"

#include "ChildProcess.h"
#include "EngineError.h"
#include "EngineHandoff.h"
#include "EngineOutputParser.h"
#include "EngineRequest.h"

#include <foundation/Data.h>
#include <foundation/ProcessInfo.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <tuple>
#include <utility>

namespace ledgerine {

namespace {

using Clock = ChildProcess::Clock;
namespace fs = std::filesystem;

constexpr char serverIdentity[] = "ledgerine-engine";
// How the server's progress frames begin: told while a write advances, before its answer.
constexpr std::string_view progressPrefix = R"({"progress":)";
// How the answers of the single files of a request for several begin.
constexpr std::string_view fileAnswerPrefix = R"({"file":)";
// A frame's header: its length in decimal digits, then a line break.
constexpr size_t maximumHeaderDigits = 10;
// What a failing process wrote last is the likeliest cause; the rest is dropped.
constexpr size_t keptErrorLines = 8;

std::vector<std::string> lastLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) lines.push_back(EngineOutputParser::replacingInvalidUTF8(line));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    if (lines.size() > keptErrorLines) lines.erase(lines.begin(), lines.end() - keptErrorLines);
    return lines;
}

const char* kindOfItem(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// The file's size; what is not a regular file fails before the engine sees it, since the engine would
// walk a folder or block on a pipe or device.
std::uintmax_t requireFile(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) throw EngineError(EngineError::Code::fileNotFound, file);
        throw EngineError(EngineError::Code::unreadableFile, file, {std::strerror(errno)});
    }
    if (!S_ISREG(info.st_mode))
        throw EngineError(EngineError::Code::notARegularFile, file, {kindOfItem(info.st_mode)});
    return static_cast<std::uintmax_t>(info.st_size);
}

EngineError::Code codeOf(const std::string& kind, EngineError::Code fallback) {
    if (kind == "notFound") return EngineError::Code::fileNotFound;
    if (kind == "notRegular") return EngineError::Code::notARegularFile;
    if (kind == "unreadable") return EngineError::Code::unreadableFile;
    if (kind == "invalidAssignment") return EngineError::Code::invalidAssignment;
    if (kind == "writeFailed") return EngineError::Code::writeFailed;
    if (kind == "missing") return EngineError::Code::sidecarDataMissing;
    if (kind == "request") return EngineError::Code::malformedOutput;
    return fallback;
}

std::vector<std::string> detailsOf(const std::string& message) {
    std::vector<std::string> details = lastLines(message);
    if (details.empty()) details.push_back("the engine gave no reason");
    return details;
}

[[noreturn]] void failWith(const EngineAnswer& answer, const fs::path& file, EngineError::Code fallback) {
    throw EngineError(codeOf(answer.kind, fallback), file, detailsOf(answer.message));
}

FileMetadata metadataOf(EngineAnswer::File& entry, const fs::path& file) {
    if (!entry.metadata)
        throw EngineError(codeOf(entry.failureKind, EngineError::Code::unreadableFile), file,
                          detailsOf(entry.failureMessage));
    FileMetadata metadata = std::move(*entry.metadata);
    metadata.path = file;
    return metadata;
}

// A group or tag name the engine reads as exactly one tag: not a wildcard, an option or "All".
bool isPlainName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '-') return false;
    std::string lower;
    for (char c : name) {
        const bool word =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!word && c != '-') return false;
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return lower != "all";
}

std::string readRequest(const std::vector<fs::path>& files, const ReadOptions& options) {
    std::vector<std::string> paths;
    for (const fs::path& file : files)
        paths.push_back(fs::absolute(file).native());
    return EngineRequest("read")
        .flag("binary", options.includeBinary)
        .flag("composite", options.includeComposite)
        .flag("unknown", options.includeUnknown)
        .texts("files", paths)
        .body();
}

// The values of an assignment as the server takes them: binary data as the bytes it stands for.
std::vector<std::string> wireItems(const EngineValue& value) {
    std::vector<std::string> items = value.isList ? value.items : std::vector<std::string>{value.text};
    for (std::string& item : items) {
        if (!item.starts_with("base64:")) continue;
        if (std::optional<foundation::Data> bytes =
                foundation::base64Decoded(std::string_view(item).substr(7)))
            item = foundation::stringFromData(*bytes);
    }
    return items;
}

// A file's name and the changes to it, as members of the request's object.
void addWrite(EngineRequest& request, const fs::path& file, const std::vector<TagAssignment>& assignments) {
    request.text("file", fs::absolute(file).native())
        .objects("assignments", assignments.size(), [&](EngineRequest& object, size_t index) {
            const TagAssignment& assignment = assignments[index];
            object.text("group", assignment.group)
                .text("name", assignment.name)
                .flag("raw", assignment.form == TagAssignment::Form::raw);
            if (assignment.value)
                object.texts("values", wireItems(*assignment.value));
            else
                object.null("values");
        });
}

std::string writeRequest(const fs::path& file, const std::vector<TagAssignment>& assignments) {
    EngineRequest request("write");
    addWrite(request, file, assignments);
    return request.body();
}

std::string writeRequest(const std::vector<FileAssignments>& writes, const std::vector<size_t>& files) {
    return EngineRequest("write")
        .objects("files", files.size(),
                 [&](EngineRequest& object, size_t position) {
                     addWrite(object, writes[files[position]].file, writes[files[position]].assignments);
                 })
        .body();
}

// Throws the error of an assignment the engine would not read as exactly one tag.
void requirePlainNames(const fs::path& file, const std::vector<TagAssignment>& assignments) {
    for (const TagAssignment& assignment : assignments) {
        if ((!assignment.group.empty() && !isPlainName(assignment.group)) || !isPlainName(assignment.name))
            throw EngineError(EngineError::Code::invalidAssignment, file,
                              {assignment.group + ":" + assignment.name});
    }
}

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

std::string frame(const std::string& body) {
    return std::to_string(body.size()) + "\n" + body;
}

// Where the answer's body starts and how long it is, once its header is whole; none while it is not.
// A header that cannot be one fails the answer.
std::optional<std::pair<size_t, size_t>> frameOf(std::string_view output, size_t maximumBytes) {
    const size_t end = output.find('\n');
    if (end == std::string_view::npos) {
        if (output.size() > maximumHeaderDigits)
            throw EngineError(EngineError::Code::malformedOutput, {}, {"an answer without a length"});
        return std::nullopt;
    }
    size_t length = 0;
    const auto [stop, error] = std::from_chars(output.data(), output.data() + end, length);
    if (end == 0 || end > maximumHeaderDigits || error != std::errc() || stop != output.data() + end)
        throw EngineError(EngineError::Code::malformedOutput, {}, {"an answer without a length"});
    if (length > maximumBytes)
        throw EngineError(EngineError::Code::outputTooLarge, {}, {std::to_string(length) + " bytes"});
    return std::pair{end + 1, length};
}

std::string seconds(std::chrono::milliseconds time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(time.count()) / 1000.0);
    return text;
}

} // namespace

struct ExifToolEngine::Worker {
    ChildProcess process;
    std::string version;
    // The deadline of the start check of a process that prepare() started, not yet awaited.
    std::optional<Clock::time_point> pendingStart;
    // A request the launcher sent after the start check, whose answer is not yet read.
    std::string pendingRequest;
    // Output read past the last answer: the answer to that request, when it came in the same read as the
    // start check's.
    std::string unread;
    // The process id as others may read it while a request runs (-1 when none runs).
    std::atomic<pid_t> publishedPID{-1};
    // Started by the pool's first server, whose start it waits for; alone again if that fails.
    bool pooled{false};
    // Guarded by the engine's lock: a request took it to start its process, or that process runs; and
    // that process has answered its start check.
    bool live{false};
    bool ready{false};
    // The first server's spare streams this worker's process is to start on, given with its lease.
    std::optional<PipeEnds> spare;

    void publish() { publishedPID = process.isRunning() ? process.pid() : -1; }
};

// A worker taken from the pool for one request and given back after it: one whose process runs when one
// is idle; else the first, when none runs; else, when the wait has shown that the pool should grow, one
// that starts a new process.
class ExifToolEngine::WorkerLease {
public:
    explicit WorkerLease(ExifToolEngine& engine) : m_engine(engine) {
        std::unique_lock lock(engine.m_mutex);
        // The wait so far, behind processes that had answered their start checks; one that is still loading
        // gives no reason to grow, since a new one starts from it only once it has loaded.
        std::optional<Clock::time_point> since;
        std::chrono::nanoseconds timeAtStart{0};
        size_t readyAtStart = 0;
        std::vector<Worker*>& idle = engine.m_idleWorkers;
        const PoolGrowth& growth = engine.m_options.growth;
        for (;;) {
            const auto running = std::find_if(idle.rbegin(), idle.rend(), [](Worker* w) { return w->live; });
            if (running != idle.rend()) {
                take(running);
                return;
            }
            const auto unstarted =
                std::find_if(idle.rbegin(), idle.rend(), [](Worker* w) { return !w->live; });
            if (unstarted != idle.rend()) {
                const size_t live = static_cast<size_t>(std::count_if(
                    engine.m_workers.begin(), engine.m_workers.end(), [](const auto& w) { return w->live; }));
                if (live == 0) {
                    take(unstarted);
                    return;
                }
                const size_t ready =
                    static_cast<size_t>(std::count_if(engine.m_workers.begin(), engine.m_workers.end(),
                                                      [](const auto& w) { return w->ready; }));
                if (since && ready != readyAtStart) since.reset();
                if (since &&
                    growth.grows({ready, engine.m_options.poolSize - (live - ready), engine.m_growing},
                                 {Clock::now() - *since, engine.runningProcessorTime() - timeAtStart})) {
                    m_grew = engine.m_growing = true;
                    Worker& worker = **unstarted;
                    if (!engine.m_spares.empty()) {
                        worker.spare = engine.m_spares.back();
                        engine.m_spares.pop_back();
                    }
                    take(unstarted);
                    return;
                }
                if (!since) {
                    since = Clock::now();
                    timeAtStart = engine.runningProcessorTime();
                    readyAtStart = ready;
                }
                engine.m_idle.wait_for(lock, growth.after);
            } else {
                engine.m_idle.wait(lock);
            }
        }
    }

    // Any idle worker, whether its process runs or not.
    struct AnyWorker {};
    WorkerLease(ExifToolEngine& engine, AnyWorker) : m_engine(engine) {
        std::unique_lock lock(engine.m_mutex);
        engine.m_idle.wait(lock, [&] { return !engine.m_idleWorkers.empty(); });
        take(engine.m_idleWorkers.rbegin());
    }

    ~WorkerLease() {
        {
            std::lock_guard lock(m_engine.m_mutex);
            m_worker->live = m_worker->process.isRunning();
            m_worker->ready = m_worker->ready && m_worker->live;
            if (m_worker->spare) {
                closeEnds(*m_worker->spare);
                m_worker->spare.reset();
            }
            if (m_grew) m_engine.m_growing = false;
            m_engine.m_idleWorkers.push_back(m_worker);
        }
        m_engine.m_idle.notify_one();
    }

    Worker& worker() { return *m_worker; }

    // The process has answered its start check: the pool may grow again, if it grew for it.
    void started() {
        std::lock_guard lock(m_engine.m_mutex);
        m_worker->ready = true;
        if (m_grew) m_engine.m_growing = false;
        m_grew = false;
    }

private:
    void take(std::vector<Worker*>::reverse_iterator found) {
        m_worker = *found;
        m_worker->ready = m_worker->ready && m_worker->live;
        m_worker->live = true;
        m_engine.m_idleWorkers.erase(std::next(found).base());
    }

    ExifToolEngine& m_engine;
    Worker* m_worker{nullptr};
    bool m_grew{false};
};

size_t ExifToolEngine::defaultPoolSize() {
    const foundation::ProcessInfo& info = foundation::ProcessInfo::processInfo();
    return poolSizeFor(info.activeProcessorCount(), info.idleProcessorCount());
}

size_t ExifToolEngine::poolSizeFor(size_t activeProcessors, size_t idleProcessors) {
    // One process a processor this program may use keeps each busy on a large import; more would only
    // wait for each other. On a machine other work keeps busy, processes beyond the idle processors
    // only share them: each costs more processor time for the same files, and the job ends no sooner.
    // Two still let one process read while the other's answer is taken in. Each holds tens of
    // megabytes, hence the bound. The viewer starts one only, since processes start on first use.
    const size_t active = std::max<size_t>(activeProcessors, 1);
    return std::clamp<size_t>(std::min(active, std::max<size_t>(idleProcessors, 2)), 1, 8);
}

ExifToolEngine::ExifToolEngine() : ExifToolEngine(Options{}) {}

ExifToolEngine::ExifToolEngine(Options options) : m_options(std::move(options)) {
    if (m_options.poolSize == 0) m_options.poolSize = 1;
    for (size_t index = 0; index < m_options.poolSize; ++index) {
        m_workers.push_back(std::make_unique<Worker>());
        m_idleWorkers.push_back(m_workers.back().get());
    }
}

std::chrono::nanoseconds ExifToolEngine::runningProcessorTime() const {
    std::chrono::nanoseconds total{0};
    for (const auto& worker : m_workers) {
        const pid_t pid = worker->publishedPID;
        if (!worker->ready || pid <= 0) continue;
        if (m_options.processorTime) {
            total += m_options.processorTime(pid);
            continue;
        }
        clockid_t clock{};
        timespec time{};
        if (::clock_getcpuclockid(pid, &clock) == 0 && ::clock_gettime(clock, &time) == 0)
            total += std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
    }
    return total;
}

ExifToolEngine::~ExifToolEngine() {
    for (const PipeEnds& ends : m_spares)
        closeEnds(ends);
    // No request runs now, and between requests a process holds nothing unfinished (a write is complete
    // before its answer comes), so each one is ended at once.
    for (const auto& worker : m_workers)
        worker->process.signalKill();
    for (const auto& worker : m_workers)
        worker->process.kill();
}

std::chrono::milliseconds ExifToolEngine::requestTimeout(std::uintmax_t bytes) const {
    const double mebibytes = static_cast<double>(bytes) / static_cast<double>(1u << 20);
    const auto extra = std::chrono::milliseconds(
        static_cast<long long>(mebibytes * static_cast<double>(m_options.timePerMebibyte.count())));
    return std::clamp(m_options.requestTimeout + extra, m_options.requestTimeout,
                      std::max(m_options.requestTimeout, m_options.largestRequestTimeout));
}

[[noreturn]] void ExifToolEngine::failStart(Worker& worker, const EngineError& error) {
    worker.process.kill();
    worker.pendingStart.reset();
    std::vector<std::string> details{m_options.program + " did not start the engine's server"};
    details.insert(details.end(), error.details().begin(), error.details().end());
    throw EngineError(EngineError::Code::engineNotStarted, {}, details);
}

namespace {

void forgetStart(auto& worker) {
    worker.pendingStart.reset();
    worker.pendingRequest.clear();
    worker.unread.clear();
    worker.pooled = false;
}

} // namespace

void ExifToolEngine::launch(Worker& worker) {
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

void ExifToolEngine::startFirst(Worker& worker) {
    size_t spares = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_spares.empty() && m_options.poolSize > 1 && isServerScript(m_options.programArguments))
            spares = m_options.poolSize - 1;
    }
    if (spares == 0) return startAlone(worker);
    pid_t pid = -1;
    PipeEnds ends;
    std::vector<PipeEnds> more(spares);
    if (spawnServer(m_options.program, m_options.programArguments, "--spare", pid, ends, more) != 0)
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

void ExifToolEngine::sendHello(Worker& worker) {
    // The first answer proves that the program is the engine's server and has loaded.
    const Clock::time_point deadline = Clock::now() + m_options.startTimeout;
    try {
        send(worker, EngineRequest("hello").body(), {}, deadline);
    } catch (const EngineError& error) {
        failStart(worker, error);
    }
    worker.pendingStart = deadline;
}

bool ExifToolEngine::adoptHandedOver(Worker& worker) {
    auto handed = EngineHandoff::take(m_options.program, m_options.programArguments);
    if (!handed) return false;
    forgetStart(worker);
    worker.process.adopt(handed->pid, handed->ends);
    {
        // Its spares start the pool's others; those the pool has no room for are closed.
        std::lock_guard lock(m_mutex);
        for (PipeEnds& spare : handed->spares) {
            if (m_spares.size() + 1 < m_options.poolSize) {
                m_spares.push_back(spare);
            } else {
                closeEnds(spare);
            }
        }
    }
    if (handed->greeted) {
        // The launcher sent the start check, and maybe the first read; their answers wait.
        worker.pendingStart = Clock::now() + m_options.startTimeout;
        worker.pendingRequest = std::move(handed->pendingRequest);
    } else {
        sendHello(worker);
    }
    return true;
}

void ExifToolEngine::startAlone(Worker& worker) {
    forgetStart(worker);
    worker.process.start(m_options.program, m_options.programArguments);
    sendHello(worker);
}

void ExifToolEngine::launchTogether(std::vector<Worker*> workers) {
    if (!workers.empty() && adoptHandedOver(*workers.front())) workers.erase(workers.begin());
    if (workers.size() > 1 && isServerScript(m_options.programArguments)) {
        pid_t pid = -1;
        PipeEnds ends;
        std::vector<PipeEnds> more(workers.size() - 1);
        if (spawnServer(m_options.program, m_options.programArguments, "--pool", pid, ends, more) == 0) {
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

void ExifToolEngine::finishStart(Worker& worker) {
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

void ExifToolEngine::awaitStart(Worker& worker) {
    const Clock::time_point deadline = *worker.pendingStart;
    worker.pendingStart.reset();
    EngineAnswer answer;
    try {
        answer = receive(worker, {}, deadline, m_options.startTimeout);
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

void ExifToolEngine::ensureLaunched(Worker& worker) {
    if (!worker.process.isRunning() || worker.process.hasExited()) launch(worker);
}

void ExifToolEngine::ensureStarted(Worker& worker) {
    ensureLaunched(worker);
    finishStart(worker);
}

void ExifToolEngine::prepare(size_t requests) {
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

EngineAnswer ExifToolEngine::run(const std::string& request, const fs::path& file,
                                 std::chrono::milliseconds timeout, const FileAnswerHandler& onFileAnswer) {
    WorkerLease lease(*this);
    Worker& worker = lease.worker();
    struct Publisher {
        Worker& worker;
        ~Publisher() { worker.publish(); }
    } publisher{worker};
    ensureStarted(worker);
    worker.publish();
    lease.started();
    const Clock::time_point deadline = Clock::now() + timeout;
    const std::string pending = std::exchange(worker.pendingRequest, {});
    if (!pending.empty() && pending != request) {
        // Another request than the launcher guessed: its answer is read and dropped (or the process,
        // if that fails, replaced).
        try {
            receive(worker, {}, deadline, timeout);
        } catch (const EngineError&) {
            ensureStarted(worker);
            worker.publish();
        }
    }
    if (pending != request) send(worker, request, file, deadline);
    // The limit in force: after a file's answer, that of the file that follows it.
    std::chrono::milliseconds limit = timeout;
    FileAnswerHandler handler;
    if (onFileAnswer) handler = [&](EngineAnswer answer) { return limit = onFileAnswer(std::move(answer)); };
    try {
        return receive(worker, file, deadline, timeout, handler);
    } catch (const EngineError& error) {
        if (error.code() != EngineError::Code::timedOut) throw;
        std::vector<std::string> details{"no answer within " + seconds(limit)};
        details.insert(details.end(), error.details().begin(), error.details().end());
        throw EngineError(EngineError::Code::timedOut, file, details);
    }
}

void ExifToolEngine::send(Worker& worker, const std::string& request, const fs::path& file,
                          Clock::time_point deadline) {
    // A process not yet identified has no id to give (and -1 would name every process).
    if (m_options.willSendRequest && worker.process.pid() > 0)
        m_options.willSendRequest(worker.process.pid());
    if (!worker.process.writeInput(frame(request), deadline)) {
        worker.process.kill();
        throw EngineError(EngineError::Code::engineDied, file,
                          {"the engine's server stopped reading requests"});
    }
    if (m_options.didSendRequest && worker.process.pid() > 0) m_options.didSendRequest(worker.process.pid());
}

EngineAnswer ExifToolEngine::receive(Worker& worker, const fs::path& file, Clock::time_point deadline,
                                     std::chrono::milliseconds silence,
                                     const FileAnswerHandler& onFileAnswer) {
    std::string output = std::exchange(worker.unread, {}), errors;
    ChildProcess::WaitResult result;
    // Where the frame's body starts and how long it is, once its header has come.
    bool framed = false;
    size_t bodyStart = 0, bodyLength = 0;
    const size_t maximumBytes = m_options.maximumOutputBytes;
    EngineOutputParser::Limits limits;
    limits.maximumBytes = maximumBytes;
    try {
        while (true) {
            framed = false;
            result = worker.process.readUntil(output, errors, maximumBytes + maximumHeaderDigits + 1,
                                              deadline, [&](const std::string& out, const std::string&) {
                                                  if (!framed) {
                                                      if (const auto frame = frameOf(out, maximumBytes)) {
                                                          framed = true;
                                                          std::tie(bodyStart, bodyLength) = *frame;
                                                      }
                                                  }
                                                  return framed && out.size() >= bodyStart + bodyLength;
                                              });
            if (result != ChildProcess::WaitResult::ready) break;
            const std::string_view body = std::string_view(output).substr(bodyStart, bodyLength);
            if (onFileAnswer && body.starts_with(fileAnswerPrefix))
                // One file of several is done: the next one has a time limit of its own.
                silence = onFileAnswer(EngineOutputParser(limits).parse(body));
            else if (!body.starts_with(progressPrefix))
                break;
            // A write that still advances is not hung: its time limit starts again.
            output.erase(0, bodyStart + bodyLength);
            deadline = Clock::now() + silence;
        }
        const size_t end = framed ? bodyStart + bodyLength : 0;
        if (result == ChildProcess::WaitResult::ready && output.size() != end) {
            // Only the answer to a request sent ahead may follow; anything else was never asked for.
            if (worker.pendingRequest.empty())
                throw EngineError(EngineError::Code::malformedOutput, {},
                                  {"more than one answer to a request"});
            worker.unread = output.substr(end);
            output.resize(end);
        }
    } catch (const EngineError& error) {
        // The rest of the answer may still be on its way; only a new process gives a clean stream.
        worker.process.kill();
        throw EngineError(error.code(), file, error.details());
    }
    if (result == ChildProcess::WaitResult::timedOut) {
        worker.process.kill();
        throw EngineError(EngineError::Code::timedOut, file, lastLines(errors));
    }
    if (result == ChildProcess::WaitResult::closed) {
        worker.process.kill();
        std::vector<std::string> details = lastLines(errors);
        if (details.empty()) details.push_back("the engine's server ended without a word");
        throw EngineError(EngineError::Code::engineDied, file, details);
    }

    try {
        return EngineOutputParser(limits).parse(std::string_view(output).substr(bodyStart));
    } catch (const EngineError& error) {
        worker.process.kill();
        throw EngineError(error.code(), file, error.details());
    }
}

FileMetadata ExifToolEngine::read(const fs::path& file, const ReadOptions& options) {
    const std::uintmax_t size = requireFile(file);
    EngineAnswer answer = run(readRequest({file}, options), file, requestTimeout(size));
    if (!answer.ok) failWith(answer, file, EngineError::Code::unreadableFile);
    if (answer.files.size() != 1)
        throw EngineError(EngineError::Code::malformedOutput, file,
                          {"expected one file, got " + std::to_string(answer.files.size())});
    return metadataOf(answer.files.front(), file);
}

std::vector<ReadOutcome> ExifToolEngine::readFiles(const std::vector<fs::path>& files,
                                                   const ReadOptions& options) {
    if (files.size() < 2) return MetadataEngine::readFiles(files, options);
    std::vector<ReadOutcome> outcomes(files.size());

    // What fails before the engine sees a file is that file's error; the others go in one request.
    std::vector<size_t> sent;
    std::vector<fs::path> paths;
    std::uintmax_t bytes = 0;
    for (size_t index = 0; index < files.size(); ++index) {
        try {
            bytes += requireFile(files[index]);
            paths.push_back(files[index]);
            sent.push_back(index);
        } catch (const EngineError& error) {
            outcomes[index].error = error;
        }
    }
    if (sent.size() == 1) {
        outcomes[sent.front()] = readOutcome(files[sent.front()], options);
        return outcomes;
    }
    if (sent.empty()) return outcomes;

    // The answer lists the files in the order they were asked for. When the request fails as a whole
    // (time limit, a process that died, an answer too large or unreadable), a process left in doubt was
    // ended, and each file is tried alone.
    try {
        EngineAnswer answer = run(readRequest(paths, options), files[sent.front()], requestTimeout(bytes));
        if (answer.ok && answer.files.size() == sent.size()) {
            for (size_t position = 0; position < sent.size(); ++position) {
                try {
                    outcomes[sent[position]].metadata =
                        metadataOf(answer.files[position], files[sent[position]]);
                } catch (const EngineError& error) {
                    outcomes[sent[position]].error = error;
                }
            }
            return outcomes;
        }
    } catch (const EngineError&) {
    }
    for (size_t index : sent)
        outcomes[index] = readOutcome(files[index], options);
    return outcomes;
}

WriteResult ExifToolEngine::write(const fs::path& file, const std::vector<TagAssignment>& assignments) {
    const std::uintmax_t size = requireFile(file);
    if (assignments.empty()) return {};

    requirePlainNames(file, assignments);
    const std::string request = writeRequest(file, assignments);

    EngineAnswer answer;
    try {
        answer = run(request, file, requestTimeout(size));
    } catch (const EngineError&) {
        // The process was ended inside the write, which may have left its temporary beside the photo: a
        // fresh process removes it now, rather than the next write in that folder.
        removeLeftovers(file);
        throw;
    }
    if (!answer.ok) failWith(answer, file, EngineError::Code::writeFailed);
    return {answer.changed, answer.warnings};
}

std::vector<WriteOutcome> ExifToolEngine::writeFiles(const std::vector<FileAssignments>& writes) {
    std::vector<WriteOutcome> outcomes(writes.size());
    // What fails before the engine sees a file is that file's error; the others go together.
    std::vector<size_t> sent;
    std::vector<std::uintmax_t> sizes;
    for (size_t index = 0; index < writes.size(); ++index) {
        try {
            const std::uintmax_t size = requireFile(writes[index].file);
            if (writes[index].assignments.empty()) {
                outcomes[index].result = WriteResult{};
                continue;
            }
            requirePlainNames(writes[index].file, writes[index].assignments);
            sent.push_back(index);
            sizes.push_back(size);
        } catch (const EngineError& error) {
            outcomes[index].error = error;
        }
    }
    while (sent.size() > 1) {
        writeTogether(writes, sent, sizes, outcomes);
        // The files after one that a process failed on go to a fresh process.
        std::vector<size_t> left;
        std::vector<std::uintmax_t> leftSizes;
        for (size_t position = 0; position < sent.size(); ++position) {
            const WriteOutcome& outcome = outcomes[sent[position]];
            if (outcome.result || outcome.error) continue;
            left.push_back(sent[position]);
            leftSizes.push_back(sizes[position]);
        }
        sent = std::move(left);
        sizes = std::move(leftSizes);
    }
    if (sent.size() == 1) {
        try {
            outcomes[sent.front()].result =
                write(writes[sent.front()].file, writes[sent.front()].assignments);
        } catch (const EngineError& error) {
            outcomes[sent.front()].error = error;
        }
    }
    return outcomes;
}

void ExifToolEngine::writeTogether(const std::vector<FileAssignments>& writes,
                                   const std::vector<size_t>& files, const std::vector<std::uintmax_t>& sizes,
                                   std::vector<WriteOutcome>& outcomes) {
    // The server answers the files in their order, each once it is done.
    size_t answered = 0;
    const auto onFileAnswer = [&](EngineAnswer answer) {
        if (answered >= files.size() || answer.file != answered)
            throw EngineError(EngineError::Code::malformedOutput, {}, {"a file's answer out of its order"});
        const size_t index = files[answered];
        if (answer.ok) {
            outcomes[index].result = WriteResult{answer.changed, std::move(answer.warnings)};
        } else {
            try {
                failWith(answer, writes[index].file, EngineError::Code::writeFailed);
            } catch (const EngineError& error) {
                outcomes[index].error = error;
            }
        }
        ++answered;
        return requestTimeout(answered < files.size() ? sizes[answered] : 0);
    };
    try {
        const EngineAnswer answer = run(writeRequest(writes, files), writes[files.front()].file,
                                        requestTimeout(sizes.front()), onFileAnswer);
        for (; answered < files.size(); ++answered) {
            const fs::path& file = writes[files[answered]].file;
            if (!answer.ok)
                outcomes[files[answered]].error = EngineError(
                    codeOf(answer.kind, EngineError::Code::writeFailed), file, detailsOf(answer.message));
            else
                outcomes[files[answered]].error =
                    EngineError(EngineError::Code::malformedOutput, file, {"no answer for the file"});
        }
    } catch (const EngineError& error) {
        if (answered >= files.size()) return;
        if (error.code() == EngineError::Code::engineNotStarted) {
            // No process to write them: each file fails as its own write would.
            for (; answered < files.size(); ++answered)
                outcomes[files[answered]].error =
                    EngineError(error.code(), writes[files[answered]].file, error.details());
            return;
        }
        // The process was ended inside this file's write, which may have left its temporary beside it.
        const fs::path& file = writes[files[answered]].file;
        outcomes[files[answered]].error = EngineError(error.code(), file, error.details());
        removeLeftovers(file);
    }
}

void ExifToolEngine::removeLeftovers(const fs::path& file) {
    try {
        run(EngineRequest("clean").text("file", fs::absolute(file).native()).body(), file, requestTimeout(0));
    } catch (const EngineError&) {
        // The next write in that folder removes them.
    }
}

std::string ExifToolEngine::containerSidecar(const fs::path& file, SidecarType type) {
    const std::uintmax_t size = requireFile(file);
    if (type == SidecarType::csv || type == SidecarType::json)
        throw EngineError(EngineError::Code::sidecarWriteFailed, file, {"not a container type"});
    const std::string request = EngineRequest("export")
                                    .text("type", fileExtension(type))
                                    .text("file", fs::absolute(file).native())
                                    .body();
    EngineAnswer answer = run(request, file, requestTimeout(size));
    if (!answer.ok) {
        if (answer.kind == "writeFailed") answer.kind.clear();
        failWith(answer, file, EngineError::Code::sidecarWriteFailed);
    }
    return answer.content;
}

std::vector<std::pair<std::string, EngineValue>> ExifToolEngine::exportedTags(const fs::path& file) {
    const std::uintmax_t size = requireFile(file);
    EngineAnswer answer = run(EngineRequest("list").text("file", fs::absolute(file).native()).body(), file,
                              requestTimeout(size));
    if (!answer.ok) failWith(answer, file, EngineError::Code::unreadableFile);
    return std::move(answer.tags);
}

void ExifToolEngine::warmUp() {
    std::vector<std::unique_ptr<WorkerLease>> leases;
    std::vector<Worker*> starting;
    for (size_t index = 0; index < m_workers.size(); ++index) {
        leases.push_back(std::make_unique<WorkerLease>(*this, WorkerLease::AnyWorker{}));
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

std::string ExifToolEngine::version() {
    WorkerLease lease(*this);
    Worker& worker = lease.worker();
    ensureStarted(worker);
    worker.publish();
    lease.started();
    return worker.version;
}

std::vector<pid_t> ExifToolEngine::processIDs() const {
    std::lock_guard lock(m_mutex);
    std::vector<pid_t> ids;
    for (const auto& worker : m_workers) {
        if (const pid_t pid = worker->publishedPID; pid > 0) ids.push_back(pid);
    }
    return ids;
}

} // namespace ledgerine
