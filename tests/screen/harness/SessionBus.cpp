#include "SessionBus.h"

#include "ProcessWait.h"
#include "Spawn.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace screentest {

SessionBus::SessionBus(double seconds) {
    std::string runtime = (std::filesystem::temp_directory_path() / "vl-session-XXXXXX").string();
    if (!::mkdtemp(runtime.data())) throw std::runtime_error("no runtime folder for the session bus");
    m_runtimeFolder = runtime;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        std::filesystem::remove_all(runtime);
        throw std::runtime_error("no pipe for the session bus");
    }
    try {
        // In the foreground, so that the pid is the bus's own; its address comes on its output. What it
        // starts keeps its sockets in the bus's own runtime folder: without one, AT-SPI's bus takes the same
        // path in the home folder for every session bus of the user, and a test's bus replaces another's.
        m_pid = spawn({"env", "XDG_RUNTIME_DIR=" + runtime, "dbus-daemon", "--session", "--nofork",
                       "--nopidfile", "--print-address=1"},
                      "", -1, fds[1]);
    } catch (...) {
        ::close(fds[0]);
        ::close(fds[1]);
        std::filesystem::remove_all(runtime);
        throw std::runtime_error("dbus-daemon could not start (is the dbus-daemon package installed?)");
    }
    ::close(fds[1]);
    std::string said;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    pollfd entry{fds[0], POLLIN, 0};
    while (said.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[256];
        const ssize_t count = ::read(fds[0], buffer, sizeof buffer);
        if (count <= 0) break;
        said.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fds[0]);
    const auto end = said.find('\n');
    if (end == std::string::npos || end == 0) {
        endProcess(m_pid);
        std::error_code ignored;
        std::filesystem::remove_all(m_runtimeFolder, ignored);
        throw std::runtime_error("dbus-daemon said no address within the time");
    }
    m_address = said.substr(0, end);
}

SessionBus::~SessionBus() {
    endProcess(m_pid);
    std::error_code ignored;
    std::filesystem::remove_all(m_runtimeFolder, ignored);
}

} // namespace screentest
