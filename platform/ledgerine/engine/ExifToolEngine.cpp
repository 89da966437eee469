#include "ExifToolEngine.h"

#include "ChildProcess.h"
#include "EngineError.h"
#include "EngineHandoff.h"
#include "EngineOutputParser.h"
#include "ExifToolArguments.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ledgerine {

namespace {

using Clock = ChildProcess::Clock;
namespace fs = std::filesystem;

const std::vector<std::string> commonArguments{"-charset", "filename=utf8"};

unsigned long long newToken() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    // Digits only (the engine echoes the number of -executeNUM); unguessable, so no file name or tag
    // value in an answer can pass for the end of it.
    return generator() % 1000000000000000000ull;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::optional<std::string> decodedBase64(std::string_view text) {
    static constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string result;
    unsigned buffer = 0;
    int bits = 0;
    size_t padding = 0;
    for (char c : text) {
        if (c == '=') {
            ++padding;
            continue;
        }
        if (c == '\n' || c == '\r' || c == ' ') continue;
        const size_t value = alphabet.find(c);
        if (value == std::string_view::npos || padding > 0) return std::nullopt;
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            result += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    if (padding > 2) return std::nullopt;
    return result;
}

void requireFile(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) throw EngineError(EngineError::Code::fileNotFound, file);
        throw EngineError(EngineError::Code::unreadableFile, file, {std::strerror(errno)});
    }
    // Anything else would make the engine walk a folder or block on a pipe or device.
    if (!S_ISREG(info.st_mode)) throw EngineError(EngineError::Code::notARegularFile, file);
}

std::string readWholeFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

std::vector<std::string> sidecarTagArguments(SidecarType type) {
    switch (type) {
    case SidecarType::exif:
    case SidecarType::mie:
        return {"-all:all"};
    case SidecarType::exv:
        // Only what the container holds: asking for everything makes an empty container of a file that
        // has none of it.
        return {"-exif:all", "-iptc:all", "-xmp:all", "-comment"};
    case SidecarType::icc:
        return {"-icc_profile"};
    case SidecarType::vrd:
        return {"-canonvrd"};
    case SidecarType::csv:
    case SidecarType::json:
        break;
    }
    return {};
}

