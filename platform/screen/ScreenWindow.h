#pragma once

#include "Forward.h"

#include <appkit/Cursor.h>
#include <appkit/Forward.h>
#include <appkit/Popover.h>
#include <appkit/WindowServer.h>

#include <graphics/CairoContext.h>
#include <graphics/Geometry.h>

#include <gtk/gtk.h>

#include <memory>
#include <optional>

namespace screen {

// One model window on the desktop: a GtkWindow (or, for a popover's content, a GtkPopover over its
// parent) holding one drawing area.
//
// The window's pixels live in an image surface drawn by the same Cairo code that writes --snapshot
// PNGs, at the widget's scale factor, so that the screen and a snapshot show the same pixels. Only what
// the model reported (windowNeedsDisplay) is drawn again, each damaged rectangle with only the views
// that meet it, and a draw copies the damage to the screen. That image is the window's double buffer:
// a toplevel paints straight into its X window, clipped to what GTK was asked to paint, instead of
// through GTK's own buffer, which costs the X server a new pixmap, a fill and a copy of it every frame. With
// VL_SCREEN_CHECK_DAMAGE=1 every frame is also drawn whole and compared: a change the model did not report is
// logged with the views there. The drawing area's coordinates run down from its top-left corner in points;
// the model's base coordinates run up from the bottom-left, so y is turned at every crossing.
//
// GTK's input becomes the model's events, sent through Application::sendEvent: buttons with click
// counts counted here (GTK's own double-click events are ignored), motion, crossing, wheels with their
// deltas, keys with their modifiers. Typing goes through an input method context when the first
// responder edits text: its commits become Window::inputText and its preedit inputMarkedText. Files
// dropped from other programs go through a ScreenDropTarget.
class ScreenWindow {
public:
    // A toplevel for an ordinary window, sheet or alert.
    ScreenWindow(GtkWindowServer& server, const Ref<appkit::Window>& window);
    // A popover's content, pointing at a rectangle of the parent's base coordinates.
    ScreenWindow(GtkWindowServer& server, const Ref<appkit::Popover>& popover, ScreenWindow& parent,
                 const graphics::Rect& pointingAt);
    ~ScreenWindow();
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;

    Ref<appkit::Window> window() const { return m_window.lock(); }
    Ref<appkit::Popover> popover() const { return m_popover.lock(); }
    GtkWidget* drawingArea() const { return m_area; }
    GtkWindow* gtkWindow() const { return m_toplevel ? GTK_WINDOW(m_toplevel) : nullptr; }

    void show();
    void hide();
    void update(appkit::WindowChange change);
    // A rectangle of the base coordinates, or everything, to be drawn again at the next frame.
    void invalidate(const graphics::Rect& rect);
    void invalidateAll();
    // What a rectangle of the base coordinates shows moved by the offset within it: the pixels move,
    // and only what they uncover is drawn at the next frame.
    void scroll(const graphics::Rect& rect, graphics::Size offset);
    void setModal(bool modal);
    // Paints what GTK was asked to paint of the toplevel now, outside GTK's frame.
    void displayNow();

    // The drawing area's top-left corner on the screen (root coordinates, y down); none before it maps.
    std::optional<graphics::Point> screenOrigin() const;
    // A rectangle of the base coordinates in the drawing area's coordinates.
    graphics::Rect toWidget(const graphics::Rect& baseRect) const;
    bool isMapped() const;
    bool hasPendingDamage() const;

private:
    void build(GtkWidget* container);
    void applyGeometry();
    double displayHeight() const;
    graphics::Point toBase(double x, double y) const;

    static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean onButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean onButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean onMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
    static gboolean onCrossing(GtkWidget*, GdkEventCrossing* event, gpointer self);
    static gboolean onScroll(GtkWidget*, GdkEventScroll* event, gpointer self);
    static gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean onFocusIn(GtkWidget*, GdkEventFocus*, gpointer self);
    static gboolean onFocusOut(GtkWidget*, GdkEventFocus*, gpointer self);
    static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean onConfigure(GtkWidget*, GdkEvent*, gpointer self);
    static void onSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer self);
    static void onRealize(GtkWidget*, gpointer self);
    static void onToplevelRealize(GtkWidget*, gpointer self);
    static void onInvalidate(GdkWindow* window, cairo_region_t* region);
    static gboolean onToplevelDraw(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean onQueryTooltip(GtkWidget*, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip,
                                   gpointer self);
    static void onCommit(GtkIMContext*, const gchar* text, gpointer self);
    static void onPreeditChanged(GtkIMContext*, gpointer self);
    static void onPopoverClosed(GtkPopover*, gpointer self);

    void draw(cairo_t* cr);
    // Draws the damage into the backing; false when there was none. Damage outside the clip of the frame
    // it shows through, if any, is asked for again.
    bool render(appkit::Window& window, cairo_t* shownThrough);
    // Copies the backing to the window, within the context's clip.
    void present(cairo_t* cr);
    std::unique_ptr<graphics::CairoContext> makeBacking(graphics::Size size, int scale) const;
    void checkDamage(appkit::Window& window, int scale);
    // Asks GTK for another frame for the damage that the clip of this one leaves out.
    void queueBeyond(cairo_t* cr, const cairo_region_t* damage);
    // Moves the backing's pixels of a rectangle of the base coordinates, in whole points.
    void movePixels(const cairo_rectangle_int_t& to, int dx, int dy);
    void send(const appkit::Event& event);
    void updateCursor(graphics::Point base);
    bool firstResponderEditsText() const;
    void placeInputMethod();

    GtkWindowServer& m_server;
    Weak<appkit::Window> m_window;
    Weak<appkit::Popover> m_popover;
    GtkWidget* m_toplevel{nullptr};
    GtkWidget* m_popoverWidget{nullptr};
    GtkWidget* m_area{nullptr};
    GtkIMContext* m_inputMethod{nullptr};
    std::unique_ptr<graphics::CairoContext> m_backing;
    // In the base coordinates, in whole points.
    cairo_region_t* m_damage{nullptr};
    std::unique_ptr<ScreenDropTarget> m_dropTarget;
    // What GTK was asked to paint of the toplevel since its last frame, in its coordinates: the X server's
    // exposures and GTK's own invalidations as well as the model's damage.
    cairo_region_t* m_invalid{nullptr};
    std::optional<appkit::Cursor> m_cursor;
    // The last press, to count clicks as the desktop's settings say.
    guint32 m_lastPressTime{0};
    guint m_lastPressButton{0};
    graphics::Point m_lastPressPoint;
    int m_clickCount{0};
    guint m_buttonsDown{0};
    bool m_applyingAllocation{false};
    bool m_drawing{false};
    bool m_preparing{false};
    bool m_checkDamage{false};
};

} // namespace screen
