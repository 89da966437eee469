#include "ScreenWindow.h"

#include "AccessibleWidgets.h"
#include "ScreenCoordinates.h"
#include "ScreenDropTarget.h"
#include "ScreenInput.h"
#include "ScreenPlacement.h"
#include "ScreenServices.h"
#include "ScreenSurface.h"

#include <appkit/Application.h>
#include <appkit/Panel.h>
#include <appkit/Window.h>

#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>

namespace screen {

namespace {

// The configure events after the window maps in which the window manager settles its place and size.
constexpr unsigned settleChecks = 8;

GtkPositionType positionFor(appkit::RectEdge edge) {
    switch (edge) {
    case appkit::RectEdge::minX:
        return GTK_POS_LEFT;
    case appkit::RectEdge::maxX:
        return GTK_POS_RIGHT;
    // The base coordinates run up: the minimum y edge is the bottom one on the screen.
    case appkit::RectEdge::minY:
        return GTK_POS_BOTTOM;
    case appkit::RectEdge::maxY:
        return GTK_POS_TOP;
    }
    return GTK_POS_BOTTOM;
}

// The popover's own close path, on idle, once GTK is done with the click that closed it on the screen.
void closePopoverOnIdle(const Weak<appkit::Popover>& popover) {
    g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        [](gpointer data) -> gboolean {
            auto* held = static_cast<Weak<appkit::Popover>*>(data);
            if (auto popover = held->lock(); popover && popover->isShown()) popover->performClose();
            return G_SOURCE_REMOVE;
        },
        new Weak<appkit::Popover>(popover),
        [](gpointer data) { delete static_cast<Weak<appkit::Popover>*>(data); });
}

} // namespace

