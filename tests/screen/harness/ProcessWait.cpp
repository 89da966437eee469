/*
 * Waits for, reaps and ends processes through pidfds, which poll() reports readable once the
 * process has ended, even before it is reaped.
 */
#include "ProcessWait.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace screentest {

namespace {

int openPidfd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

} // namespace

bool waitForExit(pid_t pid, double seconds) {
    const int fd = openPidfd(pid);
    // No such process: it is gone already.
    if (fd < 0) return errno == ESRCH;
    pollfd entry{fd, POLLIN, 0};
    // Fixed once, so an interrupted poll resumes with the time left: 5 seconds interrupted after 2
    // leaves 3000 ms. The clamp to 0 below matters because a negative timeout would wait forever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int ready = 0;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        ready = ::poll(&entry, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (ready >= 0 || errno != EINTR) break;
    }
    ::close(fd);
    return ready > 0;
}

int reap(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void endProcess(pid_t pid, double seconds) {
    // kill() takes 0 and negative numbers as process groups, so they must not reach it.
    if (pid <= 0) return;
    if (::kill(pid, SIGTERM) == 0 && !waitForExit(pid, seconds)) {
        ::kill(pid, SIGKILL);
        waitForExit(pid, seconds);
    }
    // Collects the status if the process is a child, so a later reap() of it returns -1.
    int status = 0;
    ::waitpid(pid, &status, WNOHANG);
}

} // namespace screentest
