/*
 * Holds a child process and the pipes for its input, output and errors, and talks to it within
 * deadlines. start or adopt takes a child over, writeInput and readSome exchange data, and stop,
 * kill or hasExited ends the hold. The pipes are non-blocking, so waiting happens in poll. A
 * descriptor of -1 is closed; a process id above 0 is a child still to be collected, while one not
 * above 0 beside open pipes is a child that identify may name later.
 */
#include "ChildProcess.h"

#include "EngineError.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ledgerine {

namespace {

int millisecondsUntil(ChildProcess::Clock::time_point deadline) {
    // The cast drops fractions, so one is added to avoid waking early: 2.7 ms left becomes 2 and
    // then 3. Less than a whole millisecond gives 0, with which poll checks without waiting. The
    // cap keeps the result within an int.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ChildProcess::Clock::now());
    if (left.count() <= 0) return 0;
    return static_cast<int>(std::min<long long>(left.count() + 1, 1 << 30));
}

void closeDescriptor(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        // Marking it closed makes a second call harmless; the number may by then belong to another
        // open file.
        fd = -1;
    }
}

// A write to a pipe whose reader is gone raises SIGPIPE, which would end the whole program. It is held
// blocked for this thread while writing and a pending one is taken away, so only EPIPE remains.
class SigpipeBlocker {
public:
    SigpipeBlocker() {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_set, &m_previous);
    }

    ~SigpipeBlocker() {
        if (m_sawPipeError) {
            const timespec zero{0, 0};
            // The pending signal must be taken before the old mask returns, or unblocking would
            // deliver it. The zero timeout keeps this from waiting.
            while (sigtimedwait(&m_set, nullptr, &zero) > 0) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }

    void sawPipeError() { m_sawPipeError = true; }

private:
    sigset_t m_set{};
    sigset_t m_previous{};
    bool m_sawPipeError{false};
};

} // namespace

ChildProcess::~ChildProcess() {
    kill();
}

void ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments) {
    kill();

    std::vector<char*> argv;
    // The pointers borrow from program and arguments, which outlive the spawn call. The list
    // starts with the program itself and must end with a null pointer.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    PipeEnds ends;
    if (const int error = spawnPiped(program.c_str(), argv.data(), pid, ends); error != 0)
        throw EngineError(EngineError::Code::engineNotStarted, program, {std::strerror(error)});
    adopt(pid, ends);
}

