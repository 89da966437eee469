/*
 * Runs the portal program as a child process and talks to it in lines of text over two pipes, one
 * into its standard input and one from its standard output. A request is written as a single line,
 * and its answer is awaited by its first words in waitForLine, which the constructor also uses for
 * the line that says the portal is ready. Bytes read past an answer stay in m_pending for the next
 * wait, so the waits share that buffer and their order matters.
 */
#include "SettingsPortal.h"

#include "Desktop.h"
#include "ProcessWait.h"
#include "Spawn.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace screentest {

SettingsPortal::SettingsPortal(const Desktop& desktop, unsigned colorScheme, double seconds) {
    const auto environment = desktop.environment();
    const auto bus = environment.find("DBUS_SESSION_BUS_ADDRESS");
    if (bus == environment.end())
        throw std::runtime_error("the settings portal needs a desktop with a session bus");
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the settings portal");
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        throw std::runtime_error("no pipe for the settings portal");
    }
    try {
        // spawn() takes no extra variables, so env sets the bus address and then becomes the
        // portal in the same process, which keeps m_pid the portal's own.
        m_pid = spawn({"env", "DBUS_SESSION_BUS_ADDRESS=" + bus->second, VL_SETTINGS_PORTAL,
                       std::to_string(colorScheme)},
                      "", input[0], output[1]);
    } catch (...) {
        for (int fd : {input[0], input[1], output[0], output[1]})
            ::close(fd);
        throw;
    }
    ::close(input[0]);
    ::close(output[1]);
    // With this process's copies of the child's ends closed, a portal that ends leaves no writer
    // behind, and waitForLine reads end of file instead of waiting out its time.
    m_input = input[1];
    m_output = output[0];
    if (!waitForLine("ready", seconds)) throw std::runtime_error("the settings portal did not take its name");
}

SettingsPortal::~SettingsPortal() {
    if (m_input >= 0) ::close(m_input);
    endProcess(m_pid);
    if (m_output >= 0) ::close(m_output);
}

bool SettingsPortal::setColorScheme(unsigned colorScheme, double seconds) {
    const std::string line = std::to_string(colorScheme) + "\n";
    if (::write(m_input, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
    return waitForLine("changed " + std::to_string(colorScheme), seconds).has_value();
}

bool SettingsPortal::startFlipping(unsigned first, unsigned second, unsigned count, unsigned perSecond) {
    const std::string line = "flip " + std::to_string(first) + " " + std::to_string(second) + " " +
                             std::to_string(count) + " " + std::to_string(perSecond) + "\n";
    return ::write(m_input, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

std::optional<unsigned> SettingsPortal::waitUntilFlipped(double seconds) {
    const auto line = waitForLine("flipped ", seconds);
    if (!line) return std::nullopt;
    // The prefix "flipped " is 8 characters long, so "flipped 2" gives 2.
    return static_cast<unsigned>(std::stoul(line->substr(8)));
}

std::optional<std::string> SettingsPortal::waitForLine(const std::string& start, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    pollfd entry{m_output, POLLIN, 0};
    for (;;) {
        for (auto end = m_pending.find('\n'); end != std::string::npos; end = m_pending.find('\n')) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            // A line that does not match is dropped for good, so a wait for "flipped " also clears
            // whatever whole lines came before it.
            if (line.compare(0, start.size(), start) == 0) return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char buffer[256];
        const ssize_t count = ::read(m_output, buffer, sizeof buffer);
        if (count <= 0) return std::nullopt;
        m_pending.append(buffer, static_cast<std::size_t>(count));
    }
}

} // namespace screentest
