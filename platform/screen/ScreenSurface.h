#pragma once

#include "Forward.h"

#include <appkit/Forward.h>

#include <graphics/CairoContext.h>
#include <graphics/Geometry.h>

#include <gtk/gtk.h>

#include <memory>

namespace screen {

// A window's pixels and what of them must be drawn again. The pixels live in an image surface drawn by
// the same Cairo code that writes --snapshot PNGs, at the drawing area's scale factor, so that the
// screen and a snapshot show the same pixels. Only what the model reported is drawn again, each damaged
// rectangle with only the views that meet it, and a frame copies the pixels to the screen. That image
// is the window's double buffer: a toplevel paints straight into its X window, clipped to what GTK was
// asked to paint, instead of through GTK's own buffer, which costs the X server a new pixmap, a fill and
// a copy of it every frame. With VL_SCREEN_CHECK_DAMAGE=1 every frame is also drawn whole and compared:
// a change the model did not report is logged with the views there. Damage is kept in the model's base
// coordinates, in whole points.
class ScreenSurface {
public:
    ScreenSurface(GtkWindowServer& server, const Weak<appkit::Window>& window, GtkWidget* area);
    ~ScreenSurface();
    ScreenSurface(const ScreenSurface&) = delete;
    ScreenSurface& operator=(const ScreenSurface&) = delete;

    // Follows what GTK is asked to paint of the unbuffered toplevel, so that a frame paints only that.
    void attachToplevel(GtkWidget* toplevel);

    // A rectangle of the base coordinates, or everything, to be drawn again at the next frame.
    void invalidate(const graphics::Rect& rect);
    void invalidateAll();
    // What a rectangle of the base coordinates shows moved by the offset within it: the pixels move,
    // and only what they uncover is drawn at the next frame.
    void scroll(const graphics::Rect& rect, graphics::Size offset);
    bool hasPendingDamage() const;

    // Draws the damage into the pixels; false when there was none. Damage outside the clip of the frame
    // it shows through, if any, is asked for again.
    bool render(appkit::Window& window, cairo_t* shownThrough);
    // Copies the pixels to the window, within the context's clip.
    void present(cairo_t* cr);

private:
    static void onToplevelRealize(GtkWidget*, gpointer self);
    static void onInvalidate(GdkWindow* window, cairo_region_t* region);
    static gboolean onToplevelDraw(GtkWidget*, cairo_t* cr, gpointer self);

    double displayHeight() const;
    std::unique_ptr<graphics::CairoContext> makeBacking(graphics::Size size, int scale) const;
    void checkDamage(appkit::Window& window, int scale);
    // Asks GTK for another frame for the damage that the clip of this one leaves out.
    void queueBeyond(cairo_t* cr, const cairo_region_t* damage);
    // Moves the pixels of a rectangle of the base coordinates, in whole points.
    void movePixels(const cairo_rectangle_int_t& to, int dx, int dy);

    GtkWindowServer& m_server;
    Weak<appkit::Window> m_window;
    GtkWidget* m_area{nullptr};
    GtkWidget* m_toplevel{nullptr};
    std::unique_ptr<graphics::CairoContext> m_backing;
    cairo_region_t* m_damage{nullptr};
    // What GTK was asked to paint of the toplevel since its last frame, in its coordinates: the X server's
    // exposures and GTK's own invalidations as well as the model's damage.
    cairo_region_t* m_invalid{nullptr};
    bool m_drawing{false};
    bool m_preparing{false};
    bool m_checkDamage{false};
};

} // namespace screen
