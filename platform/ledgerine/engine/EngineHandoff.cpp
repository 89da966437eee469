#include "EngineHandoff.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ledgerine::EngineHandoff {

namespace {

std::optional<Process> parsed(std::string_view text)
{
    int values[4];
    for (int& value : values) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end == text.data())
            return std::nullopt;
        text.remove_prefix(static_cast<size_t>(end - text.data()));
        if (!text.empty()) {
            if (text.front() != ' ')
                return std::nullopt;
            text.remove_prefix(1);
        }
    }
    if (!text.empty())
        return std::nullopt;
    return Process{values[0], values[1], values[2], values[3]};
}

bool isPipe(int fd, int accessMode)
{
    struct stat info {};
    if (fd <= STDERR_FILENO || ::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode))
        return false;
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) == accessMode;
}

void closeAll(const Process& process)
{
    ::close(process.input);
    ::close(process.output);
    ::close(process.errors);
}

// Ends a claimed process nobody took when the program ends.
class Slot {
public:
    ~Slot() { replace(std::nullopt); }

    void replace(std::optional<Process> process)
    {
        std::lock_guard lock(m_mutex);
        if (m_process) {
            ::kill(m_process->pid, SIGKILL);
            ::waitpid(m_process->pid, nullptr, 0);
            closeAll(*m_process);
        }
        m_process = process;
    }

    std::optional<Process> take()
    {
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

Slot& slot()
{
    static Slot instance;
    return instance;
}

} // namespace

void claim()
{
    const char* value = std::getenv(environmentName);
    if (!value)
        return;
    const std::optional<Process> process = parsed(value);
    ::unsetenv(environmentName);
    if (!process || process->pid <= 0)
        return;
    const bool distinct = process->input != process->output && process->input != process->errors
        && process->output != process->errors;
    if (!distinct || !isPipe(process->input, O_WRONLY) || !isPipe(process->output, O_RDONLY)
        || !isPipe(process->errors, O_RDONLY))
        return;
    // Only a child of this program gives 0 here; another process's id is refused.
    const pid_t state = ::waitpid(process->pid, nullptr, WNOHANG);
    if (state != 0) {
        if (state == process->pid)
            closeAll(*process);
        return;
    }
    for (int fd : {process->input, process->output, process->errors})
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    slot().replace(process);
}

std::optional<Process> take(const std::string& requestedProgram, const std::vector<std::string>& requestedArguments)
{
    if (requestedProgram != program
        || !std::equal(requestedArguments.begin(), requestedArguments.end(), std::begin(arguments), std::end(arguments)))
        return std::nullopt;
    return slot().take();
}

} // namespace ledgerine::EngineHandoff
