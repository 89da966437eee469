#pragma once

#include "Forward.h"

#include <appkit/Forward.h>

#include <graphics/CairoContext.h>
#include <graphics/Geometry.h>

#include <gtk/gtk.h>

#include <memory>

struct _XGC;

namespace screen {

// The image every window of the program draws its frames in, one after another on the main thread: a
// frame's pixels go to its window before the next frame is drawn, so one image the size of the largest
// piece drawn serves them all, instead of an image of each window's size that each new window would fault
// in and the X server take again. It is the display's own kind of image where it has one (shared memory
// with the X server), which reaches the screen without a copy.
class ScreenScratch {
public:
    ScreenScratch() = default;
    ScreenScratch(const ScreenScratch&) = delete;
    ScreenScratch& operator=(const ScreenScratch&) = delete;

    // A context on at least this many pixels at the scale, like the window's images; its base space is
    // the image's, y up, in points.
    graphics::CairoContext& context(GdkWindow* like, int pixelWidth, int pixelHeight, int scale);
    // How many rows of pixels this wide a piece is drawn in at a time.
    int rowsFor(int pixelWidth, int scale) const;

private:
    std::unique_ptr<graphics::CairoContext> m_context;
};

// What of a window must be drawn again, and the drawing of it. The pixels are drawn by the same Cairo
// code that writes --snapshot PNGs, at the drawing area's scale factor, so that the screen and a snapshot
// show the same pixels. Only what the model reported, and what the X server or GTK asked to paint again,
// is drawn, each piece with only the views that meet it, in the program's one scratch image and from
// there onto the window. A toplevel paints straight into its X window what GTK was asked to paint and
// nothing has painted since, instead of through GTK's own buffer, which costs the X server a new pixmap, a
// fill and a copy of it every frame; the window's own pixels are its only copy, and a scroll moves them
// there. Pixels painted at once, outside GTK's frames, are not painted again for an exposure the X server
// sent before it had them. With VL_SCREEN_CHECK_DAMAGE=1 a copy of what each window shows is kept beside
// it, and every frame is also drawn whole and compared: a change the model did not report is logged with
// the views there. Damage is kept in the model's base coordinates, in whole points.
class ScreenSurface {
public:
    ScreenSurface(ScreenServices& server, const Weak<appkit::Window>& window, GtkWidget* area);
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

    // Draws the damage, and within GTK's frame what its clip asks again, and paints it onto the window
    // through the context (in the drawing area's coordinates); false when the model had no damage.
    // Damage outside the clip of GTK's frame is left for another frame, which it asks for.
    bool draw(appkit::Window& window, cairo_t* cr, bool withinFrame);

private:
    static void onToplevelRealize(GtkWidget*, gpointer self);
    static void onInvalidate(GdkWindow* window, cairo_region_t* region);
    // What a move on the X server could not copy, covered there, is drawn again; an exposure that pixels
    // painted since have covered is not.
    static GdkFilterReturn onServerEvent(GdkXEvent* event, GdkEvent*, gpointer self);
    void copyExposed(const cairo_rectangle_int_t& windowPixels);
    // Whether an exposure of the X window, sent when the request numbered here was the last one handled,
    // lies within pixels painted after it.
    bool paintedSince(unsigned long serial, const cairo_rectangle_int_t& windowPixels);
    // Notes pixels of the drawing area about to be painted outside GTK's frames, which the X server shows
    // at once.
    void paintingAtOnce(const GtkAllocation& allocation, const cairo_rectangle_int_t& pixels, int scale);

    double displayHeight() const;
    // What GTK has yet to paint, in whole points of the base coordinates for a window this high; the caller
    // destroys it.
    cairo_region_t* unpaintedInBase(double height) const;
    // Draws a rectangle of the base coordinates, whole in pixels, in the scratch image and paints it.
    void drawPiece(appkit::Window& window, cairo_t* cr, const cairo_rectangle_int_t& pixels, int scale);
    void checkDamage(appkit::Window& window, int scale);
    // Keeps for another frame the damage that the clip of this one leaves out, and asks GTK for it.
    void keepBeyond(cairo_t* cr, cairo_region_t* damage);
    // Moves the pixels of a rectangle of the base coordinates, in whole points, on the window (and in
    // the checked copy); false when the window's pixels cannot be moved there.
    bool movePixels(const cairo_rectangle_int_t& to, int dx, int dy);
    static void moveImagePixels(cairo_surface_t* surface, double pointsHigh, int scale,
                                const cairo_rectangle_int_t& to, int dx, int dy);

    ScreenServices& m_server;
    Weak<appkit::Window> m_window;
    GtkWidget* m_area{nullptr};
    GtkWidget* m_toplevel{nullptr};
    // The size and scale of the last frame: a new one is drawn whole.
    graphics::Size m_drawnSize;
    int m_drawnScale{0};
    // What the window shows, kept only to check the damage.
    std::unique_ptr<graphics::CairoContext> m_shown;
    cairo_region_t* m_damage{nullptr};
    // What GTK was asked to paint of the toplevel since its last frame, in its coordinates: the X server's
    // exposures and GTK's own invalidations as well as the model's damage.
    cairo_region_t* m_invalid{nullptr};
    _XGC* m_copyGC{nullptr};
    bool m_filtering{false};
    // The X window's pixels painted outside GTK's frames since the request numbered here: an exposure the
    // X server sent before that request was handled is already painted over where it lies within them.
    cairo_region_t* m_paintedAtOnce{nullptr};
    unsigned long m_paintedAtOnceSince{0};
    bool m_drawing{false};
    bool m_preparing{false};
    bool m_checkDamage{false};
};

} // namespace screen
