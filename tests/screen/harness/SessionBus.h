#pragma once

#include <string>
#include <sys/types.h>

namespace screentest {

// A D-Bus session bus of a test's own (Debian's dbus-daemon with its session settings), for what a
// desktop session offers on it: the clipboard manager, notifications, the accessibility bus. A program
// finds it through DBUS_SESSION_BUS_ADDRESS. Ended, by its pid, with the object.
class SessionBus {
public:
    // Starts it and waits (bounded) until it says its address; throws std::runtime_error otherwise.
    explicit SessionBus(double seconds = 30);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // For DBUS_SESSION_BUS_ADDRESS.
    const std::string& address() const { return m_address; }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid{-1};
    std::string m_address;
    // XDG_RUNTIME_DIR of the bus and of what it starts, made fresh for it.
    std::string m_runtimeFolder;
};

} // namespace screentest
