#pragma once

#include "AccessibleHost.h"
#include "Forward.h"

#include <appkit/Forward.h>
#include <appkit/Popover.h>
#include <appkit/WindowServer.h>

#include <graphics/Geometry.h>

#include <gtk/gtk.h>

#include <memory>
#include <optional>

namespace screen {

// One model window on the desktop: a GtkWindow (or, for a popover's content, a GtkPopover over its
// parent) holding one drawing area. The window places and sizes it as the model says and hands the
// model's close requests and size changes back; its pixels and damage are a ScreenSurface, its input a
// ScreenInput, and files dropped from other programs go through a ScreenDropTarget. The drawing area's
// coordinates run down from its top-left corner in points; the model's base coordinates run up from the
// bottom-left, so y is turned at every crossing.
class ScreenWindow final : public AccessibleHost {
public:
    // A toplevel for an ordinary window, sheet or alert.
    ScreenWindow(ScreenServices& server, const Ref<appkit::Window>& window);
    // A popover's content, pointing at a rectangle of the parent's base coordinates.
    ScreenWindow(ScreenServices& server, const Ref<appkit::Popover>& popover, ScreenWindow& parent,
                 const graphics::Rect& pointingAt);
    ~ScreenWindow();
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;

    Ref<appkit::Window> window() const override { return m_window.lock(); }
    Ref<appkit::Popover> popover() const { return m_popover.lock(); }
    GtkWidget* drawingArea() const override { return m_area; }
    GtkWindow* gtkWindow() const override { return m_toplevel ? GTK_WINDOW(m_toplevel) : nullptr; }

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

    std::optional<graphics::Point> screenOrigin() const override;
    // The monitor the window is on, or opens on.
    appkit::ScreenArea screenArea() const;
    // A rectangle of the base coordinates in the drawing area's coordinates.
    graphics::Rect toWidget(const graphics::Rect& baseRect) const;
    bool isMapped() const override;
    bool hasPendingDamage() const;

private:
    void build(GtkWidget* container);
    void applyGeometry();
    // The window's size and least size fit the work area of its monitor with the window manager's frame;
    // once shown, a window the window manager placed partly outside its work area moves in.
    enum class Fitting { beforeShowing, shown };
    void fitWorkArea(Fitting fitting);
    GtkWidget* parentToplevel() const;
    // A panel opens centred on the window it serves, or without one on the pointer's monitor, inside the
    // work area; the first time it shows, later where it was left.
    void placeCentred();
    double displayHeight() const;

    static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean onConfigure(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean onMapped(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static void onSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer self);
    static void onPopoverClosed(GtkPopover*, gpointer self);

    void draw(cairo_t* cr);
    // Sheets: the parent's screen window; the sheet moved to hang from it, false while the parent is not
    // placed yet; and what a sheet does when its parent is placed or moves.
    ScreenWindow* sheetParent() const;
    bool placeAsSheet();
    void parentWasPlaced();
    void sheetsFollow();

    ScreenServices& m_server;
    Weak<appkit::Window> m_window;
    Weak<appkit::Popover> m_popover;
    GtkWidget* m_toplevel{nullptr};
    GtkWidget* m_popoverWidget{nullptr};
    GtkWidget* m_area{nullptr};
    std::unique_ptr<ScreenSurface> m_surface;
    std::unique_ptr<ScreenInput> m_input;
    std::unique_ptr<ScreenDropTarget> m_dropTarget;
    bool m_applyingAllocation{false};
    // The desktop has mapped the toplevel, where it placed it.
    bool m_placed{false};
    // A sheet waiting for its parent to be placed before it shows.
    bool m_showsOncePlaced{false};
    // The most the window's own pixels may take on its monitor: its work area without the frame.
    std::optional<graphics::Size> m_room;
    bool m_fittedShown{false};
    bool m_centred{false};
    unsigned m_settleChecks{0};
};

} // namespace screen
