#pragma once

#include <map>
#include <ostream>
#include <string>
#include <sys/types.h>

namespace screentest {

class XServer;

// Whether a test's screen has a window manager, and which: a person's desktop runs one, a kiosk or a
// bare X session none, and the program's windows must work on each. Debian's packages, with the settings
// they ship: openbox and xfwm4 (Xfce's; it reads its settings from xfconf, over a session bus) and
// metacity place windows where they choose and frame them; i3 tiles, giving each window its share of the
// screen whatever size the window asks for.
enum class WindowManagement { none, openbox, xfwm4, metacity, i3 };

// A window manager on a test's X server: it frames, places and focuses the program's windows as a
// desktop's does. Started before the program, and ready once it has taken the screen (it names itself on
// the root window, _NET_SUPPORTING_WM_CHECK); ended, by its pid, with the object.
class WindowManager {
public:
    // `environment` is added to this process's: the session bus's address, for one. Throws
    // std::runtime_error when it cannot start or does not take the screen within the time.
    WindowManager(const XServer& server, WindowManagement kind,
                  const std::map<std::string, std::string>& environment = {}, double seconds = 30);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid{-1};
    // Its settings and runtime files, made fresh for it.
    std::string m_folder;
};

// "noWindowManager", "openbox", "xfwm4", "metacity" or "i3", for test names.
std::string nameOf(WindowManagement windowManagement);
// How GoogleTest prints it.
void PrintTo(WindowManagement windowManagement, std::ostream* out);

} // namespace screentest
