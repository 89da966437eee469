#include "WindowManager.h"

#include "ProcessWait.h"
#include "Spawn.h"
#include "XServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <poll.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <unistd.h>

namespace screentest {

namespace {

// The window a window manager names on the root window, when it names itself there too, as the EWMH
// asks: a stale name left by one that has gone does not count.
bool managerNamed(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    auto named = [&](::Window on) -> ::Window {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        ::Window window = 0;
        if (XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            if (type == XA_WINDOW && format == 32 && count == 1) window = *reinterpret_cast<::Window*>(data);
            XFree(data);
        }
        return window;
    };
    const ::Window window = named(DefaultRootWindow(display));
    return window && named(window) == window;
}

// A stale check window makes X errors, which are no fault here.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

WindowManager::WindowManager(const XServer& server, double seconds) {
    Display* display = XOpenDisplay(server.display().c_str());
    if (!display) throw std::runtime_error("cannot open the X display " + server.display());
    auto* previous = XSetErrorHandler(ignoreErrors);
    // Watched before it starts, so that its naming itself is not missed.
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    XSync(display, False);
    try {
        m_pid =
            spawn({"openbox", "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml"}, server.display());
    } catch (...) {
        XSetErrorHandler(previous);
        XCloseDisplay(display);
        throw std::runtime_error("openbox could not start (is the openbox package installed?)");
    }
    const int exited = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool ready = false;
    while (!(ready = managerNamed(display))) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd entries[2] = {{ConnectionNumber(display), POLLIN, 0}, {exited, POLLIN, 0}};
        if (left.count() <= 0 || ::poll(entries, exited >= 0 ? 2 : 1, static_cast<int>(left.count())) <= 0)
            break;
        if (entries[1].revents & POLLIN) break;
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
    if (exited >= 0) ::close(exited);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    if (!ready) {
        endProcess(m_pid);
        throw std::runtime_error("openbox did not take the screen within the time");
    }
}

WindowManager::~WindowManager() {
    endProcess(m_pid);
}

} // namespace screentest