ScreenWindow::ScreenWindow(ScreenServices& server, const Ref<appkit::Window>& window)
    : m_server(server), m_window(window) {
    m_toplevel = makeAccessibleToplevel(*this);
    // The drawing area fills the window with the backing's pixels: nothing is painted beneath them,
    // and they reach the window without a second buffer.
    gtk_widget_set_app_paintable(m_toplevel, TRUE);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_widget_set_double_buffered(m_toplevel, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_signal_connect(m_toplevel, "delete-event", G_CALLBACK(onDelete), this);
    g_signal_connect(m_toplevel, "configure-event", G_CALLBACK(onConfigure), this);
    build(m_toplevel);
    m_surface->attachToplevel(m_toplevel);
    m_input->attachToplevel(m_toplevel);
    m_dropTarget = std::make_unique<ScreenDropTarget>(server, m_area, window);
    update(appkit::WindowChange::title);
    update(appkit::WindowChange::style);
    g_signal_connect(m_toplevel, "map-event", G_CALLBACK(onMapped), this);
    g_signal_connect(m_toplevel, "window-state-event", G_CALLBACK(onWindowState), this);
    // A tiling window manager gives each window its tile, whatever size it had.
    if (ScreenPlacement::windowManagerTiles()) window->setPlacement(appkit::WindowPlacement::tiled);
    if (auto* parent = sheetParent()) {
        gtk_window_set_transient_for(GTK_WINDOW(m_toplevel), parent->gtkWindow());
        // Modal to its parent alone, as a sheet is: the parent refuses input while the sheet is on it,
        // and the window manager hears the sheet is modal. GTK's modality would block every window of
        // the program, another photo's or the task monitor's.
        auto hintModal = +[](GtkWidget* widget, gpointer) {
            gdk_window_set_modal_hint(gtk_widget_get_window(widget), TRUE);
        };
        if (gtk_widget_get_realized(m_toplevel))
            hintModal(m_toplevel, nullptr);
        else
            g_signal_connect(m_toplevel, "realize", G_CALLBACK(hintModal), nullptr);
        gtk_window_set_type_hint(GTK_WINDOW(m_toplevel), GDK_WINDOW_TYPE_HINT_DIALOG);
        // On Wayland the compositor places it over the parent; on X11 it hangs from the parent's top, as
        // a sheet does, which only screen coordinates can say there (placeAsSheet).
        gtk_window_set_position(GTK_WINDOW(m_toplevel), GTK_WIN_POS_CENTER_ON_PARENT);
    }
    applyGeometry();
}

ScreenWindow* ScreenWindow::sheetParent() const {
    auto window = m_window.lock();
    auto parent = window && m_toplevel ? window->sheetParent() : nullptr;
    auto* shown = parent ? m_server.screenWindow(*parent) : nullptr;
    return shown && shown->gtkWindow() ? shown : nullptr;
}

bool ScreenWindow::placeAsSheet() {
    auto* parent = sheetParent();
    auto window = m_window.lock();
    auto parentWindow = parent ? parent->window() : nullptr;
    if (!parent || !window || !parentWindow || !GDK_IS_X11_DISPLAY(gtk_widget_get_display(m_toplevel)))
        return true;
    // Where the parent is is known once the desktop has placed it; until then the sheet waits.
    if (!parent->m_placed) return false;
    auto origin = parent->screenOrigin();
    if (!origin) return false;
    // Centred on the parent, its frame's top at the top of the parent's content, under the title area.
    const double top = parentWindow->displaySize().height - parentWindow->frame().height();
    const double offset = (parentWindow->displaySize().width - window->displaySize().width) / 2;
    // Inside the parent's work area, however near its edge the parent is.
    const auto frame = ScreenPlacement::frameExtents(m_toplevel);
    const auto size = window->displaySize();
    auto corner = graphics::Point{origin->x + offset, origin->y + top};
    if (const auto area = parent->screenArea().visibleFrame; !area.isEmpty())
        corner = ScreenPlacement::inside({corner.x, corner.y, size.width + frame.left + frame.right,
                                          size.height + frame.top + frame.bottom},
                                         area);
    gtk_window_set_position(GTK_WINDOW(m_toplevel), GTK_WIN_POS_NONE);
    gtk_window_move(GTK_WINDOW(m_toplevel), static_cast<int>(std::lround(corner.x)),
                    static_cast<int>(std::lround(corner.y)));
    return true;
}

void ScreenWindow::parentWasPlaced() {
    if (!placeAsSheet()) return;
    if (m_showsOncePlaced) {
        m_showsOncePlaced = false;
        show();
    }
}

void ScreenWindow::sheetsFollow() {
    auto window = m_window.lock();
    auto sheet = window ? window->attachedSheet() : nullptr;
    if (auto* shown = sheet ? m_server.screenWindow(*sheet) : nullptr; shown && shown != this)
        shown->parentWasPlaced();
}

ScreenWindow::ScreenWindow(ScreenServices& server, const Ref<appkit::Popover>& popover, ScreenWindow& parent,
                           const graphics::Rect& pointingAt)
    : m_server(server), m_window(popover->window()), m_popover(popover) {
    m_popoverWidget = gtk_popover_new(parent.drawingArea());
    auto rect = parent.toWidget(pointingAt);
    GdkRectangle target{static_cast<int>(std::floor(rect.minX())), static_cast<int>(std::floor(rect.minY())),
                        std::max(1, static_cast<int>(std::ceil(rect.width()))),
                        std::max(1, static_cast<int>(std::ceil(rect.height())))};
    gtk_popover_set_pointing_to(GTK_POPOVER(m_popoverWidget), &target);
    gtk_popover_set_position(GTK_POPOVER(m_popoverWidget), positionFor(popover->preferredEdge()));
    gtk_popover_set_modal(GTK_POPOVER(m_popoverWidget),
                          popover->behavior() != appkit::PopoverBehavior::applicationDefined);
    g_signal_connect(m_popoverWidget, "closed", G_CALLBACK(onPopoverClosed), this);
    build(m_popoverWidget);
    applyGeometry();
}

ScreenWindow::~ScreenWindow() {
    m_dropTarget.reset();
    m_input.reset();
    m_surface.reset();
    GtkWidget* outer = m_toplevel ? m_toplevel : m_popoverWidget;
    if (outer) {
        g_signal_handlers_disconnect_by_data(outer, this);
        if (m_area) g_signal_handlers_disconnect_by_data(m_area, this);
        gtk_widget_destroy(outer);
    }
}

void ScreenWindow::build(GtkWidget* container) {
    m_area = makeAccessibleCanvas(*this);
    m_surface = std::make_unique<ScreenSurface>(m_server, m_window, m_area);
    // A popover's keys arrive at its own widget, which takes the focus while it shows.
    m_input = std::make_unique<ScreenInput>(m_server, m_window, m_area,
                                            m_popoverWidget ? ScreenInput::Keys::ownFocus
                                                            : ScreenInput::Keys::fromToplevel);
    g_signal_connect(m_area, "draw", G_CALLBACK(onDraw), this);
    g_signal_connect(m_area, "size-allocate", G_CALLBACK(onSizeAllocate), this);
    g_signal_connect(m_area, "map-event", G_CALLBACK(onConfigure), this);
    gtk_widget_add_events(m_area, GDK_STRUCTURE_MASK);
    gtk_container_add(GTK_CONTAINER(container), m_area);
}

void ScreenWindow::show() {
    if (m_popoverWidget) {
        gtk_widget_show_all(m_popoverWidget);
        gtk_popover_popup(GTK_POPOVER(m_popoverWidget));
        gtk_widget_grab_focus(m_area);
        return;
    }
    fitWorkArea(Fitting::beforeShowing);
    // A sheet shows where its parent is: once the desktop has placed the parent.
    if (!placeAsSheet()) {
        m_showsOncePlaced = true;
        return;
    }
    placeCentred();
    gtk_widget_show_all(m_toplevel);
    gtk_window_present(GTK_WINDOW(m_toplevel));
    // Known once realized: what is made for the window's pixels (a placeholder picture, say) can be made
    // at their size before its first frame.
    if (auto window = m_window.lock())
        window->setBackingScaleFactor(std::max(1, gtk_widget_get_scale_factor(m_area)));
}

void ScreenWindow::hide() {
    m_showsOncePlaced = false;
    if (m_popoverWidget)
        gtk_popover_popdown(GTK_POPOVER(m_popoverWidget));
    else
        gtk_widget_hide(m_toplevel);
}

double ScreenWindow::displayHeight() const {
    auto window = m_window.lock();
    return window ? window->displaySize().height : 0;
}

graphics::Rect ScreenWindow::toWidget(const graphics::Rect& base) const {
    return areaFromBase(displayHeight(), base);
}

void ScreenWindow::applyGeometry() {
    auto window = m_window.lock();
    if (!window) return;
    auto size = window->displaySize();
    const int width = std::max(1, static_cast<int>(std::lround(size.width)));
    const int height = std::max(1, static_cast<int>(std::lround(size.height)));
    if (m_popoverWidget) {
        gtk_widget_set_size_request(m_area, width, height);
        return;
    }
    // A window whose content grows along no axis keeps its size, and along one axis only, its size in
    // the other: dragged larger it would show only empty room.
    const auto most = window->maximumFrameSize();
    const auto frameSize = window->frame().size;
    const bool grows = most.width > frameSize.width + 0.5 || most.height > frameSize.height + 0.5;
    const bool resizable = (window->styleMask() & appkit::windowStyle::resizable) != 0 && grows;
    gtk_window_set_resizable(GTK_WINDOW(m_toplevel), resizable);
    if (resizable) {
        // The desktop's window manager learns it as the window's minimum (WM_NORMAL_HINTS), which is never
        // more than the screen has room for.
        auto min = window->minimumFrameSize();
        const double extra = size.height - window->frame().height();
        if (m_room) {
            min.width = std::min(min.width, m_room->width);
            min.height = std::min(min.height, m_room->height - extra);
        }
        const int leastWidth = std::max(1, static_cast<int>(std::lround(min.width)));
        const int leastHeight = std::max(1, static_cast<int>(std::lround(min.height + extra)));
        gtk_widget_set_size_request(m_area, leastWidth, leastHeight);
        auto limit = [](double length, int least) {
            return std::max(least, static_cast<int>(std::min<double>(G_MAXSHORT, std::lround(length))));
        };
        GdkGeometry hints{};
        hints.max_width = limit(most.width, leastWidth);
        hints.max_height = limit(most.height + extra, leastHeight);
        gtk_window_set_geometry_hints(GTK_WINDOW(m_toplevel), nullptr, &hints, GDK_HINT_MAX_SIZE);
        gtk_window_set_default_size(GTK_WINDOW(m_toplevel), width, height);
        int currentWidth = 0;
        int currentHeight = 0;
        gtk_window_get_size(GTK_WINDOW(m_toplevel), &currentWidth, &currentHeight);
        if (!m_applyingAllocation && (currentWidth != width || currentHeight != height))
            gtk_window_resize(GTK_WINDOW(m_toplevel), width, height);
    } else {
        gtk_widget_set_size_request(m_area, width, height);
    }
}

GtkWidget* ScreenWindow::parentToplevel() const {
    if (auto* parent = sheetParent()) return parent->m_toplevel;
    GtkWindow* transient = m_toplevel ? gtk_window_get_transient_for(GTK_WINDOW(m_toplevel)) : nullptr;
    if (transient) return GTK_WIDGET(transient);
    auto main = appkit::Application::shared()->mainWindow();
    auto* shown = main && main != m_window.lock() ? m_server.screenWindow(*main) : nullptr;
    return shown ? shown->m_toplevel : nullptr;
}

appkit::ScreenArea ScreenWindow::screenArea() const {
    return ScreenPlacement::monitorFor(m_toplevel, parentToplevel());
}

void ScreenWindow::placeCentred() {
    auto window = m_window.lock();
    if (m_centred || !window || window->isSheet() || !foundation::dynamicCast<appkit::Panel>(window)) return;
    m_centred = true;
    const auto screen = screenArea();
    if (screen.visibleFrame.isEmpty()) return;
    graphics::Rect over = screen.visibleFrame;
    if (GtkWidget* parent = parentToplevel(); parent && gtk_widget_get_mapped(parent)) {
        GdkRectangle framed;
        gdk_window_get_frame_extents(gtk_widget_get_window(parent), &framed);
        over = {static_cast<double>(framed.x), static_cast<double>(framed.y),
                static_cast<double>(framed.width), static_cast<double>(framed.height)};
    }
    const auto frame = ScreenPlacement::frameExtents(m_toplevel);
    const auto size = window->displaySize();
    const auto corner = ScreenPlacement::centred(
        {size.width + frame.left + frame.right, size.height + frame.top + frame.bottom}, over,
        screen.visibleFrame);
    gtk_window_set_position(GTK_WINDOW(m_toplevel), GTK_WIN_POS_NONE);
    gtk_window_move(GTK_WINDOW(m_toplevel), static_cast<int>(std::lround(corner.x)),
                    static_cast<int>(std::lround(corner.y)));
}

void ScreenWindow::fitWorkArea(Fitting fitting) {
    auto window = m_window.lock();
    if (!window || !m_toplevel) return;
    const auto area = screenArea().visibleFrame;
    if (area.isEmpty()) return;
    const auto room = ScreenPlacement::room(area, ScreenPlacement::frameExtents(m_toplevel));
    m_room = room;
    // What the window draws above its content (its title area) stays; the content gives up the rest.
    const auto display = window->displaySize();
    const double extra = display.height - window->frame().height();
    if (display.width > room.width || display.height > room.height) {
        auto frame = window->frame();
        frame.size = {std::min(display.width, room.width),
                      std::max(1.0, std::min(display.height, room.height) - extra)};
        window->setFrame(frame);
    }
    applyGeometry();
    if (fitting == Fitting::beforeShowing || window->isSheet() || ScreenPlacement::windowManagerTiles())
        return;
    GdkWindow* gdk = gtk_widget_get_window(m_toplevel);
    if (!gdk) return;
    // Where the window manager put the frame, with the size the window has asked for: the size it shows
    // at may still be an earlier one.
    GdkRectangle framed;
    gdk_window_get_frame_extents(gdk, &framed);
    const auto frame = ScreenPlacement::frameExtents(m_toplevel);
    const auto size = window->displaySize();
    const graphics::Rect placed{static_cast<double>(framed.x), static_cast<double>(framed.y),
                                size.width + frame.left + frame.right,
                                size.height + frame.top + frame.bottom};
    const auto corner = ScreenPlacement::inside(placed, area);
    // Once the window shows at its size inside the area, the window manager has settled it.
    if (std::abs(framed.width - placed.width()) < 1 && std::abs(framed.height - placed.height()) < 1 &&
        corner == placed.origin)
        m_settleChecks = 0;
    if (corner == placed.origin) return;
    // The frame's top-left corner is where a move puts a window of the north-west gravity.
    gtk_window_move(GTK_WINDOW(m_toplevel), static_cast<int>(std::lround(corner.x)),
                    static_cast<int>(std::lround(corner.y)));
}

void ScreenWindow::update(appkit::WindowChange change) {
    auto window = m_window.lock();
    if (!window || !m_toplevel) {
        if (change == appkit::WindowChange::frame) applyGeometry();
        return;
    }
    switch (change) {
    case appkit::WindowChange::title:
        gtk_window_set_title(GTK_WINDOW(m_toplevel), window->title().c_str());
        return;
    case appkit::WindowChange::style: {
        const auto style = window->styleMask();
        gtk_window_set_decorated(GTK_WINDOW(m_toplevel), (style & appkit::windowStyle::titled) != 0);
        gtk_window_set_deletable(GTK_WINDOW(m_toplevel),
                                 (style & appkit::windowStyle::closable) != 0 &&
                                     !window->isStandardButtonHidden(appkit::WindowButton::close));
        applyGeometry();
        return;
    }
    case appkit::WindowChange::frame:
    case appkit::WindowChange::minSize:
        applyGeometry();
        invalidateAll();
        return;
    }
}

void ScreenWindow::setModal(bool modal) {
    if (!m_toplevel) return;
    gtk_window_set_modal(GTK_WINDOW(m_toplevel), modal);
    if (modal) {
        if (auto main = appkit::Application::shared()->mainWindow(); main && main != m_window.lock()) {
            if (auto* parent = m_server.screenWindow(*main); parent && parent->gtkWindow()) {
                gtk_window_set_transient_for(GTK_WINDOW(m_toplevel), parent->gtkWindow());
                gtk_window_set_position(GTK_WINDOW(m_toplevel), GTK_WIN_POS_CENTER_ON_PARENT);
            }
        }
    }
}

bool ScreenWindow::isMapped() const {
    return m_area && gtk_widget_get_mapped(m_area);
}

std::optional<graphics::Point> ScreenWindow::screenOrigin() const {
    if (!isMapped()) return std::nullopt;
    GdkWindow* gdk = gtk_widget_get_window(m_area);
    if (!gdk) return std::nullopt;
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gdk, &x, &y);
    // A drawing area has no window of its own: its allocation is its place in its toplevel's.
    GtkAllocation allocation;
    gtk_widget_get_allocation(m_area, &allocation);
    if (!gtk_widget_get_has_window(m_area)) {
        x += allocation.x;
        y += allocation.y;
    }
    return graphics::Point{static_cast<double>(x), static_cast<double>(y)};
}

