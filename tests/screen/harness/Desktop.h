#pragma once

#include "SessionBus.h"
#include "WindowManager.h"
#include "XServer.h"

#include <map>
#include <memory>
#include <string>

namespace screentest {

// Whether a test's desktop has a session bus: a desktop session has one, a bare X server none.
enum class SessionBusUse { none, ofItsOwn };

// A test's own desktop: its X server, with a window manager on it when asked, and a session bus when
// asked or when the window manager needs one for its settings (xfwm4). Ended in the reverse order, each
// part by its pid.
class Desktop {
public:
    struct Options {
        WindowManagement windowManagement{WindowManagement::none};
        SessionBusUse sessionBus{SessionBusUse::none};
        int width{1280};
        int height{1024};
    };

    explicit Desktop(const Options& options);
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    const XServer& server() const { return m_server; }
    const std::string& display() const { return m_server.display(); }
    bool hasWindowManager() const { return m_windowManager != nullptr; }
    // What a program started on this desktop adds to its environment: the session bus's address.
    std::map<std::string, std::string> environment() const;

private:
    XServer m_server;
    std::unique_ptr<SessionBus> m_bus;
    std::unique_ptr<WindowManager> m_windowManager;
};

} // namespace screentest
