/*
 * Answers placement questions from GDK's monitors and from properties the window manager sets on
 * the X server, then does plain arithmetic on the results. A caller takes the area from monitorFor
 * and the insets from frameExtents, and feeds them to room for a size and to inside or centred for
 * a corner. The one state kept between calls is the remembered frame in lastFrame, which
 * frameExtents both writes and reads without a lock, so calls belong on GTK's thread. On a display
 * that is not X11 the frame comes out as zero and no window manager is reported.
 */
#include "ScreenPlacement.h"

#include <gdk/gdkx.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace screen {

namespace {

graphics::Rect rectOf(const GdkRectangle& rect) {
    return {static_cast<double>(rect.x), static_cast<double>(rect.y), static_cast<double>(rect.width),
            static_cast<double>(rect.height)};
}

// What the window manager stated on the last window it framed, for windows it has not framed yet.
std::optional<graphics::EdgeInsets>& lastFrame() {
    static std::optional<graphics::EdgeInsets> frame;
    return frame;
}

// Empty unless the property holds exactly four 32-bit cardinals; a window the manager has not
// marked yet gives no such value, which differs from a stated frame of zeros.
std::optional<graphics::EdgeInsets> statedFrame(GdkWindow* window) {
    if (!window || !GDK_IS_X11_WINDOW(window)) return std::nullopt;
    GdkDisplay* display = gdk_window_get_display(window);
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    const Atom extents = gdk_x11_get_xatom_by_name_for_display(display, "_NET_FRAME_EXTENTS");
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The window may already be gone on the server; untrapped, the X error would end the program.
    gdk_x11_display_error_trap_push(display);
    const int status = XGetWindowProperty(x, GDK_WINDOW_XID(window), extents, 0, 4, False, XA_CARDINAL, &type,
                                          &format, &count, &after, &data);
    const bool failed = gdk_x11_display_error_trap_pop(display) != 0 || status != Success;
    std::optional<graphics::EdgeInsets> frame;
    if (!failed && data && type == XA_CARDINAL && format == 32 && count == 4) {
        // Pixels of the X server: left, right, top, bottom.
        const auto* sides = reinterpret_cast<const long*>(data);
        // Xlib returns 32-bit items as longs, even where a long has 64 bits. At scale 2, sides of
        // 0, 0, 74, 0 become a top inset of 37 points.
        const double scale = std::max(1, gdk_window_get_scale_factor(window));
        frame = graphics::EdgeInsets{sides[2] / scale, sides[0] / scale, sides[3] / scale, sides[1] / scale};
    }
    if (data) XFree(data);
    return frame;
}

GdkMonitor* pointerMonitor(GdkDisplay* display) {
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer) {
        int x = 0;
        int y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        if (GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y)) return monitor;
    }
    if (GdkMonitor* primary = gdk_display_get_primary_monitor(display)) return primary;
    return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

GdkMonitor* shownMonitor(GtkWidget* toplevel) {
    // Until it is mapped, a window's position says nothing about where it will show.
    if (!toplevel || !gtk_widget_get_mapped(toplevel)) return nullptr;
    GdkWindow* window = gtk_widget_get_window(toplevel);
    return window ? gdk_display_get_monitor_at_window(gdk_window_get_display(window), window) : nullptr;
}

} // namespace

appkit::ScreenArea ScreenPlacement::monitorFor(GtkWidget* toplevel, GtkWidget* parent) {
    GdkDisplay* display = toplevel ? gtk_widget_get_display(toplevel) : gdk_display_get_default();
    GdkMonitor* monitor = shownMonitor(toplevel);
    if (!monitor) monitor = shownMonitor(parent);
    if (!monitor && display) monitor = pointerMonitor(display);
    if (!monitor) return {};
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    GdkRectangle workArea;
    gdk_monitor_get_workarea(monitor, &workArea);
    return {rectOf(geometry), rectOf(workArea), static_cast<double>(gdk_monitor_get_scale_factor(monitor))};
}

graphics::EdgeInsets ScreenPlacement::frameExtents(GtkWidget* toplevel) {
    if (!windowManagerRuns()) return {};
    if (toplevel && gtk_widget_get_realized(toplevel))
        if (auto stated = statedFrame(gtk_widget_get_window(toplevel))) {
            // Only a mapped window's frame is remembered for others; one merely realized still
            // gets its own stated value back.
            if (gtk_widget_get_mapped(toplevel)) lastFrame() = stated;
            return *stated;
        }
    return lastFrame().value_or(graphics::EdgeInsets{});
}

// An area of 1920 by 1040 with a top inset of 37 leaves 1920 by 1003. The floor of 1 keeps the
// size positive when the frame outgrows the area.
graphics::Size ScreenPlacement::room(const graphics::Rect& area, const graphics::EdgeInsets& frame) {
    // In whole points, as GTK sizes a window.
    return {std::max(1.0, std::floor(area.width() - frame.left - frame.right)),
            std::max(1.0, std::floor(area.height() - frame.top - frame.bottom))};
}

graphics::Point ScreenPlacement::inside(const graphics::Rect& framed, const graphics::Rect& area) {
    // Too large for the area: its top-left corner in it, where the title bar and the first controls are.
    const double x = std::max(area.minX(), std::min(framed.minX(), area.maxX() - framed.width()));
    // The outer max wins: in an area from 27 to 1080, a height of 600 at 700 moves up to 480,
    // while a height of 1200 gives -120 and so lands on 27.
    const double y = std::max(area.minY(), std::min(framed.minY(), area.maxY() - framed.height()));
    return {x, y};
}

graphics::Point ScreenPlacement::centred(graphics::Size framed, const graphics::Rect& over,
                                         const graphics::Rect& area) {
    const graphics::Rect centre{std::round(over.midX() - framed.width / 2),
                                std::round(over.midY() - framed.height / 2), framed.width, framed.height};
    return inside(centre, area);
}

bool ScreenPlacement::windowManagerRuns() {
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen || !GDK_IS_X11_SCREEN(screen)) return false;
    // GDK gives the name "unknown" when no window manager announces itself by the EWMH convention.
    return std::string_view(gdk_x11_screen_get_window_manager_name(screen)) != "unknown";
}

bool ScreenPlacement::windowManagerTiles() {
    if (!windowManagerRuns()) return false;
    GdkScreen* screen = gdk_screen_get_default();
    return !gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WORKAREA"));
}

} // namespace screen