// Drawing

void ScreenWindow::invalidate(const graphics::Rect& rect) {
    m_surface->invalidate(rect);
}

void ScreenWindow::invalidateAll() {
    m_surface->invalidateAll();
}

void ScreenWindow::scroll(const graphics::Rect& rect, graphics::Size offset) {
    m_surface->scroll(rect, offset);
}

bool ScreenWindow::hasPendingDamage() const {
    return m_surface->hasPendingDamage();
}

void ScreenWindow::displayNow() {
    auto window = m_window.lock();
    if (!window || !m_toplevel || !gtk_widget_get_mapped(m_area)) return;
    // Until the X server says the window is mapped GTK holds its frames back; the pixels go to the window
    // at once, and the exposure of a window mapped before they came is not painted again. A window manager
    // maps the window in its own time, after them: they would be lost, and its exposure paints it all, in
    // GTK's first frame.
    if (!m_placed && ScreenPlacement::windowManagerRuns()) return;
    GtkAllocation allocation;
    gtk_widget_get_allocation(m_area, &allocation);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    cairo_t* cr = gdk_cairo_create(gtk_widget_get_window(m_toplevel));
    G_GNUC_END_IGNORE_DEPRECATIONS
    cairo_translate(cr, allocation.x, allocation.y);
    const bool drawn = m_surface->draw(*window, cr, false);
    cairo_destroy(cr);
    if (!drawn) return;
    gdk_display_flush(gtk_widget_get_display(m_toplevel));
    m_server.didDraw(true);
}

