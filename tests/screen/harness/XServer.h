#pragma once

#include <string>
#include <sys/types.h>

namespace screentest {

// An X server of a test's own: Xvfb on the first free display, which it names itself (-displayfd), so
// that tests running side by side never race for one. No window manager runs on it: the program's
// windows sit where GTK puts them, sheets centred over their parents, and the focus goes where the
// program sets it (GTK sets it itself when no window manager answers). Ended, by its pid, with the object.
class XServer {
public:
    // Starts it and waits (bounded) until it has named its display; throws std::runtime_error otherwise.
    explicit XServer(int width = 1280, int height = 1024);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", for DISPLAY.
    const std::string& display() const { return m_display; }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid{-1};
    std::string m_display;
};

} // namespace screentest
