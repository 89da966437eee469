#pragma once

#include <string>
#include <sys/types.h>

namespace screentest {

class XServer;

// Debian's openbox, with its own settings as the package ships them, on a test's X server: it frames,
// places and focuses the program's windows as a desktop's window manager does. Started before the
// program, and ready once it has taken the screen (it names itself on the root window,
// _NET_SUPPORTING_WM_CHECK); ended, by its pid, with the object.
class WindowManager {
public:
    // Throws std::runtime_error when it cannot start or does not take the screen within the time.
    explicit WindowManager(const XServer& server, double seconds = 30);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid{-1};
};

} // namespace screentest
