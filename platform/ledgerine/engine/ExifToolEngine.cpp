#include "ExifToolEngine.h"

#include "ChildProcess.h"
#include "EngineError.h"
#include "EngineOutputParser.h"
#include "EngineRequest.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <tuple>
#include <utility>

namespace ledgerine {

namespace {

using Clock = ChildProcess::Clock;
namespace fs = std::filesystem;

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
    if (kind == "timedOut") return EngineError::Code::readTimedOut;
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

// How long the engine waits past a read's limit for the server to say that it passed.
constexpr std::chrono::milliseconds readGrace{std::chrono::seconds(2)};

// Whether the process ended because its address space was used up, as Perl says when an allocation fails.
bool ranOutOfMemory(const EngineError& error) {
    return error.code() == EngineError::Code::engineDied &&
           std::any_of(error.details().begin(), error.details().end(),
                       [](const std::string& line) { return line.starts_with("Out of memory"); });
}

EnginePool::Settings poolSettings(const ExifToolEngine::Options& options) {
    return {options.program,      options.programArguments, std::max<size_t>(options.poolSize, 1),
            options.startTimeout, options.growth,           options.processorTime};
}

} // namespace

ExifToolEngine::ExifToolEngine() : ExifToolEngine(Options{}) {}

ExifToolEngine::ExifToolEngine(Options options)
    : m_options(std::move(options)), m_pool(poolSettings(m_options), *this) {
    if (m_options.poolSize == 0) m_options.poolSize = 1;
}

ExifToolEngine::~ExifToolEngine() = default;

std::chrono::milliseconds ExifToolEngine::requestTimeout(std::uintmax_t bytes) const {
    const double mebibytes = static_cast<double>(bytes) / static_cast<double>(1u << 20);
    const auto extra = std::chrono::milliseconds(
        static_cast<long long>(mebibytes * static_cast<double>(m_options.timePerMebibyte.count())));
    return std::clamp(m_options.requestTimeout + extra, m_options.requestTimeout,
                      std::max(m_options.requestTimeout, m_options.largestRequestTimeout));
}

std::chrono::milliseconds ExifToolEngine::readTimeout(std::uintmax_t bytes) const {
    return std::chrono::milliseconds(EngineHandoff::readTimeLimit(
        bytes, m_options.requestTimeout.count(), m_options.timePerMebibyte.count(),
        std::min(m_options.largestReadTimeout, m_options.largestRequestTimeout).count()));
}

void ExifToolEngine::prepare(size_t requests) {
    m_pool.prepare(requests);
}

void ExifToolEngine::warmUp() {
    m_pool.warmUp();
}

std::string ExifToolEngine::version() {
    return m_pool.version();
}

std::vector<pid_t> ExifToolEngine::processIDs() const {
    return m_pool.processIDs();
}

EngineAnswer ExifToolEngine::run(const std::string& request, const fs::path& file,
                                 std::chrono::milliseconds timeout, const FileAnswerHandler& onFileAnswer,
                                 std::chrono::milliseconds grace) {
    EnginePool::Lease lease(m_pool);
    Worker& worker = lease.worker();
    struct Publisher {
        Worker& worker;
        ~Publisher() { worker.publish(); }
    } publisher{worker};
    m_pool.ensureStarted(worker);
    worker.publish();
    lease.started();
    const Clock::time_point deadline = Clock::now() + timeout + grace;
    const std::string pending = std::exchange(worker.pendingRequest, {});
    if (!pending.empty() && pending != request) {
        // Another request than the launcher guessed: its answer is read and dropped (or the process,
        // if that fails, replaced).
        try {
            receive(worker, {}, deadline, timeout);
        } catch (const EngineError&) {
            m_pool.ensureStarted(worker);
            worker.publish();
        }
    }
    if (pending != request) send(worker, request, file, deadline);
    // The limit in force: after a file's answer, that of the file that follows it.
    std::chrono::milliseconds limit = timeout;
    FileAnswerHandler handler;
    if (onFileAnswer) handler = [&](EngineAnswer answer) { return limit = onFileAnswer(std::move(answer)); };
    try {
        EngineAnswer answer = receive(worker, file, deadline, timeout + grace, handler);
        // A server that passed a read's limit ends; the next request gets a fresh one.
        if (!answer.ok && answer.kind == "timedOut") worker.process.kill();
        return answer;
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
                                     std::chrono::milliseconds silence) {
    return receive(worker, file, deadline, silence, {});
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

EngineAnswer ExifToolEngine::runRead(const std::string& request, const fs::path& file,
                                     std::chrono::milliseconds limit) {
    try {
        return run(request, file, limit, {}, readGrace);
    } catch (const EngineError& error) {
        if (error.code() == EngineError::Code::timedOut)
            throw EngineError(EngineError::Code::readTimedOut, file, error.details());
        if (ranOutOfMemory(error))
            throw EngineError(EngineError::Code::readOutOfMemory, file, error.details());
        throw;
    }
}

FileMetadata ExifToolEngine::read(const fs::path& file, const ReadOptions& options) {
    const std::chrono::milliseconds limit = readTimeout(requireFile(file));
    EngineAnswer answer = runRead(EngineRequest::read({file}, options, {limit.count()}), file, limit);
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
    std::vector<long long> limits;
    std::chrono::milliseconds total{0};
    std::uintmax_t bytes = 0;
    for (size_t index = 0; index < files.size(); ++index) {
        try {
            const std::uintmax_t size = requireFile(files[index]);
            const std::chrono::milliseconds limit = readTimeout(size);
            limits.push_back(limit.count());
            total += limit;
            bytes += size;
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

    // The server keeps to each file's limit; a server that hangs is given up no later than a request of
    // that size. The answer lists the files in the order they were asked for. When the request fails as
    // a whole (time limit, a process that died, an answer too large or unreadable), a process left in
    // doubt was ended, and each file is tried alone; but a file that passed its own limit fails at once.
    try {
        EngineAnswer answer = run(EngineRequest::read(paths, options, limits), files[sent.front()],
                                  std::min(total, requestTimeout(bytes)), {}, readGrace);
        if (!answer.ok && answer.kind == "timedOut" && answer.file && *answer.file < sent.size()) {
            const size_t late = sent[*answer.file];
            outcomes[late].error =
                EngineError(EngineError::Code::readTimedOut, files[late], detailsOf(answer.message));
            sent.erase(sent.begin() + static_cast<std::ptrdiff_t>(*answer.file));
        }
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

WriteResult ExifToolEngine::write(const fs::path& file, const std::vector<TagAssignment>& assignments,
                                  const std::string& identity) {
    const std::uintmax_t size = requireFile(file);
    if (assignments.empty()) return {};

    EngineRequest::requirePlainNames(file, assignments);
    const std::string request = EngineRequest::write(file, assignments, identity);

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
    return {answer.changed, answer.warnings, answer.identity};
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
            EngineRequest::requirePlainNames(writes[index].file, writes[index].assignments);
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
            outcomes[sent.front()].result = write(writes[sent.front()].file, writes[sent.front()].assignments,
                                                  writes[sent.front()].identity);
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
            outcomes[index].result =
                WriteResult{answer.changed, std::move(answer.warnings), std::move(answer.identity)};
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
        const EngineAnswer answer = run(EngineRequest::write(writes, files), writes[files.front()].file,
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
    const std::chrono::milliseconds limit = readTimeout(size);
    const std::string request = EngineRequest("export")
                                    .text("type", fileExtension(type))
                                    .text("file", fs::absolute(file).native())
                                    .number("limit", limit.count())
                                    .body();
    EngineAnswer answer = runRead(request, file, limit);
    if (!answer.ok) {
        if (answer.kind == "writeFailed") answer.kind.clear();
        failWith(answer, file, EngineError::Code::sidecarWriteFailed);
    }
    return answer.content;
}

std::vector<std::pair<std::string, EngineValue>> ExifToolEngine::exportedTags(const fs::path& file) {
    const std::chrono::milliseconds limit = readTimeout(requireFile(file));
    EngineAnswer answer = runRead(
        EngineRequest("list").text("file", fs::absolute(file).native()).number("limit", limit.count()).body(),
        file, limit);
    if (!answer.ok) failWith(answer, file, EngineError::Code::unreadableFile);
    return std::move(answer.tags);
}

} // namespace ledgerine
