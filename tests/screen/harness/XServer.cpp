/*
 * Runs Xvfb as a child process for as long as an XServer object lives. The constructor gives the
 * child the write end of a pipe, then reads the display number from the other end under a
 * deadline. Once it returns, the pid and the display name are both set, and the destructor needs
 * only the pid.
 */
#include "XServer.h"

#include "ProcessWait.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace screentest {

namespace {

// Xvfb on a slow, busy machine names its display within this.
constexpr double xvfbStartLimitSeconds = 30;

} // namespace

XServer::XServer(int width, int height) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("no pipe for Xvfb");
    const std::string fd = std::to_string(pipeFds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {"Xvfb",      "-displayfd", fd,         "-screen",    "0",    screen,
                                     "-nolisten", "tcp",        "-noreset", "+extension", "XTEST"};
    // These pointers lead into the strings of args, so args must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // Its chatter about fonts and keymaps is not the test's.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = ::posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    // The parent's own write end has to close as well: while it is open, a read reports no end of
    // file if Xvfb dies, and the wait would run to the deadline.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error("Xvfb could not start (is the xvfb package installed?)");
    }
    std::string number;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(xvfbStartLimitSeconds);
    pollfd entry{pipeFds[0], POLLIN, 0};
    // A read may bring only part of the line, so the newline is what marks the number as whole.
    while (number.empty() || number.back() != '\n') {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        // The time left is worked out anew each round, so the limit covers the whole wait; a
        // negative timeout would make poll wait forever.
        if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left)) <= 0) break;
        char buffer[16];
        const ssize_t count = ::read(pipeFds[0], buffer, sizeof buffer);
        if (count <= 0) break;
        number.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipeFds[0]);
    if (number.empty() || number.back() != '\n') {
        // No destructor runs for a constructor that throws, so the child is ended here.
        endProcess(m_pid);
        throw std::runtime_error("Xvfb named no display within the time");
    }
    number.pop_back();
    m_display = ":" + number;
}

XServer::~XServer() {
    endProcess(m_pid);
}

} // namespace screentest
