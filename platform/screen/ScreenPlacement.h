#pragma once

#include <appkit/WindowServer.h>

#include <graphics/Geometry.h>

#include <gtk/gtk.h>

namespace screen {

// Where the desktop lets a toplevel go, in points (GDK's logical pixels: a screen at twice the scale has
// half as many), root coordinates with y down: the work area of a monitor (the monitor without its
// panels and docks, as _NET_WORKAREA says; its whole geometry where no window manager says so) and the
// frame the window manager puts round a window (_NET_FRAME_EXTENTS).
class ScreenPlacement {
public:
    // The monitor that holds the toplevel once it shows; before, its parent's (when given), else the one
    // under the pointer: where GTK and the window managers open a window.
    static appkit::ScreenArea monitorFor(GtkWidget* toplevel, GtkWidget* parent);
    // The window manager's frame round the toplevel, as it states it once it has framed the window;
    // before, the frame it gave another of this program's windows; none until one was framed.
    static graphics::EdgeInsets frameExtents(GtkWidget* toplevel);
    // The largest size of a window's own pixels that fits the area with the frame round it.
    static graphics::Size room(const graphics::Rect& area, const graphics::EdgeInsets& frame);
    // Where the frame's top-left corner goes so that the framed window lies inside the area, as far as
    // its size allows: the given corner when it does already.
    static graphics::Point inside(const graphics::Rect& framed, const graphics::Rect& area);
    // Where the frame's top-left corner goes for a framed window of the size centred on what it opens
    // over, inside the area.
    static graphics::Point centred(graphics::Size framed, const graphics::Rect& over,
                                   const graphics::Rect& area);

    // A window manager runs, which frames and places the windows.
    static bool windowManagerRuns();
    // The window manager places and sizes every window itself, side by side (a tiling one): it states no
    // work area, and gives a window the size of its tile whatever the window asks.
    static bool windowManagerTiles();
};

} // namespace screen