void ChildProcess::adopt(pid_t pid, const PipeEnds& ends) {
    // Ends any earlier child first, since overwriting its id and descriptors would lose them.
    kill();
    m_pid = pid;
    if (pid > 0) rememberChild(pid);
    m_input = ends.input;
    m_output = ends.output;
    m_errors = ends.errors;
    for (int fd : {m_input, m_output, m_errors})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

bool ChildProcess::identify(pid_t pid) {
    // Once an id is known it is not replaced; the answer is then only whether it is the same one.
    if (m_pid > 0 || pid <= 0) return m_pid == pid && pid > 0;
    // Only a child of this process can be waited for; WNOWAIT leaves an ended one to be collected later.
    siginfo_t info{};
    // With WNOHANG this also succeeds for a child that is still running.
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    m_pid = pid;
    rememberChild(pid);
    return true;
}

bool ChildProcess::hasExited() {
    // A child not yet identified has ended when it closed its output.
    if (m_pid <= 0) return m_output < 0;
    int status = 0;
    const pid_t result = ::waitpid(m_pid, &status, WNOHANG);
    // ECHILD means the child is no longer there to wait for, so it counts as ended. Closing the
    // pipes discards unread output, so read it before asking.
    if (result == m_pid || (result < 0 && errno == ECHILD)) {
        forgetChild(m_pid);
        m_pid = -1;
        closeAll();
        return true;
    }
    return false;
}

// False can follow a partial write, and how much went through is not reported.
bool ChildProcess::writeInput(std::string_view data, Clock::time_point deadline) {
    if (m_input < 0) return false;
    SigpipeBlocker blocker;
    while (!data.empty()) {
        const ssize_t written = ::write(m_input, data.data(), data.size());
        if (written > 0) {
            data.remove_prefix(static_cast<size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        // The pipe is full: wait for room until the deadline, then try again with what remains.
        if (written < 0 && errno == EAGAIN) {
            pollfd entry{m_input, POLLOUT, 0};
            const int ready = ::poll(&entry, 1, millisecondsUntil(deadline));
            if (ready == 0) return false;
            if (ready < 0 && errno != EINTR) return false;
            continue;
        }
        if (written < 0 && errno == EPIPE) blocker.sawPipeError();
        return false;
    }
    return true;
}

ChildProcess::WaitResult ChildProcess::readSome(std::string& output, std::string& errors, size_t maximumBytes,
                                                Clock::time_point deadline) {
    // Both strings can have grown even when the result is closed, so look at them before acting on
    // it.
    if (m_output < 0 || m_errors < 0) return WaitResult::closed;
    pollfd entries[2] = {{m_output, POLLIN, 0}, {m_errors, POLLIN, 0}};
    for (;;) {
        const int timeout = millisecondsUntil(deadline);
        const int ready = ::poll(entries, 2, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return WaitResult::closed;
        if (ready == 0) return WaitResult::timedOut;
        break;
    }
    char buffer[65536];
    std::string* buffers[2] = {&output, &errors};
    for (int index = 0; index < 2; ++index) {
        // A hang-up can come without POLLIN; reading then finds the end of the stream.
        if (!(entries[index].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t count = ::read(entries[index].fd, buffer, sizeof buffer);
        if (count > 0) {
            // The limit applies to each string separately, counting what it already held, and is
            // checked before appending.
            if (buffers[index]->size() + static_cast<size_t>(count) > maximumBytes)
                throw EngineError(EngineError::Code::outputTooLarge);
            buffers[index]->append(buffer, static_cast<size_t>(count));
        } else if (count == 0) {
            // A child that ended wrote its last words before it did: they wait on the error stream,
            // whose end may be seen only after the output's.
            if (index == 0) drainErrors(errors, maximumBytes);
            return WaitResult::closed;
        } else if (errno != EAGAIN && errno != EINTR) {
            return WaitResult::closed;
        }
    }
    return WaitResult::ready;
}

// Stops quietly at the limit or when nothing is waiting; the non-blocking pipe keeps it from
// hanging.
void ChildProcess::drainErrors(std::string& errors, size_t maximumBytes) {
    char buffer[65536];
    while (m_errors >= 0 && errors.size() < maximumBytes) {
        const ssize_t count = ::read(m_errors, buffer, std::min(sizeof buffer, maximumBytes - errors.size()));
        if (count > 0) {
            errors.append(buffer, static_cast<size_t>(count));
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

void ChildProcess::stop(Clock::time_point deadline) {
    if (m_pid <= 0) {
        closeAll();
        return;
    }
    // The end of its input is the child's cue to finish.
    closeDescriptor(m_input);
    // Wait for the child to close its output, which it does as it ends.
    std::string sink, errorSink;
    while (m_output >= 0 && m_errors >= 0) {
        try {
            // Cleared each round so discarded output does not add up to the size limit.
            sink.clear();
            errorSink.clear();
            if (readSome(sink, errorSink, 1u << 20, deadline) != WaitResult::ready) break;
        } catch (const EngineError&) {
            break;
        }
    }
    if (!hasExited()) kill();
}

void ChildProcess::kill() {
    if (m_pid > 0) {
        killAndCollect(m_pid);
        m_pid = -1;
    }
    closeAll();
}

// Only signals: the id and pipes stay, so hasExited or kill must still collect the child.
void ChildProcess::signalKill() {
    if (m_pid > 0) ::kill(m_pid, SIGKILL);
}

void ChildProcess::closeAll() {
    closeDescriptor(m_input);
    closeDescriptor(m_output);
    closeDescriptor(m_errors);
}

} // namespace ledgerine
