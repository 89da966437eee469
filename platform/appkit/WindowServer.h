#pragma once

#include <appkit/Forward.h>

#include <graphics/Geometry.h>

#include <optional>
#include <string>

namespace appkit {

// What of a window changed that the desktop shows.
enum class WindowChange {
    title,
    // The frame or the size drawn (a toolbar shown or hidden changes the title area).
    frame,
    minSize,
    style,
};

// A monitor as the desktop gives it, in points with y down: its whole frame, the part windows may use
// (without panels and docks) and its pixels a point.
struct ScreenArea {
    graphics::Rect frame;
    graphics::Rect visibleFrame;
    double scale{1};
};

// The desktop, as the model sees it. The model stays the whole truth: it calls the installed server at
// the points where a desktop must act, after its own state has changed, and the server reads what it
// needs from the object it is given. With none installed (every test, --snapshot, printing) nothing
// changes.
//
// The server feeds the model back only through the model's own paths: Application::sendEvent for input,
// Window::performClose for the close button, Window::setFrame for a resize, Window::inputText and
// inputMarkedText for an input method, Menu's choice (MenuAnchor::choose) for a menu item,
// SavePanel::answer for a file chooser, a DraggingSession with no source on the drag pasteboard for
// files dropped from another program, and the general Pasteboard's own writing calls for what another
// program put on the desktop's clipboard. It never calls back into the model from inside one of these
// calls.
//
// Every call is on the main thread.
class WindowServer {
public:
    virtual ~WindowServer() = default;

    // The installed server; none when windows are not on a screen.
    static WindowServer* current();
    // The caller keeps the server alive while it is installed; none uninstalls.
    static void install(WindowServer* server);

    // Windows. A sheet is ordered front with its sheetParent() already set; an alert's window is
    // ordered front as a sheet of its parent or, run application-modally, between the two modal calls.
    // A SavePanel (or OpenPanel) is ordered front only while it runs, and the desktop shows its own file
    // chooser for it, set up from the panel, instead of the panel's window.
    virtual void windowDidOrderFront(Window& window) = 0;
    virtual void windowDidOrderOut(Window& window) = 0;
    virtual void windowDidChange(Window& window, WindowChange change) = 0;
    // A rectangle of the window's base coordinates (y upward, as large as displaySize()) must be drawn
    // again. Called often, while views change; the server coalesces.
    virtual void windowNeedsDisplay(Window& window, const graphics::Rect& rect) = 0;
    // What the rectangle showed moved by the offset (base coordinates) within it, as a scroll moves
    // it; what it uncovers must be drawn. A server that cannot move pixels draws it all again.
    virtual void windowDidScrollRect(Window& window, const graphics::Rect& rect, graphics::Size offset) {
        windowNeedsDisplay(window, rect);
    }
    // What of the window must be drawn is drawn now and handed to the desktop, not at the next turn of
    // the loop (Window::displayIfNeeded).
    virtual void windowDisplayIfNeeded(Window&) {}
    // The monitor the window is on, or would open on: its parent's, else the one under the pointer (no
    // window: where a new one opens). None without monitors.
    virtual std::optional<ScreenArea> screenArea(const Window*) const { return std::nullopt; }

    // A menu opened (Menu::anchor() says where and how a choice is made) or closed by the model.
    virtual void menuDidOpen(Menu& menu) = 0;
    virtual void menuDidClose(Menu& menu) = 0;
    // A popover shows its content (in Popover::window()) pointing at its positioning rectangle, or hid.
    virtual void popoverDidShow(Popover& popover) = 0;
    virtual void popoverDidClose(Popover& popover) = 0;

    // Application::runModal began a nested loop for the window, or ended it.
    virtual void modalSessionDidBegin(Window& window) = 0;
    virtual void modalSessionDidEnd(Window& window) = 0;

    // The general pasteboard's contents changed, once for each clear and each write (a copy is two):
    // the desktop's clipboard is to offer what it holds once the writes are done. Also called for the
    // server's own writes of the desktop's clipboard into it.
    virtual void generalPasteboardDidChange(Pasteboard& pasteboard) = 0;

    // The program is about to end: what it put on the desktop's clipboard is handed to the desktop's
    // clipboard manager, where one runs, so that other programs can still paste it. Returns once the
    // manager has it (or gave up), at once where none runs.
    virtual void processWillEnd() {}

    // A word for the person, shown by the desktop's notification service where one runs: a title and a
    // line or two. Nothing happens, and nothing fails, without one.
    virtual void deliverNotification(const std::string& title, const std::string& informativeText) {}
};

} // namespace appkit
