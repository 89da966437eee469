// Named with an X as the harness's other X11 files are: in a unity unit the macros of Xlib (None, Bool,
// Status) reach the files after this one, which use X11 as well, and none that uses GoogleTest.
#include "XClipboardManager.h"

#include "XServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace screentest {

namespace {

// Looked up once when the thread starts, as each lookup can cost a round trip to the server.
struct ManagerAtoms {
    Atom manager, saveTargets, clipboard, targets, utf8, kept;
};

// The property's whole value, deleted once read.
std::string takeWholeProperty(Display* display, ::Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string bytes;
    // The length counts units of four bytes, so LONG_MAX / 4 asks for everything without
    // overflowing the byte count. True deletes the property after it is read, which leaves the
    // name free for the next save.
    if (XGetWindowProperty(display, window, property, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        // The count is in items, not bytes: 5 items of format 8 make 5 bytes.
        bytes.assign(reinterpret_cast<const char*>(data), count * static_cast<unsigned long>(format / 8));
        XFree(data);
    }
    return bytes;
}

// Ends a selection request in the way the ICCCM lays down: a SelectionNotify repeating the
// request's fields. The property names where the data was put, and None refuses the request. Data
// must be written before this is called, as the requestor reads it on the event.
void answerRequest(Display* display, const XSelectionRequestEvent& request, Atom property) {
    XEvent notify{};
    notify.xselection.type = SelectionNotify;
    notify.xselection.display = display;
    notify.xselection.requestor = request.requestor;
    notify.xselection.selection = request.selection;
    notify.xselection.target = request.target;
    notify.xselection.property = property;
    notify.xselection.time = request.time;
    // With an empty event mask the server delivers the event to the client that created the
    // requestor window.
    XSendEvent(display, request.requestor, False, NoEventMask, &notify);
}

} // namespace

XClipboardManager::XClipboardManager(const XServer& server) : m_display(server.display()) {
    // The thread sleeps in poll without a time limit, and a byte in this pipe is what wakes it to
    // stop.
    if (::pipe2(m_stop, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    Display* display = XOpenDisplay(m_display.c_str());
    if (!display) throw std::runtime_error("cannot open the X display " + m_display);
    // Never mapped, so it is not seen: it owns the selections and receives the fetched text as a
    // property.
    const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    const Atom manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
    XSetSelectionOwner(display, manager, window, CurrentTime);
    XSync(display, False);
    // Taking a selection reports no result, so the owner is asked for afterwards.
    if (XGetSelectionOwner(display, manager) != window) {
        XCloseDisplay(display);
        throw std::runtime_error("another program owns CLIPBOARD_MANAGER");
    }
    // The thread alone uses the connection from here on.
    m_thread = std::thread([this, display, window] { run(display, window); });
}

// The thread's event loop. A save takes two turns: SAVE_TARGETS starts a fetch of the clipboard's
// text, and the SelectionNotify that follows stores it, answers the program and takes over the
// clipboard. After that, pastes are served from the stored text until another program copies
// something.
void XClipboardManager::run(Display* display, unsigned long window) {
    const ManagerAtoms atoms{
        XInternAtom(display, "CLIPBOARD_MANAGER", False), XInternAtom(display, "SAVE_TARGETS", False),
        XInternAtom(display, "CLIPBOARD", False),         XInternAtom(display, "TARGETS", False),
        XInternAtom(display, "UTF8_STRING", False),       XInternAtom(display, "VL_KEPT", False)};
    // The request waiting for its text. While it is set, a second SAVE_TARGETS is refused.
    std::optional<XSelectionRequestEvent> saving;
    bool ownsClipboard = false;
    pollfd entries[2] = {{ConnectionNumber(display), POLLIN, 0}, {m_stop[0], POLLIN, 0}};
    for (;;) {
        // Events that Xlib has already read into its queue do not make the socket readable, so the
        // queue is emptied before poll.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionRequest) {
                const auto& request = event.xselectionrequest;
                if (request.selection == atoms.manager && request.target == atoms.saveTargets && !saving) {
                    saving = request;
                    // Only asks: the owner writes the text to VL_KEPT on this window and a
                    // SelectionNotify tells when it is there.
                    XConvertSelection(display, atoms.clipboard, atoms.utf8, atoms.kept, window, CurrentTime);
                } else if (request.selection == atoms.clipboard && ownsClipboard &&
                           (request.target == atoms.targets || request.target == atoms.utf8)) {
                    // Older clients may send no property; the ICCCM then has the target's name
                    // used as one.
                    const Atom property = request.property != None ? request.property : request.target;
                    if (request.target == atoms.targets) {
                        // TARGETS is answered with the list of what can be asked for. Format 32
                        // data is passed to Xlib as longs, which is what atoms are.
                        const Atom offered[] = {atoms.targets, atoms.utf8};
                        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(offered), 2);
                    } else {
                        const std::string text = savedText().value_or("");
                        XChangeProperty(display, request.requestor, property, atoms.utf8, 8, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
                    }
                    answerRequest(display, request, property);
                } else {
                    // A refusal is sent too, so that the requestor is not left waiting.
                    answerRequest(display, request, None);
                }
            } else if (event.type == SelectionNotify && saving &&
                       event.xselection.selection == atoms.clipboard) {
                // None means that the clipboard's owner gave no text; what was kept before then
                // stays.
                if (event.xselection.property != None) {
                    std::lock_guard lock(m_mutex);
                    m_text = takeWholeProperty(display, window, atoms.kept);
                }
                // The program waits for this answer before it ends; the clipboard is kept from now on.
                answerRequest(display, *saving, saving->property);
                saving.reset();
                XSetSelectionOwner(display, atoms.clipboard, window, CurrentTime);
                ownsClipboard = XGetSelectionOwner(display, atoms.clipboard) == window;
                // Counted last, so a test that sees the number rise can already read the text
                // fetched by that save.
                ++m_saves;
            } else if (event.type == SelectionClear && event.xselectionclear.selection == atoms.clipboard) {
                // Another program has copied something: the text stays readable through
                // savedText() but is no longer served.
                ownsClipboard = false;
            }
            XFlush(display);
        }
        if (::poll(entries, 2, -1) < 0 || (entries[1].revents & POLLIN)) break;
    }
    // Closing the connection also destroys the window, and with it go the selections it owns.
    XCloseDisplay(display);
}

XClipboardManager::~XClipboardManager() {
    [[maybe_unused]] auto written = ::write(m_stop[1], "x", 1);
    // The join comes before the pipe is closed, as the thread polls its reading end until it
    // leaves the loop.
    if (m_thread.joinable()) m_thread.join();
    ::close(m_stop[0]);
    ::close(m_stop[1]);
}

std::optional<std::string> XClipboardManager::savedText() const {
    // The thread may be replacing the text at this moment, so a copy is made under the lock.
    std::lock_guard lock(m_mutex);
    return m_text;
}

} // namespace screentest