gboolean ScreenWindow::onDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    static_cast<ScreenWindow*>(self)->draw(cr);
    return TRUE;
}

void ScreenWindow::draw(cairo_t* cr) {
    auto window = m_window.lock();
    if (!window) return;
    m_server.didDraw(m_surface->draw(*window, cr, true));
}

gboolean ScreenWindow::onConfigure(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<ScreenWindow*>(data);
    // Moved or mapped: where it is on the screen changed, which the view dump says; its sheet moves with it.
    self->m_server.noteActivity();
    if (self->m_placed) self->sheetsFollow();
    // The window manager may place it again as the size it asked for comes; a person's moves later are
    // theirs.
    if (self->m_settleChecks > 0) {
        --self->m_settleChecks;
        self->fitWorkArea(Fitting::shown);
    }
    return FALSE;
}

gboolean ScreenWindow::onMapped(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<ScreenWindow*>(data);
    // Mapped by the desktop, which placed it first: a sheet waiting for it can hang from it now.
    self->m_placed = true;
    // The window manager's frame is known now; where it put the window too.
    if (!self->m_fittedShown) {
        self->m_fittedShown = true;
        self->m_settleChecks = settleChecks;
        self->fitWorkArea(Fitting::shown);
    }
    self->m_server.noteActivity();
    self->sheetsFollow();
    return FALSE;
}

