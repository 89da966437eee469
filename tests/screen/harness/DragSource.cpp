/*
 * Starts the drag source program and reads its output through a pipe. Bytes collect in m_pending,
 * which outlives each call, so a line split over two reads is joined and lines after a match stay
 * for the next wait. Lines passed over are gone, so callers must wait for them in the order they
 * are printed.
 */
#include "DragSource.h"

#include "ProcessWait.h"
#include "Spawn.h"
#include "XServer.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace screentest {

DragSource::DragSource(const XServer& server, graphics::Point at, const std::vector<std::string>& files) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the drag source");
    std::vector<std::string> args = {VL_DRAG_SOURCE, std::to_string(static_cast<int>(at.x)),
                                     std::to_string(static_cast<int>(at.y))};
    args.insert(args.end(), files.begin(), files.end());
    try {
        // The destructor does not run when a constructor throws, so both pipe ends are closed by
        // hand on failure.
        m_pid = spawn(args, server.display(), -1, fds[1]);
    } catch (...) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw;
    }
    ::close(fds[1]);
    // With the parent's write end closed, a read reports the end once the program's side is closed
    // too.
    m_output = fds[0];
}

DragSource::~DragSource() {
    endProcess(m_pid);
    if (m_output >= 0) ::close(m_output);
}

std::optional<std::string> DragSource::waitForLine(const std::string& start, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    pollfd entry{m_output, POLLIN, 0};
    for (;;) {
        // Lines already buffered are used up before polling, since poll would not report bytes
        // that were read earlier.
        for (auto end = m_pending.find('\n'); end != std::string::npos; end = m_pending.find('\n')) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            if (line.compare(0, start.size(), start) == 0) return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char buffer[512];
        const ssize_t count = ::read(m_output, buffer, sizeof buffer);
        if (count <= 0) return std::nullopt;
        m_pending.append(buffer, static_cast<std::size_t>(count));
    }
}

std::optional<graphics::Rect> DragSource::waitUntilShown(double seconds) {
    auto line = waitForLine("ready ", seconds);
    if (!line) return std::nullopt;
    // Skips the six characters of "ready ", so "ready 10 20 300 200" gives x 10, y 20, width 300
    // and height 200.
    std::istringstream fields(line->substr(6));
    double x = 0, y = 0, width = 0, height = 0;
    if (!(fields >> x >> y >> width >> height)) return std::nullopt;
    return graphics::Rect{x, y, width, height};
}

} // namespace screentest
