/*
 * Starts a real window manager on a test's X server and holds the test until it has taken over the
 * screen. The constructor makes a temporary folder, builds the command line, watches the root
 * window for property changes, spawns the process and then waits for one of three things: the
 * manager names itself, it exits, or the time runs out. Its X connection serves only this wait and
 * is closed before the constructor ends. The process and its folder last as long as the object,
 * and a failed wait removes both before it throws.
 */
#include "WindowManager.h"

#include "ProcessWait.h"
#include "Spawn.h"
#include "XServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace screentest {

namespace {

// The window a window manager names on the root window, when it names itself there too, as the EWMH
// asks: a stale name left by one that has gone does not count.
bool managerNamed(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    // Gives the window id stored in the property on the given window, or 0 when the property is
    // missing or has another shape.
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
            // Xlib hands out 32-bit items as longs, the size of a Window, so the cast reads
            // exactly one item.
            if (type == XA_WINDOW && format == 32 && count == 1) window = *reinterpret_cast<::Window*>(data);
            XFree(data);
        }
        return window;
    };
    const ::Window window = named(DefaultRootWindow(display));
    // Two steps: if the root names window W, W must carry the same property naming W. An id whose
    // window has gone reads as 0 and fails here.
    return window && named(window) == window;
}

// A stale check window makes X errors, which are no fault here.
int ignoreErrors(Display*, XErrorEvent*) {
    // Xlib's default handler ends the process on such an error; returning lets the failed call
    // report it instead.
    return 0;
}

// How it starts, with the settings it reads from the folder of its own.
std::vector<std::string> commandFor(WindowManagement kind, const std::string& folder) {
    switch (kind) {
    case WindowManagement::openbox:
        return {"openbox", "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml"};
    case WindowManagement::xfwm4:
        return {"xfwm4", "--compositor=off", "--sm-client-disable"};
    case WindowManagement::metacity:
        return {"metacity", "--no-composite", "--sm-disable"};
    case WindowManagement::i3: {
        // Its own defaults but no bar: each tile takes the screen's height.
        const std::string config = folder + "/i3.conf";
        // The stream is a temporary, so the file is written and closed before i3 is started on it.
        std::ofstream(config) << "# i3 config file (v4)\nfont pango:DejaVu Sans 10\n";
        return {"i3", "-c", config};
    }
    case WindowManagement::none:
        break;
    }
    // An empty command tells the constructor that there is nothing to run.
    return {};
}

} // namespace

WindowManager::WindowManager(const XServer& server, WindowManagement kind,
                             const std::map<std::string, std::string>& environment, double seconds) {
    const std::string name = nameOf(kind);
    std::string folder = (std::filesystem::temp_directory_path() / "vl-wm-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, hence the copy that can be written to.
    if (!::mkdtemp(folder.data())) throw std::runtime_error("no folder for " + name);
    m_folder = folder;
    auto command = commandFor(kind, m_folder);
    if (command.empty()) throw std::runtime_error("no window manager to start");
    // Through env, whose pid becomes the window manager's: its runtime and settings files in its folder.
    std::vector<std::string> arguments{"env", "XDG_RUNTIME_DIR=" + m_folder, "XDG_CONFIG_HOME=" + m_folder,
                                       "XDG_CACHE_HOME=" + m_folder};
    // These come after the folder's settings, and env lets the last value of a name win, so the
    // caller can override them.
    for (const auto& [key, value] : environment)
        arguments.push_back(key + "=" + value);
    arguments.insert(arguments.end(), command.begin(), command.end());
    Display* display = XOpenDisplay(server.display().c_str());
    if (!display) throw std::runtime_error("cannot open the X display " + server.display());
    auto* previous = XSetErrorHandler(ignoreErrors);
    // Watched before it starts, so that its naming itself is not missed.
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    // The round trip makes sure the server has the event selection before the manager runs.
    XSync(display, False);
    try {
        m_pid = spawn(arguments, server.display());
    } catch (...) {
        XSetErrorHandler(previous);
        XCloseDisplay(display);
        throw std::runtime_error(name + " could not start (is the " + name + " package installed?)");
    }
    // A pidfd becomes readable when its process exits, so a manager that dies early ends the wait
    // at once. Where it cannot be opened the value is negative, and the poll below watches the X
    // connection alone.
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
        // What the events say does not matter: they only wake the loop, whose condition reads the
        // property again.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
    if (exited >= 0) ::close(exited);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    // A destructor does not run for an object whose constructor throws, so the process and folder
    // are removed here.
    if (!ready) {
        endProcess(m_pid);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        throw std::runtime_error(name + " did not take the screen within the time");
    }
}

WindowManager::~WindowManager() {
    // The process goes first, as it may still be using files in the folder.
    endProcess(m_pid);
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::string nameOf(WindowManagement windowManagement) {
    switch (windowManagement) {
    case WindowManagement::none:
        return "noWindowManager";
    case WindowManagement::openbox:
        return "openbox";
    case WindowManagement::xfwm4:
        return "xfwm4";
    case WindowManagement::metacity:
        return "metacity";
    case WindowManagement::i3:
        return "i3";
    }
    return "unknown";
}

void PrintTo(WindowManagement windowManagement, std::ostream* out) {
    *out << nameOf(windowManagement);
}

} // namespace screentest
