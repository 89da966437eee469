#pragma once

#include "PipedSpawn.h"

#include <chrono>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace ledgerine {

// A child program started without a shell, talking through three pipes. Every wait on it has a deadline;
// ending it kills exactly the process it started. Not thread-safe: one owner at a time.
class ChildProcess {
public:
    using Clock = std::chrono::steady_clock;

    enum class WaitResult { ready, timedOut, closed };

    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Starts `program` (looked up in PATH when it holds no slash) with `arguments`. Throws EngineError
    // (engineNotStarted) when it cannot.
    void start(const std::string& program, const std::vector<std::string>& arguments);

    // Becomes the owner of a running child started elsewhere, given its id and this side's pipe ends. A
    // child that another one started for this program (as its sibling) may come with its pipes alone,
    // and be identified once it has said who it is.
    void adopt(pid_t pid, const PipeEnds& ends);
    // Names the adopted child's id, once this program's own child of that id is found.
    bool identify(pid_t pid);

    bool isRunning() const { return m_pid > 0 || m_output >= 0; }
    bool isIdentified() const { return m_pid > 0; }
    // -1 while the child is not identified.
    pid_t pid() const { return m_pid; }
    // Whether the process has ended (collected without waiting).
    bool hasExited();

    // Writes all of `data` to the child's input. False when the child closed its input or the deadline
    // passed.
    bool writeInput(std::string_view data, Clock::time_point deadline);

    // Reads what is available on the output and error pipes into the buffers until `isComplete` says both
    // hold a whole answer, the deadline passes, or a pipe closes.
    template <typename Complete>
    WaitResult readUntil(std::string& output, std::string& errors, size_t maximumBytes,
                         Clock::time_point deadline, Complete isComplete);

    // Closes the input so that a well-behaved child ends, waits until `deadline`, then kills it.
    void stop(Clock::time_point deadline);
    // Kills the child at once and collects it.
    void kill();
    // Sends the kill signal without waiting, so that several children can end side by side; kill()
    // collects it.
    void signalKill();

private:
    WaitResult readSome(std::string& output, std::string& errors, size_t maximumBytes,
                        Clock::time_point deadline);
    // What the error stream holds now, without waiting.
    void drainErrors(std::string& errors, size_t maximumBytes);
    void closeAll();

    pid_t m_pid{-1};
    int m_input{-1};
    int m_output{-1};
    int m_errors{-1};
};

template <typename Complete>
ChildProcess::WaitResult ChildProcess::readUntil(std::string& output, std::string& errors,
                                                 size_t maximumBytes, Clock::time_point deadline,
                                                 Complete isComplete) {
    while (!isComplete(output, errors)) {
        const WaitResult result = readSome(output, errors, maximumBytes, deadline);
        if (result != WaitResult::ready) return result;
    }
    return WaitResult::ready;
}

} // namespace ledgerine