gboolean ScreenWindow::onDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<ScreenWindow*>(data);
    // The window's own close path decides; it orders the window out, which takes it off the screen.
    if (auto window = self->m_window.lock()) window->performClose();
    self->m_server.noteActivity();
    return TRUE;
}

gboolean ScreenWindow::onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* self = static_cast<ScreenWindow*>(data);
    auto window = self->m_window.lock();
    if (!window) return FALSE;
    const auto state = event->new_window_state;
    constexpr auto tiled =
        GdkWindowState(GDK_WINDOW_STATE_TILED | GDK_WINDOW_STATE_TOP_TILED | GDK_WINDOW_STATE_RIGHT_TILED |
                       GDK_WINDOW_STATE_BOTTOM_TILED | GDK_WINDOW_STATE_LEFT_TILED);
    auto placement = appkit::WindowPlacement::normal;
    if (state & GDK_WINDOW_STATE_FULLSCREEN)
        placement = appkit::WindowPlacement::fullScreen;
    else if (state & GDK_WINDOW_STATE_MAXIMIZED)
        placement = appkit::WindowPlacement::zoomed;
    else if ((state & tiled) || ScreenPlacement::windowManagerTiles())
        placement = appkit::WindowPlacement::tiled;
    window->setPlacement(placement);
    return FALSE;
}

void ScreenWindow::onSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
    auto* self = static_cast<ScreenWindow*>(data);
    auto window = self->m_window.lock();
    if (!window || self->m_popoverWidget) return;
    const auto display = window->displaySize();
    if (std::lround(display.width) == allocation->width && std::lround(display.height) == allocation->height)
        return;
    // The title area keeps its height; the content takes the rest, and lays out as the size goes.
    const double extra = display.height - window->frame().height();
    auto frame = window->frame();
    frame.size = {static_cast<double>(allocation->width), std::max(0.0, allocation->height - extra)};
    self->m_applyingAllocation = true;
    window->setFrame(frame);
    self->m_applyingAllocation = false;
    self->invalidateAll();
    self->m_server.noteActivity();
}

void ScreenWindow::onPopoverClosed(GtkPopover*, gpointer data) {
    auto* self = static_cast<ScreenWindow*>(data);
    // A click outside a transient popover.
    closePopoverOnIdle(self->m_popover);
}

} // namespace screen
