#include "EngineHandoff.h"

#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ledgerine::EngineHandoff {

namespace {

std::optional<Process> parsed(std::string_view text) {
    std::vector<int> values;
    while (!text.empty() && values.size() < 4 + 3 * (largestPool - 1)) {
        int value = -1;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end == text.data()) return std::nullopt;
        values.push_back(value);
        text.remove_prefix(static_cast<size_t>(end - text.data()));
        if (!text.empty()) {
            if (text.front() != ' ') return std::nullopt;
            text.remove_prefix(1);
        }
    }
    if (!text.empty() || values.size() < 4 || (values.size() - 4) % 3 != 0) return std::nullopt;
    Process process{values[0], {values[1], values[2], values[3]}};
    for (size_t index = 4; index < values.size(); index += 3)
        process.spares.push_back({values[index], values[index + 1], values[index + 2]});
    return process;
}

void closeAll(const Process& process) {
    closeEnds(process.ends);
    for (const PipeEnds& spare : process.spares)
        closeEnds(spare);
}

bool isPipe(int fd, int accessMode) {
    struct stat info {};
    if (fd <= STDERR_FILENO || ::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return false;
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) == accessMode;
}

// True when the process's descriptor `theirs` is the other end of the pipe `fd`: the two ends of a pipe are
// one file.
bool holdsOtherEnd(pid_t pid, const std::string& theirs, int fd) {
    struct stat ours {
    }, held{};
    const std::string path = "/proc/" + std::to_string(pid) + "/fd/" + theirs;
    return ::fstat(fd, &ours) == 0 && ::stat(path.c_str(), &held) == 0 && ours.st_dev == held.st_dev &&
           ours.st_ino == held.st_ino;
}

bool isStreamOf(pid_t pid, int stream, int fd) {
    return holdsOtherEnd(pid, std::to_string(stream), fd);
}

// The server moves its answers off its standard output as soon as it runs, so that what the library prints
// cannot pass for one: by the time the program looks, the answer pipe may be on another of its descriptors.
bool holdsAnywhere(pid_t pid, int fd) {
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
        if (holdsOtherEnd(pid, entry.path().filename().string(), fd)) return true;
    return false;
}

// Ends a claimed process nobody took when the program ends.
class Slot {
public:
    ~Slot() { replace(std::nullopt); }

    void replace(std::optional<Process> process) {
        std::lock_guard lock(m_mutex);
        if (m_process) {
            killAndCollect(m_process->pid);
            closeAll(*m_process);
        }
        m_process = process;
    }

    std::optional<Process> take() {
        std::lock_guard lock(m_mutex);
        std::optional<Process> process = m_process;
        m_process.reset();
        if (process && ::waitpid(process->pid, nullptr, WNOHANG) != 0) {
            closeAll(*process);
            return std::nullopt;
        }
        return process;
    }

private:
    std::mutex m_mutex;
    std::optional<Process> m_process;
};

Slot& slot() {
    static Slot instance;
    return instance;
}

} // namespace

void claim() {
    const char* value = std::getenv(environmentName);
    const char* pending = std::getenv(pendingName);
    std::optional<Process> process = value ? parsed(value) : std::nullopt;
    if (process && pending) {
        process->greeted = true;
        process->pendingRequest = pending;
    }
    ::unsetenv(environmentName);
    ::unsetenv(pendingName);
    if (!process || process->pid <= 0) return;
    const PipeEnds& ends = process->ends;
    const bool distinct =
        ends.input != ends.output && ends.input != ends.errors && ends.output != ends.errors;
    if (!distinct || !isPipe(ends.input, O_WRONLY) || !isPipe(ends.output, O_RDONLY) ||
        !isPipe(ends.errors, O_RDONLY))
        return;
    // Only a child of this program gives 0 here; another process's id is refused.
    const pid_t state = ::waitpid(process->pid, nullptr, WNOHANG);
    if (state != 0) {
        if (state == process->pid) closeAll(*process);
        return;
    }
    // Our own child may still be something else, holding other pipes.
    if (!isStreamOf(process->pid, STDIN_FILENO, ends.input) ||
        !isStreamOf(process->pid, STDERR_FILENO, ends.errors) || !holdsAnywhere(process->pid, ends.output))
        return;
    for (int fd : {ends.input, ends.output, ends.errors})
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // A spare is kept only when it is a set of pipes whose other ends the server holds where it looks for
    // them; the others are left alone, as the process would be.
    std::vector<PipeEnds> spares;
    for (size_t index = 0; index < process->spares.size(); ++index) {
        const PipeEnds& spare = process->spares[index];
        const int first = 3 + 3 * static_cast<int>(index);
        const bool own = isPipe(spare.input, O_WRONLY) && isPipe(spare.output, O_RDONLY) &&
                         isPipe(spare.errors, O_RDONLY) && isStreamOf(process->pid, first, spare.input) &&
                         isStreamOf(process->pid, first + 1, spare.output) &&
                         isStreamOf(process->pid, first + 2, spare.errors);
        if (!own) break;
        for (int fd : {spare.input, spare.output, spare.errors})
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        spares.push_back(spare);
    }
    process->spares = std::move(spares);
    rememberChild(process->pid);
    slot().replace(process);
}

std::vector<std::string> arguments() {
    char path[4096];
    return {serverPath(path, sizeof path) ? std::string(path) : std::string(serverName)};
}

std::optional<Process> take(const std::string& requestedProgram,
                            const std::vector<std::string>& requestedArguments) {
    if (requestedProgram != program || requestedArguments != arguments()) return std::nullopt;
    return slot().take();
}

} // namespace ledgerine::EngineHandoff