bool mentionsMissingData(const std::vector<std::string>& messages) {
    for (const std::string& message : messages) {
        if (message.find("Nothing to write") != std::string::npos ||
            message.find("No ICC") != std::string::npos ||
            message.find("No writable tags") != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

// A request written to a process, and how to know the end of its answer.
struct ExifToolEngine::Request {
    std::string outputMarker;
    std::string errorMarker;
    std::filesystem::path file;
    Clock::time_point deadline;
};

struct ExifToolEngine::Worker {
    ChildProcess process;
    std::string version;
    // The first request of a process that prepare() started, not yet answered.
    std::optional<Request> pendingStart;
    // The process id as others may read it while a request runs (-1 when none runs).
    std::atomic<pid_t> publishedPID{-1};

    void publish() { publishedPID = process.isRunning() ? process.pid() : -1; }
};

// A worker taken from the pool for one request and given back after it.
class ExifToolEngine::WorkerLease {
public:
    explicit WorkerLease(ExifToolEngine& engine) : m_engine(engine) {
        std::unique_lock lock(engine.m_mutex);
        engine.m_idle.wait(lock, [&] { return !engine.m_idleWorkers.empty(); });
        m_worker = engine.m_idleWorkers.back();
        engine.m_idleWorkers.pop_back();
    }

    ~WorkerLease() {
        {
            std::lock_guard lock(m_engine.m_mutex);
            m_engine.m_idleWorkers.push_back(m_worker);
        }
        m_engine.m_idle.notify_one();
    }

    Worker& worker() { return *m_worker; }

private:
    ExifToolEngine& m_engine;
    Worker* m_worker{nullptr};
};

// How a file reaches the engine: its absolute path as an argument when the stream can carry it, else a
// link with a plain name in the engine's private folder, removed after the request.
class ExifToolEngine::PathArgument {
public:
    PathArgument(ExifToolEngine& engine, const fs::path& file) {
        m_path = fs::absolute(file);
        if (ExifToolArguments::encoding(m_path.native()) != ExifToolArguments::Encoding::impossible) {
            m_argument = m_path.native();
            return;
        }
        std::string extension = m_path.extension().string();
        const bool plainExtension =
            extension.size() <= 12 &&
            std::all_of(extension.begin() + (extension.empty() ? 0 : 1), extension.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
        m_link = engine.privateFile("link" + (plainExtension ? extension : std::string()));
        if (::symlink(m_path.c_str(), m_link.c_str()) != 0)
            throw EngineError(EngineError::Code::unreadableFile, file,
                              {std::string("link: ") + std::strerror(errno)});
        m_argument = m_link.native();
    }

    ~PathArgument() {
        if (!m_link.empty()) ::unlink(m_link.c_str());
    }

    const std::string& argument() const { return m_argument; }
    bool isLink() const { return !m_link.empty(); }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
    fs::path m_link;
    std::string m_argument;
};

namespace {

// Files that exist for one request only.
class ScratchFiles {
public:
    ~ScratchFiles() {
        for (const fs::path& path : m_paths)
            ::unlink(path.c_str());
    }

    void add(fs::path path) { m_paths.push_back(std::move(path)); }

private:
    std::vector<fs::path> m_paths;
};

void writePrivateFile(const fs::path& path, std::string_view content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw EngineError(EngineError::Code::writeFailed, path, {std::strerror(errno)});
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            const int error = errno;
            ::close(fd);
            throw EngineError(EngineError::Code::writeFailed, path, {std::strerror(error)});
        }
        content.remove_prefix(static_cast<size_t>(written));
    }
    ::close(fd);
}

} // namespace

size_t ExifToolEngine::defaultPoolSize() {
    // One process a core keeps every core busy on a large import; each holds tens of megabytes, hence
    // the bound. The viewer starts one only, since processes start on first use.
    const unsigned hardware = std::thread::hardware_concurrency();
    return std::clamp<size_t>(hardware, 1, 8);
}

ExifToolEngine::ExifToolEngine() : ExifToolEngine(Options{}) {}

ExifToolEngine::ExifToolEngine(Options options) : m_options(std::move(options)) {
    if (m_options.poolSize == 0) m_options.poolSize = 1;

    fs::path base = m_options.temporaryFolder;
    if (base.empty()) {
        const char* tmpdir = std::getenv("TMPDIR");
        base = tmpdir && *tmpdir ? fs::path(tmpdir) : fs::path("/tmp");
    }
    // The private folder's paths are passed as plain arguments and as output names, where "%" starts
    // a name pattern; a folder that would need either falls back to /tmp.
    std::string pattern = (base / "ledgerine-engine-XXXXXX").string();
    if (ExifToolArguments::encoding(pattern) != ExifToolArguments::Encoding::plain ||
        pattern.find('%') != std::string::npos)
        pattern = "/tmp/ledgerine-engine-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw EngineError(EngineError::Code::engineNotStarted, base,
                          {std::string("temporary folder: ") + std::strerror(errno)});
    m_workFolder = pattern;

    for (size_t index = 0; index < m_options.poolSize; ++index) {
        m_workers.push_back(std::make_unique<Worker>());
        m_idleWorkers.push_back(m_workers.back().get());
    }
}

ExifToolEngine::~ExifToolEngine() {
    // No request runs now, and between requests a process holds nothing unfinished (a write is complete
    // before its answer comes), so each one is ended at once: the program takes longer to unwind its
    // tables on a polite request than everything else the host does at exit.
    for (const auto& worker : m_workers)
        worker->process.signalKill();
    for (const auto& worker : m_workers)
        worker->process.kill();
    std::error_code ignored;
    fs::remove_all(m_workFolder, ignored);
}

fs::path ExifToolEngine::privateFile(const std::string& stem) {
    std::lock_guard lock(m_mutex);
    const std::string name = std::to_string(++m_fileCounter) + "-" + stem;
    return m_workFolder / name;
}

void ExifToolEngine::failStart(Worker& worker, const EngineError& error) {
    worker.process.kill();
    std::vector<std::string> details{EngineError::text(error.code())};
    details.insert(details.end(), error.details().begin(), error.details().end());
    throw EngineError(EngineError::Code::engineNotStarted, m_options.program, details);
}

void ExifToolEngine::launch(Worker& worker) {
    worker.pendingStart.reset();
    if (auto handed = EngineHandoff::take(m_options.program, m_options.programArguments))
        worker.process.adopt(handed->pid, handed->ends);
    else
        worker.process.start(m_options.program, m_options.programArguments);
    // The first answer proves that the program is the engine and has loaded.
    try {
        worker.pendingStart = send(worker, {"-ver"}, {}, Clock::now() + m_options.startTimeout);
    } catch (const EngineError& error) {
        failStart(worker, error);
    }
}

void ExifToolEngine::finishStart(Worker& worker) {
    if (!worker.pendingStart) return;
    const Request request = std::move(*worker.pendingStart);
    worker.pendingStart.reset();
    try {
        Response response = receive(worker, request);
        const std::vector<std::string> lines = splitLines(response.output);
        worker.version = lines.empty() ? std::string() : lines.front();
    } catch (const EngineError& error) {
        failStart(worker, error);
    }
}

void ExifToolEngine::ensureLaunched(Worker& worker) {
    if (!worker.process.isRunning() || worker.process.hasExited()) launch(worker);
}

void ExifToolEngine::ensureStarted(Worker& worker) {
    ensureLaunched(worker);
    finishStart(worker);
}

void ExifToolEngine::prepare(size_t requests) {
    // Processes already running count; only idle workers are taken, so this never waits.
    std::vector<Worker*> starting;
    {
        std::lock_guard lock(m_mutex);
        size_t running = 0;
        for (const auto& worker : m_workers)
            running += worker->publishedPID > 0 ? 1 : 0;
        for (auto it = m_idleWorkers.begin();
             it != m_idleWorkers.end() && running + starting.size() < requests;) {
            if ((*it)->process.isRunning()) {
                ++it;
                continue;
            }
            starting.push_back(*it);
            it = m_idleWorkers.erase(it);
        }
    }
    for (Worker* worker : starting) {
        try {
            launch(*worker);
        } catch (const EngineError&) {
            // The first request starts it again and reports why it cannot.
        }
        worker->publish();
    }
    {
        // On top of the idle ones, so that the next requests get them.
        std::lock_guard lock(m_mutex);
        m_idleWorkers.insert(m_idleWorkers.end(), starting.begin(), starting.end());
    }
    m_idle.notify_all();
}

ExifToolEngine::Response ExifToolEngine::run(const std::vector<std::string>& arguments,
                                             const fs::path& file) {
    WorkerLease lease(*this);
    Worker& worker = lease.worker();
    struct Publisher {
        Worker& worker;
        ~Publisher() { worker.publish(); }
    } publisher{worker};
    ensureStarted(worker);
    worker.publish();
    return runOn(worker, arguments, file, m_options.requestTimeout);
}

ExifToolEngine::Response ExifToolEngine::runOn(Worker& worker, const std::vector<std::string>& arguments,
                                               const fs::path& file, std::chrono::milliseconds timeout) {
    return receive(worker, send(worker, arguments, file, Clock::now() + timeout));
}

ExifToolEngine::Request ExifToolEngine::send(Worker& worker, const std::vector<std::string>& arguments,
                                             const fs::path& file, Clock::time_point deadline) {
    const unsigned long long token = newToken();
    Request pending{"{ready" + std::to_string(token) + "}\n", "{ready" + std::to_string(token) + " ", file,
                    deadline};

    std::string request;
    for (const std::string& argument : arguments) {
        const std::optional<std::string> line = ExifToolArguments::line(argument);
        if (!line)
            throw EngineError(EngineError::Code::invalidAssignment, file,
                              {"an argument cannot be passed to the engine"});
        request += *line;
    }
    request += "-echo4\n" + pending.errorMarker + "${status}}\n-execute" + std::to_string(token) + "\n";

    if (!worker.process.writeInput(request, deadline)) {
        worker.process.kill();
        throw EngineError(EngineError::Code::engineDied, file);
    }
    if (m_options.didSendRequest) m_options.didSendRequest(worker.process.pid());
    return pending;
}

ExifToolEngine::Response ExifToolEngine::receive(Worker& worker, const Request& pending) {
    const std::string& outputMarker = pending.outputMarker;
    const std::string& errorMarker = pending.errorMarker;
    const fs::path& file = pending.file;
    std::string output, errors;
    ChildProcess::WaitResult result;
    try {
        result = worker.process.readUntil(output, errors, m_options.maximumOutputBytes, pending.deadline,
                                          [&](const std::string& out, const std::string& err) {
                                              return out.ends_with(outputMarker) && err.ends_with("}\n") &&
                                                     err.find(errorMarker) != std::string::npos;
                                          });
    } catch (const EngineError&) {
        // The rest of the answer is still on its way; only a new process gives a clean stream.
        worker.process.kill();
        throw EngineError(EngineError::Code::outputTooLarge, file);
    }
    if (result == ChildProcess::WaitResult::timedOut) {
        worker.process.kill();
        throw EngineError(EngineError::Code::timedOut, file, splitLines(errors));
    }
    if (result == ChildProcess::WaitResult::closed) {
        worker.process.kill();
        throw EngineError(EngineError::Code::engineDied, file, splitLines(errors));
    }

    Response response;
    output.resize(output.size() - outputMarker.size());
    response.output = std::move(output);
    const size_t markerStart = errors.rfind(errorMarker);
    if (markerStart != 0 && errors[markerStart - 1] != '\n') {
        worker.process.kill();
        throw EngineError(EngineError::Code::malformedOutput, file, {"misplaced end of answer"});
    }
    response.status = std::atoi(errors.c_str() + markerStart + errorMarker.size());
    response.messages = splitLines(std::string_view(errors).substr(0, markerStart));
    return response;
}

std::vector<std::string> ExifToolEngine::readArguments(const ReadOptions& options) const {
    std::vector<std::string> arguments = commonArguments;
    arguments.insert(arguments.end(), {"-j", "-l", "-G1", "-a"});
    if (options.includeBinary) arguments.push_back("-b");
    if (!options.includeComposite)
        arguments.push_back("--Composite:all"); // not -e, which also drops the thumbnail and preview images
    if (options.includeUnknown) arguments.push_back("-u");
    return arguments;
}

std::vector<FileMetadata> ExifToolEngine::parsedFiles(std::string_view output, const fs::path& file) const {
    EngineOutputParser::Limits limits;
    limits.maximumBytes = m_options.maximumOutputBytes;
    try {
        return EngineOutputParser(limits).parse(output);
    } catch (const EngineError& error) {
        throw EngineError(error.code(), file, error.details());
    }
}

namespace {

// The engine saw a link, or gives a name that is not UTF-8 as base64: the file's own name and folder,
// as text, are what the user knows.
void adoptFile(FileMetadata& metadata, const fs::path& file, const fs::path& absolute) {
    metadata.path = file;
    const auto text = [](const fs::path& path) {
        return EngineValue::single(EngineOutputParser::replacingInvalidUTF8(path.native()));
    };
    for (EngineTag& tag : metadata.tags) {
        if (tag.group != "System") continue;
        if (tag.name == "FileName")
            tag.raw = tag.display = text(absolute.filename());
        else if (tag.name == "Directory")
            tag.raw = tag.display = text(absolute.parent_path());
    }
}

} // namespace

FileMetadata ExifToolEngine::read(const fs::path& file, const ReadOptions& options) {
    requireFile(file);
    PathArgument path(*this, file);

    std::vector<std::string> arguments = readArguments(options);
    arguments.push_back(path.argument());

    const Response response = run(arguments, file);
    if (response.output.empty())
        throw EngineError(EngineError::Code::unreadableFile, file, response.messages);

    std::vector<FileMetadata> files = parsedFiles(response.output, file);
    if (files.size() != 1)
        throw EngineError(EngineError::Code::malformedOutput, file,
                          {"expected one file, got " + std::to_string(files.size())});

    FileMetadata metadata = std::move(files.front());
    adoptFile(metadata, file, path.path());
    return metadata;
}

std::vector<ReadOutcome> ExifToolEngine::readFiles(const std::vector<fs::path>& files,
                                                   const ReadOptions& options) {
    if (files.size() < 2) return MetadataEngine::readFiles(files, options);
    std::vector<ReadOutcome> outcomes(files.size());

    // What fails before the engine sees a file is that file's error; the others go in one request.
    std::vector<size_t> sent;
    std::vector<std::unique_ptr<PathArgument>> paths;
    std::vector<std::string> arguments = readArguments(options);
    for (size_t index = 0; index < files.size(); ++index) {
        try {
            requireFile(files[index]);
            paths.push_back(std::make_unique<PathArgument>(*this, files[index]));
            arguments.push_back(paths.back()->argument());
            sent.push_back(index);
        } catch (const EngineError& error) {
            outcomes[index].error = error;
        }
    }

    // The answer lists the files the engine could read, in the order they were given, each named as it
    // was given. Any file the answer does not account for is read again alone.
    std::vector<bool> answered(sent.size(), false);
    if (sent.size() > 1) {
        try {
            const Response response = run(arguments, files[sent.front()]);
            std::vector<FileMetadata> entries = parsedFiles(response.output, files[sent.front()]);
            size_t next = 0;
            for (FileMetadata& entry : entries) {
                size_t match = next;
                while (match < sent.size() && entry.path.native() != EngineOutputParser::replacingInvalidUTF8(
                                                                         paths[match]->argument()))
                    ++match;
                if (match == sent.size()) break; // not one of ours: trust nothing after it
                adoptFile(entry, files[sent[match]], paths[match]->path());
                outcomes[sent[match]].metadata = std::move(entry);
                answered[match] = true;
                next = match + 1;
            }
        } catch (const EngineError&) {
            // The request failed as a whole (time limit, a process that died, an answer too large or
            // unreadable); a process left in doubt was ended, and each file is tried alone below.
        }
    }
    paths.clear();
    for (size_t position = 0; position < sent.size(); ++position) {
        if (!answered[position]) outcomes[sent[position]] = readOutcome(files[sent[position]], options);
    }
    return outcomes;
}

WriteResult ExifToolEngine::write(const fs::path& file, const std::vector<TagAssignment>& assignments) {
    requireFile(file);
    if (assignments.empty()) return {};

    ScratchFiles scratch;
    std::vector<std::string> arguments = commonArguments;
    for (const TagAssignment& assignment : assignments) {
        if ((!assignment.group.empty() && !ExifToolArguments::isPlainName(assignment.group)) ||
            !ExifToolArguments::isPlainName(assignment.name))
            throw EngineError(EngineError::Code::invalidAssignment, file,
                              {assignment.group + ":" + assignment.name});
        std::string tag =
            "-" + (assignment.group.empty() ? std::string() : assignment.group + ":") + assignment.name;
        if (assignment.form == TagAssignment::Form::raw) tag += "#";

        if (!assignment.value) {
            arguments.push_back(tag + "=");
            continue;
        }
        std::vector<std::string> items = assignment.value->isList
                                             ? assignment.value->items
                                             : std::vector<std::string>{assignment.value->text};
        if (assignment.value->isList && items.empty()) {
            arguments.push_back(tag + "=");
            continue;
        }
        for (const std::string& item : items) {
            std::optional<std::string> bytes;
            if (item.starts_with("base64:")) bytes = decodedBase64(std::string_view(item).substr(7));
            if (item.empty()) {
                arguments.push_back(tag + "^=");
            } else if (!bytes &&
                       ExifToolArguments::encoding(tag + "=" + item) == ExifToolArguments::Encoding::plain) {
                arguments.push_back(tag + "=" + item);
            } else {
                // A value the stream would change (line breaks, leading spaces) or binary data goes
                // through a file the engine reads as it is.
                const fs::path valueFile = privateFile("value");
                writePrivateFile(valueFile, bytes ? *bytes : item);
                scratch.add(valueFile);
                arguments.push_back(tag + "<=" + valueFile.native());
            }
        }
    }

    PathArgument path(*this, file);
    // Through a link, the file must be rewritten in place: replacing the link would leave the file as it was.
    arguments.push_back(path.isLink() ? "-overwrite_original_in_place" : "-overwrite_original");
    arguments.push_back(path.argument());

    const Response response = run(arguments, file);
    WriteResult result;
    std::vector<std::string> errors;
    for (const std::string& message : response.messages) {
        if (message.starts_with("Warning:"))
            result.warnings.push_back(message);
        else
            errors.push_back(message);
    }
    if (response.status != 0)
        throw EngineError(EngineError::Code::writeFailed, file, errors.empty() ? result.warnings : errors);
    result.changed = response.output.find("1 image files updated") != std::string::npos;
    return result;
}

std::string ExifToolEngine::containerSidecar(const fs::path& file, SidecarType type) {
    requireFile(file);
    const std::vector<std::string> tags = sidecarTagArguments(type);
    if (tags.empty())
        throw EngineError(EngineError::Code::sidecarWriteFailed, file, {"not a container type"});

    PathArgument path(*this, file);
    ScratchFiles scratch;
    const fs::path output = privateFile("sidecar." + std::string(fileExtension(type)));
    scratch.add(output);

    std::vector<std::string> arguments = commonArguments;
    arguments.push_back("-o");
    arguments.push_back(output.native());
    arguments.insert(arguments.end(), tags.begin(), tags.end());
    arguments.push_back(path.argument());

    const Response response = run(arguments, file);
    std::error_code error;
    const bool created = fs::is_regular_file(output, error);
    if (response.status != 0 || !created) {
        if (mentionsMissingData(response.messages))
            throw EngineError(EngineError::Code::sidecarDataMissing, file, response.messages);
        throw EngineError(EngineError::Code::sidecarWriteFailed, file, response.messages);
    }
    return readWholeFile(output);
}

void ExifToolEngine::warmUp() {
    std::vector<std::unique_ptr<WorkerLease>> leases;
    for (size_t index = 0; index < m_workers.size(); ++index) {
        leases.push_back(std::make_unique<WorkerLease>(*this));
        Worker& worker = leases.back()->worker();
        ensureLaunched(worker);
        worker.publish();
    }
    // All load side by side.
    for (const auto& lease : leases) {
        finishStart(lease->worker());
        lease->worker().publish();
    }
}

std::string ExifToolEngine::version() {
    WorkerLease lease(*this);
    Worker& worker = lease.worker();
    ensureStarted(worker);
    worker.publish();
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
