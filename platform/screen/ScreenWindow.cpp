#include "ScreenWindow.h"

#include "GtkWindowServer.h"
#include "KeyMap.h"
#include "ScreenDropTarget.h"

#include <appkit/Application.h>
#include <appkit/Event.h>
#include <appkit/TextView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <foundation/Log.h>

#include <graphics/Color.h>

#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace screen {

namespace {

// Points a wheel's notch moves the content, near the platform's line scroll.
constexpr double pointsPerWheelNotch = 40;
// How far the pointer may move between the presses of one double click, in points.
constexpr double clickSlop = 4;
// Names the ScreenWindow on its toplevel's GdkWindow.
constexpr char invalidTargetKey[] = "velloran-screen-window";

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

int doubleClickMilliseconds(GtkWidget* widget) {
    int time = 400;
    g_object_get(gtk_widget_get_settings(widget), "gtk-double-click-time", &time, nullptr);
    return time;
}

} // namespace

ScreenWindow::ScreenWindow(GtkWindowServer& server, const Ref<appkit::Window>& window)
    : m_server(server), m_window(window) {
    m_toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // The drawing area fills the window with the backing's pixels: nothing is painted beneath them,
    // and they reach the window without a second buffer.
    gtk_widget_set_app_paintable(m_toplevel, TRUE);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_widget_set_double_buffered(m_toplevel, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    m_invalid = cairo_region_create();
    g_signal_connect(m_toplevel, "realize", G_CALLBACK(onToplevelRealize), this);
    g_signal_connect(m_toplevel, "draw", G_CALLBACK(onToplevelDraw), this);
    g_signal_connect(m_toplevel, "delete-event", G_CALLBACK(onDelete), this);
    g_signal_connect(m_toplevel, "key-press-event", G_CALLBACK(onKey), this);
    g_signal_connect(m_toplevel, "key-release-event", G_CALLBACK(onKey), this);
    g_signal_connect(m_toplevel, "focus-in-event", G_CALLBACK(onFocusIn), this);
    g_signal_connect(m_toplevel, "focus-out-event", G_CALLBACK(onFocusOut), this);
    g_signal_connect(m_toplevel, "configure-event", G_CALLBACK(onConfigure), this);
    build(m_toplevel);
    m_dropTarget = std::make_unique<ScreenDropTarget>(server, m_area, window);
    update(appkit::WindowChange::title);
    update(appkit::WindowChange::style);
    if (auto parent = window->sheetParent()) {
        if (auto* screenParent = m_server.screenWindow(*parent); screenParent && screenParent->gtkWindow()) {
            gtk_window_set_transient_for(GTK_WINDOW(m_toplevel), screenParent->gtkWindow());
            gtk_window_set_modal(GTK_WINDOW(m_toplevel), TRUE);
            gtk_window_set_type_hint(GTK_WINDOW(m_toplevel), GDK_WINDOW_TYPE_HINT_DIALOG);
            // On Wayland the compositor places it over the parent. On X11 it hangs from the parent's top,
            // as a sheet does, which only screen coordinates can say there.
            gtk_window_set_position(GTK_WINDOW(m_toplevel), GTK_WIN_POS_CENTER_ON_PARENT);
            if (GDK_IS_X11_DISPLAY(gtk_widget_get_display(m_toplevel))) {
                int x = 0;
                int y = 0;
                gtk_window_get_position(screenParent->gtkWindow(), &x, &y);
                const double top = parent->displaySize().height - parent->frame().height();
                const double offset = (parent->displaySize().width - window->displaySize().width) / 2;
                gtk_window_set_position(GTK_WINDOW(m_toplevel), GTK_WIN_POS_NONE);
                gtk_window_move(GTK_WINDOW(m_toplevel), x + static_cast<int>(std::lround(offset)),
                                y + static_cast<int>(std::lround(top)));
            }
        }
    }
    applyGeometry();
}

ScreenWindow::ScreenWindow(GtkWindowServer& server, const Ref<appkit::Popover>& popover, ScreenWindow& parent,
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
    if (m_inputMethod) {
        gtk_im_context_set_client_window(m_inputMethod, nullptr);
        g_signal_handlers_disconnect_by_data(m_inputMethod, this);
        g_object_unref(m_inputMethod);
    }
    if (m_toplevel) {
        if (GdkWindow* gdk = gtk_widget_get_window(m_toplevel)) {
            gdk_window_set_invalidate_handler(gdk, nullptr);
            g_object_set_data(G_OBJECT(gdk), invalidTargetKey, nullptr);
        }
    }
    GtkWidget* outer = m_toplevel ? m_toplevel : m_popoverWidget;
    if (outer) {
        g_signal_handlers_disconnect_by_data(outer, this);
        if (m_area) g_signal_handlers_disconnect_by_data(m_area, this);
        gtk_widget_destroy(outer);
    }
    if (m_damage) cairo_region_destroy(m_damage);
    if (m_invalid) cairo_region_destroy(m_invalid);
}

void ScreenWindow::build(GtkWidget* container) {
    m_damage = cairo_region_create();
    // A test-only switch, for finding changes the model does not report.
    if (const char* check = std::getenv("VL_SCREEN_CHECK_DAMAGE")) m_checkDamage = std::string(check) == "1";
    m_area = gtk_drawing_area_new();
    gtk_widget_add_events(m_area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                      GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK |
                                      GDK_LEAVE_NOTIFY_MASK);
    gtk_widget_set_has_tooltip(m_area, TRUE);
    g_signal_connect(m_area, "draw", G_CALLBACK(onDraw), this);
    g_signal_connect(m_area, "button-press-event", G_CALLBACK(onButtonPress), this);
    g_signal_connect(m_area, "button-release-event", G_CALLBACK(onButtonRelease), this);
    g_signal_connect(m_area, "motion-notify-event", G_CALLBACK(onMotion), this);
    g_signal_connect(m_area, "enter-notify-event", G_CALLBACK(onCrossing), this);
    g_signal_connect(m_area, "leave-notify-event", G_CALLBACK(onCrossing), this);
    g_signal_connect(m_area, "scroll-event", G_CALLBACK(onScroll), this);
    g_signal_connect(m_area, "size-allocate", G_CALLBACK(onSizeAllocate), this);
    g_signal_connect(m_area, "realize", G_CALLBACK(onRealize), this);
    g_signal_connect(m_area, "query-tooltip", G_CALLBACK(onQueryTooltip), this);
    g_signal_connect(m_area, "map-event", G_CALLBACK(onConfigure), this);
    gtk_widget_add_events(m_area, GDK_STRUCTURE_MASK);
    if (m_popoverWidget) {
        // A popover's keys arrive at its own widget, which takes the focus while it shows.
        gtk_widget_set_can_focus(m_area, TRUE);
        g_signal_connect(m_area, "key-press-event", G_CALLBACK(onKey), this);
        g_signal_connect(m_area, "key-release-event", G_CALLBACK(onKey), this);
        gtk_widget_add_events(m_area, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);
    }
    gtk_container_add(GTK_CONTAINER(container), m_area);

    m_inputMethod = gtk_im_multicontext_new();
    g_signal_connect(m_inputMethod, "commit", G_CALLBACK(onCommit), this);
    g_signal_connect(m_inputMethod, "preedit-changed", G_CALLBACK(onPreeditChanged), this);
}

void ScreenWindow::show() {
    if (m_popoverWidget) {
        gtk_widget_show_all(m_popoverWidget);
        gtk_popover_popup(GTK_POPOVER(m_popoverWidget));
        gtk_widget_grab_focus(m_area);
        return;
    }
    gtk_widget_show_all(m_toplevel);
    gtk_window_present(GTK_WINDOW(m_toplevel));
    // Known once realized: what is made for the window's pixels (a placeholder picture, say) can be made
    // at their size before its first frame.
    if (auto window = m_window.lock())
        window->setBackingScaleFactor(std::max(1, gtk_widget_get_scale_factor(m_area)));
}

void ScreenWindow::hide() {
    if (m_popoverWidget)
        gtk_popover_popdown(GTK_POPOVER(m_popoverWidget));
    else
        gtk_widget_hide(m_toplevel);
}

double ScreenWindow::displayHeight() const {
    auto window = m_window.lock();
    return window ? window->displaySize().height : 0;
}

graphics::Point ScreenWindow::toBase(double x, double y) const {
    return {x, displayHeight() - y};
}

graphics::Rect ScreenWindow::toWidget(const graphics::Rect& base) const {
    return {base.minX(), displayHeight() - base.maxY(), base.width(), base.height()};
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
    const bool resizable = (window->styleMask() & appkit::windowStyle::resizable) != 0;
    gtk_window_set_resizable(GTK_WINDOW(m_toplevel), resizable);
    if (resizable) {
        auto min = window->minSize();
        const double extra = size.height - window->frame().height();
        gtk_widget_set_size_request(m_area, std::max(1, static_cast<int>(std::lround(min.width))),
                                    std::max(1, static_cast<int>(std::lround(min.height + extra))));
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
    auto window = m_window.lock();
    if (!window || !m_area || m_drawing) return;
    auto size = window->displaySize();
    auto clipped = rect.intersection({{0, 0}, size});
    if (clipped.isNull() || clipped.isEmpty()) return;
    const auto base = clipped.integral();
    const cairo_rectangle_int_t damaged{static_cast<int>(base.minX()), static_cast<int>(base.minY()),
                                        static_cast<int>(base.width()), static_cast<int>(base.height())};
    cairo_region_union_rectangle(m_damage, &damaged);
    // Damage found while a frame lays out is drawn in that frame; what lies outside the part GTK
    // repaints is queued for the next one then.
    if (m_preparing) return;
    auto widget = toWidget(base);
    gtk_widget_queue_draw_area(m_area, static_cast<int>(widget.minX()), static_cast<int>(widget.minY()),
                               static_cast<int>(widget.width()), static_cast<int>(widget.height()));
}

void ScreenWindow::scroll(const graphics::Rect& rect, graphics::Size offset) {
    auto window = m_window.lock();
    if (!window || !m_area || m_drawing) return;
    const auto size = window->displaySize();
    const auto area = rect.intersection({{0, 0}, size});
    if (area.isNull() || area.isEmpty()) return;
    const double pixelsHigh = size.height * (m_backing ? m_backing->scale() : 1);
    const bool whole = area.integral() == area && std::round(offset.width) == offset.width &&
                       std::round(offset.height) == offset.height && std::round(pixelsHigh) == pixelsHigh;
    // Inside a frame's layout, or with nothing to move yet, or by a part of a point: drawn again.
    if (m_preparing || !m_backing || m_backing->size() != size || !whole ||
        std::abs(offset.width) >= area.width() || std::abs(offset.height) >= area.height()) {
        invalidate(rect);
        return;
    }
    const int dx = static_cast<int>(offset.width);
    const int dy = static_cast<int>(offset.height);
    const cairo_rectangle_int_t moved{static_cast<int>(area.minX()), static_cast<int>(area.minY()),
                                      static_cast<int>(area.width()), static_cast<int>(area.height())};
    // Damage not drawn yet moves with what it covers.
    cairo_region_t* inside = cairo_region_copy(m_damage);
    cairo_region_intersect_rectangle(inside, &moved);
    cairo_region_subtract_rectangle(m_damage, &moved);
    cairo_region_translate(inside, dx, dy);
    cairo_region_intersect_rectangle(inside, &moved);
    cairo_region_union(m_damage, inside);
    cairo_region_destroy(inside);
    // What stays in sight, where it goes; the rest of the rectangle comes into sight.
    cairo_region_t* kept = cairo_region_create_rectangle(&moved);
    cairo_region_translate(kept, dx, dy);
    cairo_region_intersect_rectangle(kept, &moved);
    cairo_rectangle_int_t to;
    cairo_region_get_extents(kept, &to);
    cairo_region_t* uncovered = cairo_region_create_rectangle(&moved);
    cairo_region_subtract(uncovered, kept);
    cairo_region_union(m_damage, uncovered);
    cairo_region_destroy(uncovered);
    cairo_region_destroy(kept);
    movePixels(to, dx, dy);
    auto widget = toWidget(area);
    gtk_widget_queue_draw_area(m_area, static_cast<int>(widget.minX()), static_cast<int>(widget.minY()),
                               static_cast<int>(widget.width()), static_cast<int>(widget.height()));
}

void ScreenWindow::movePixels(const cairo_rectangle_int_t& to, int dx, int dy) {
    cairo_surface_t* surface = m_backing->cairoSurface();
    const int scale = static_cast<int>(std::lround(m_backing->scale()));
    const int stride = cairo_image_surface_get_stride(surface);
    // Where the base coordinates' top is in the backing's pixels, which the checks before made whole.
    const int pixelHeight = static_cast<int>(std::lround(m_backing->size().height * m_backing->scale()));
    unsigned char* data = cairo_image_surface_get_data(surface);
    // The backing runs down from its top-left corner in pixels; the base coordinates run up.
    const int width = to.width * scale;
    const int rows = to.height * scale;
    const int left = to.x * scale;
    const int top = pixelHeight - (to.y + to.height) * scale;
    const int fromLeft = left - dx * scale;
    const int fromTop = top + dy * scale;
    auto copyRow = [&](int row) {
        std::memmove(data + static_cast<std::ptrdiff_t>(top + row) * stride + left * 4,
                     data + static_cast<std::ptrdiff_t>(fromTop + row) * stride + fromLeft * 4,
                     static_cast<std::size_t>(width) * 4);
    };
    // Rows that move up are copied from the top down, so that none is read after it is written.
    if (fromTop >= top)
        for (int row = 0; row < rows; ++row)
            copyRow(row);
    else
        for (int row = rows - 1; row >= 0; --row)
            copyRow(row);
    cairo_surface_mark_dirty(surface);
}

bool ScreenWindow::hasPendingDamage() const {
    return !cairo_region_is_empty(m_damage);
}

void ScreenWindow::invalidateAll() {
    auto window = m_window.lock();
    if (!window) return;
    invalidate({{0, 0}, window->displaySize()});
}

void ScreenWindow::displayNow() {
    auto window = m_window.lock();
    if (!window || !m_toplevel || !gtk_widget_get_mapped(m_area)) return;
    if (!render(*window, nullptr)) return;
    // Until the X server says the window is mapped GTK holds its frames back; the pixels go to the window
    // at once, and GTK's first frame, a little later, shows them again. A window manager that has not
    // mapped the window yet leaves them out, and that frame brings them.
    GtkAllocation allocation;
    gtk_widget_get_allocation(m_area, &allocation);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    cairo_t* cr = gdk_cairo_create(gtk_widget_get_window(m_toplevel));
    G_GNUC_END_IGNORE_DEPRECATIONS
    cairo_translate(cr, allocation.x, allocation.y);
    present(cr);
    cairo_destroy(cr);
    gdk_display_flush(gtk_widget_get_display(m_toplevel));
    m_server.didDraw(true);
}

void ScreenWindow::onToplevelRealize(GtkWidget* widget, gpointer data) {
    GdkWindow* gdk = gtk_widget_get_window(widget);
    if (!gdk) return;
    g_object_set_data(G_OBJECT(gdk), invalidTargetKey, data);
    gdk_window_set_invalidate_handler(gdk, &onInvalidate);
}

void ScreenWindow::onInvalidate(GdkWindow* window, cairo_region_t* region) {
    if (auto* self = static_cast<ScreenWindow*>(g_object_get_data(G_OBJECT(window), invalidTargetKey)))
        cairo_region_union(self->m_invalid, region);
}

gboolean ScreenWindow::onToplevelDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* self = static_cast<ScreenWindow*>(data);
    // Unbuffered, GTK hands the whole window over: what it was asked to paint is what changes.
    if (!cairo_region_is_empty(self->m_invalid)) {
        gdk_cairo_region(cr, self->m_invalid);
        cairo_clip(cr);
        cairo_region_destroy(self->m_invalid);
        self->m_invalid = cairo_region_create();
    }
    return FALSE;
}

gboolean ScreenWindow::onDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    static_cast<ScreenWindow*>(self)->draw(cr);
    return TRUE;
}

std::unique_ptr<graphics::CairoContext> ScreenWindow::makeBacking(graphics::Size size, int scale) const {
    // The display's own kind of image where it has one (shared memory with the X server), which reaches
    // the screen without a copy.
    GdkWindow* gdk = gtk_widget_get_window(m_area);
    cairo_surface_t* image =
        gdk ? gdk_window_create_similar_image_surface(gdk, CAIRO_FORMAT_ARGB32,
                                                      static_cast<int>(std::ceil(size.width * scale)),
                                                      static_cast<int>(std::ceil(size.height * scale)), 1)
            : nullptr;
    std::unique_ptr<graphics::CairoContext> backing;
    if (image && cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_get_type(image) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_image_surface_get_format(image) == CAIRO_FORMAT_ARGB32)
        backing = graphics::CairoContext::forImageSurface(image, size.width, size.height, scale);
    if (image) cairo_surface_destroy(image);
    return backing ? std::move(backing)
                   : graphics::CairoContext::createImageSurface(size.width, size.height, scale);
}

void ScreenWindow::draw(cairo_t* cr) {
    auto window = m_window.lock();
    if (!window) return;
    const bool showsChanges = render(*window, cr);
    present(cr);
    m_server.didDraw(showsChanges);
}

bool ScreenWindow::render(appkit::Window& window, cairo_t* shownThrough) {
    const auto size = window.displaySize();
    const int scale = std::max(1, gtk_widget_get_scale_factor(m_area));
    window.setBackingScaleFactor(scale);
    if (!m_backing || m_backing->size() != size || m_backing->scale() != scale) {
        m_backing = makeBacking(size, scale);
        invalidateAll();
    }
    if (!hasPendingDamage()) return false;
    // Laying out may damage more; drawing itself damages nothing, or frames would follow frames.
    m_preparing = true;
    m_server.prepareForDisplay(window);
    m_preparing = false;
    cairo_region_t* damage = m_damage;
    m_damage = cairo_region_create();
    if (shownThrough) queueBeyond(shownThrough, damage);
    // Many small pieces cost more in walks of the tree than their union costs in pixels.
    constexpr int mostPieces = 6;
    const int pieces = cairo_region_num_rectangles(damage);
    if (pieces > mostPieces) {
        cairo_rectangle_int_t extents;
        cairo_region_get_extents(damage, &extents);
        cairo_region_destroy(damage);
        damage = cairo_region_create_rectangle(&extents);
    }
    m_drawing = true;
    for (int i = 0; i < cairo_region_num_rectangles(damage); ++i) {
        cairo_rectangle_int_t piece;
        cairo_region_get_rectangle(damage, i, &piece);
        const graphics::Rect rect{static_cast<double>(piece.x), static_cast<double>(piece.y),
                                  static_cast<double>(piece.width), static_cast<double>(piece.height)};
        m_backing->saveGState();
        m_backing->clip(rect);
        m_backing->setFillColor(graphics::Color::windowBackgroundColor());
        m_backing->fill(rect);
        window.display(*m_backing, rect);
        m_backing->restoreGState();
    }
    cairo_region_destroy(damage);
    if (m_checkDamage) checkDamage(window, scale);
    m_drawing = false;
    return true;
}

void ScreenWindow::present(cairo_t* cr) {
    const double scale = m_backing->scale();
    cairo_save(cr);
    cairo_scale(cr, 1.0 / scale, 1.0 / scale);
    cairo_set_source_surface(cr, m_backing->cairoSurface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
}

void ScreenWindow::queueBeyond(cairo_t* cr, const cairo_region_t* damage) {
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    if (!clip) return;
    cairo_region_t* beyond = cairo_region_create();
    const double height = displayHeight();
    const int pieces = cairo_region_num_rectangles(damage);
    for (int i = 0; i < pieces; ++i) {
        cairo_rectangle_int_t piece;
        cairo_region_get_rectangle(damage, i, &piece);
        // Into the drawing area's coordinates, which the clip is in.
        piece.y = static_cast<int>(std::lround(height)) - piece.y - piece.height;
        cairo_region_union_rectangle(beyond, &piece);
    }
    if (clip->status == CAIRO_STATUS_SUCCESS) {
        for (int i = 0; i < clip->num_rectangles; ++i) {
            const auto& shown = clip->rectangles[i];
            const cairo_rectangle_int_t inside{
                static_cast<int>(std::ceil(shown.x)), static_cast<int>(std::ceil(shown.y)),
                static_cast<int>(std::floor(shown.width)), static_cast<int>(std::floor(shown.height))};
            cairo_region_subtract_rectangle(beyond, &inside);
        }
    }
    cairo_rectangle_list_destroy(clip);
    for (int i = 0; i < cairo_region_num_rectangles(beyond); ++i) {
        cairo_rectangle_int_t piece;
        cairo_region_get_rectangle(beyond, i, &piece);
        gtk_widget_queue_draw_area(m_area, piece.x, piece.y, piece.width, piece.height);
    }
    cairo_region_destroy(beyond);
}

namespace {

// The innermost views (in window coordinates, y up) that meet a rectangle.
void viewsMeeting(const Ref<appkit::View>& view, const graphics::Rect& rect, std::string& names, int& count) {
    if (!view || view->isHidden() || count >= 6) return;
    const auto frame = view->convertRectTo(view->bounds(), nullptr);
    if (frame.intersection(rect).isEmpty()) return;
    const int before = count;
    for (const auto& subview : view->subviews())
        viewsMeeting(subview, rect, names, count);
    if (count == before) {
        names += (names.empty() ? "" : ", ") + std::string(view->className());
        ++count;
    }
}

} // namespace

void ScreenWindow::checkDamage(appkit::Window& window, int scale) {
    const auto size = window.displaySize();
    auto whole = graphics::CairoContext::createImageSurface(size.width, size.height, scale);
    whole->clear(graphics::Color::windowBackgroundColor());
    window.display(*whole);
    cairo_surface_t* shown = m_backing->cairoSurface();
    cairo_surface_t* expected = whole->cairoSurface();
    const int width = cairo_image_surface_get_width(shown);
    const int height = cairo_image_surface_get_height(shown);
    const int stride = cairo_image_surface_get_stride(shown);
    const unsigned char* a = cairo_image_surface_get_data(shown);
    const unsigned char* b = cairo_image_surface_get_data(expected);
    int minX = width;
    int minY = height;
    int maxX = -1;
    int maxY = -1;
    for (int y = 0; y < height; ++y) {
        const auto* rowA =
            reinterpret_cast<const std::uint32_t*>(a + static_cast<std::ptrdiff_t>(y) * stride);
        const auto* rowB =
            reinterpret_cast<const std::uint32_t*>(b + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            if (rowA[x] == rowB[x]) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) return;
    // Back to the base coordinates: points, y up.
    const graphics::Rect missed{
        static_cast<double>(minX) / scale, size.height - static_cast<double>(maxY + 1) / scale,
        static_cast<double>(maxX + 1 - minX) / scale, static_cast<double>(maxY + 1 - minY) / scale};
    std::string names;
    int count = 0;
    viewsMeeting(window.contentView(), missed, names, count);
    foundation::Log::warning("The screen missed a change of \"" + window.title() + "\" in [" +
                             std::to_string(missed.minX()) + ", " + std::to_string(missed.minY()) + ", " +
                             std::to_string(missed.width()) + ", " + std::to_string(missed.height()) +
                             "], over " + names);
    // Shown right from now on, so that one miss is told once.
    cairo_t* copy = cairo_create(shown);
    cairo_set_source_surface(copy, expected, 0, 0);
    cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
    cairo_paint(copy);
    cairo_destroy(copy);
    cairo_surface_mark_dirty(shown);
    invalidateAll();
}

// Input

void ScreenWindow::send(const appkit::Event& event) {
    auto window = m_window.lock();
    if (!window) return;
    appkit::Event sent = event;
    sent.window = window;
    appkit::Application::shared()->sendEvent(sent);
    m_server.noteActivity();
}

void ScreenWindow::updateCursor(graphics::Point base) {
    auto window = m_window.lock();
    if (!window || !m_area) return;
    const auto cursor = window->cursorAt(base);
    if (m_cursor == cursor) return;
    m_cursor = cursor;
    GdkWindow* gdk = gtk_widget_get_window(m_area);
    if (!gdk) return;
    GdkCursor* shape =
        gdk_cursor_new_from_name(gdk_window_get_display(gdk), appkit::desktopCursorName(cursor));
    gdk_window_set_cursor(gdk, shape);
    if (shape) g_object_unref(shape);
}

gboolean ScreenWindow::onButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<ScreenWindow*>(data);
    // GTK follows each second and third press with an event of its own; the count is kept here.
    if (event->type != GDK_BUTTON_PRESS) return TRUE;
    if (event->button != 1 && event->button != 3) return FALSE;
    const auto base = self->toBase(event->x, event->y);
    const bool sameClick =
        event->button == self->m_lastPressButton &&
        event->time - self->m_lastPressTime <= static_cast<guint32>(doubleClickMilliseconds(widget)) &&
        std::abs(base.x - self->m_lastPressPoint.x) <= clickSlop &&
        std::abs(base.y - self->m_lastPressPoint.y) <= clickSlop;
    self->m_clickCount = sameClick ? self->m_clickCount + 1 : 1;
    self->m_lastPressTime = event->time;
    self->m_lastPressButton = event->button;
    self->m_lastPressPoint = base;
    self->m_buttonsDown |= 1u << event->button;
    if (self->m_popoverWidget) gtk_widget_grab_focus(self->m_area);
    auto type = event->button == 1 ? appkit::EventType::leftMouseDown : appkit::EventType::rightMouseDown;
    auto sent = appkit::Event::mouse(type, base, translateModifiers(event->state), self->m_clickCount);
    sent.timestamp = event->time / 1000.0;
    self->send(sent);
    return TRUE;
}

gboolean ScreenWindow::onButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<ScreenWindow*>(data);
    if (event->button != 1 && event->button != 3) return FALSE;
    self->m_buttonsDown &= ~(1u << event->button);
    auto type = event->button == 1 ? appkit::EventType::leftMouseUp : appkit::EventType::rightMouseUp;
    auto sent = appkit::Event::mouse(type, self->toBase(event->x, event->y), translateModifiers(event->state),
                                     self->m_clickCount);
    sent.timestamp = event->time / 1000.0;
    self->send(sent);
    return TRUE;
}

gboolean ScreenWindow::onMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto* self = static_cast<ScreenWindow*>(data);
    const auto base = self->toBase(event->x, event->y);
    self->updateCursor(base);
    const auto flags = translateModifiers(event->state);
    if (event->state & GDK_BUTTON1_MASK) {
        self->send(
            appkit::Event::mouse(appkit::EventType::leftMouseDragged, base, flags, self->m_clickCount));
    } else if (event->state & GDK_BUTTON3_MASK) {
        self->send(
            appkit::Event::mouse(appkit::EventType::rightMouseDragged, base, flags, self->m_clickCount));
    } else if (auto window = self->m_window.lock()) {
        // Plain moves change nothing in the model but the cursor: no redraw follows them.
        auto moved = appkit::Event::mouse(appkit::EventType::mouseMoved, base, flags, 0);
        moved.window = window;
        appkit::Application::shared()->sendEvent(moved);
    }
    return TRUE;
}

gboolean ScreenWindow::onCrossing(GtkWidget*, GdkEventCrossing* event, gpointer data) {
    auto* self = static_cast<ScreenWindow*>(data);
    auto window = self->m_window.lock();
    if (!window) return FALSE;
    const auto base = self->toBase(event->x, event->y);
    if (event->type == GDK_ENTER_NOTIFY) self->updateCursor(base);
    auto type =
        event->type == GDK_ENTER_NOTIFY ? appkit::EventType::mouseEntered : appkit::EventType::mouseExited;
    auto crossing = appkit::Event::mouse(type, base, translateModifiers(event->state), 0);
    crossing.window = window;
    appkit::Application::shared()->sendEvent(crossing);
    return FALSE;
}

gboolean ScreenWindow::onScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
    auto* self = static_cast<ScreenWindow*>(data);
    double dx = 0;
    double dy = 0;
    bool precise = false;
    switch (event->direction) {
    case GDK_SCROLL_UP:
        dy = 1;
        break;
    case GDK_SCROLL_DOWN:
        dy = -1;
        break;
    case GDK_SCROLL_LEFT:
        dx = 1;
        break;
    case GDK_SCROLL_RIGHT:
        dx = -1;
        break;
    case GDK_SCROLL_SMOOTH: {
        // GTK's deltas grow downward and rightward in notches; the platform's move the content.
        dx = -event->delta_x;
        dy = -event->delta_y;
        GdkDevice* device = gdk_event_get_source_device(reinterpret_cast<GdkEvent*>(event));
        precise = device && gdk_device_get_source(device) == GDK_SOURCE_TOUCHPAD;
        break;
    }
    }
    if (dx == 0 && dy == 0) return TRUE;
    auto sent = appkit::Event::scroll(self->toBase(event->x, event->y), dx * pointsPerWheelNotch,
                                      dy * pointsPerWheelNotch, precise);
    sent.modifierFlags = translateModifiers(event->state);
    sent.timestamp = event->time / 1000.0;
    self->send(sent);
    return TRUE;
}

bool ScreenWindow::firstResponderEditsText() const {
    auto window = m_window.lock();
    auto editor = window ? std::dynamic_pointer_cast<appkit::TextView>(window->firstResponder()) : nullptr;
    return editor && editor->isEditable();
}

void ScreenWindow::placeInputMethod() {
    auto window = m_window.lock();
    auto view = window ? std::dynamic_pointer_cast<appkit::View>(window->firstResponder()) : nullptr;
    if (!view) return;
    auto rect = toWidget(view->convertRectTo(view->bounds(), nullptr)).integral();
    GdkRectangle area{static_cast<int>(rect.minX()), static_cast<int>(rect.minY()),
                      static_cast<int>(rect.width()), static_cast<int>(rect.height())};
    gtk_im_context_set_cursor_location(m_inputMethod, &area);
}

gboolean ScreenWindow::onKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* self = static_cast<ScreenWindow*>(data);
    auto window = self->m_window.lock();
    if (!window) return FALSE;
    const auto press = translateKey(event->keyval, event->state);
    const bool commandKey = (press.modifiers & (appkit::modifier::command | appkit::modifier::option)) != 0;
    // Text goes through the input method, so that dead keys and compositions work; keys with Command or
    // Option are the model's key equivalents and bindings.
    if (!commandKey && self->firstResponderEditsText()) {
        self->placeInputMethod();
        if (gtk_im_context_filter_keypress(self->m_inputMethod, event)) {
            self->m_server.noteActivity();
            return TRUE;
        }
    }
    auto sent = appkit::Event::key(press.keyCode, press.characters, press.modifiers);
    sent.charactersIgnoringModifiers = press.charactersIgnoringModifiers;
    sent.type = event->type == GDK_KEY_PRESS ? appkit::EventType::keyDown : appkit::EventType::keyUp;
    sent.timestamp = event->time / 1000.0;
    if (press.characters.empty() && press.keyCode == 0xFFFF) return TRUE;
    self->send(sent);
    return TRUE;
}

void ScreenWindow::onCommit(GtkIMContext*, const gchar* text, gpointer data) {
    auto* self = static_cast<ScreenWindow*>(data);
    if (auto window = self->m_window.lock()) window->inputText(text);
    self->m_server.noteActivity();
}

void ScreenWindow::onPreeditChanged(GtkIMContext* context, gpointer data) {
    auto* self = static_cast<ScreenWindow*>(data);
    gchar* text = nullptr;
    gint caret = 0;
    gtk_im_context_get_preedit_string(context, &text, nullptr, &caret);
    if (auto window = self->m_window.lock())
        window->inputMarkedText(text ? text : "", static_cast<std::size_t>(std::max(0, caret)));
    g_free(text);
    self->m_server.noteActivity();
}

gboolean ScreenWindow::onFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
    auto* self = static_cast<ScreenWindow*>(data);
    gtk_im_context_focus_in(self->m_inputMethod);
    if (auto window = self->m_window.lock(); window && !window->isKeyWindow()) {
        window->makeKeyWindow();
        window->makeMainWindow();
        self->m_server.noteActivity();
    }
    return FALSE;
}

gboolean ScreenWindow::onFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
    gtk_im_context_focus_out(static_cast<ScreenWindow*>(data)->m_inputMethod);
    return FALSE;
}

gboolean ScreenWindow::onConfigure(GtkWidget*, GdkEvent*, gpointer data) {
    // Moved or mapped: where it is on the screen changed, which the view dump says.
    static_cast<ScreenWindow*>(data)->m_server.noteActivity();
    return FALSE;
}

gboolean ScreenWindow::onDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<ScreenWindow*>(data);
    // The window's own close path decides; it orders the window out, which takes it off the screen.
    if (auto window = self->m_window.lock()) window->performClose();
    self->m_server.noteActivity();
    return TRUE;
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

void ScreenWindow::onRealize(GtkWidget* widget, gpointer data) {
    auto* self = static_cast<ScreenWindow*>(data);
    gtk_im_context_set_client_window(self->m_inputMethod, gtk_widget_get_window(widget));
}

gboolean ScreenWindow::onQueryTooltip(GtkWidget*, gint x, gint y, gboolean, GtkTooltip* tooltip,
                                      gpointer data) {
    auto* self = static_cast<ScreenWindow*>(data);
    auto window = self->m_window.lock();
    if (!window) return FALSE;
    for (auto view = window->viewAt(self->toBase(x, y)); view; view = view->superview()) {
        if (view->toolTip().empty()) continue;
        gtk_tooltip_set_text(tooltip, view->toolTip().c_str());
        auto rect = self->toWidget(view->convertRectTo(view->bounds(), nullptr)).integral();
        GdkRectangle area{static_cast<int>(rect.minX()), static_cast<int>(rect.minY()),
                          static_cast<int>(rect.width()), static_cast<int>(rect.height())};
        gtk_tooltip_set_tip_area(tooltip, &area);
        return TRUE;
    }
    return FALSE;
}

void ScreenWindow::onPopoverClosed(GtkPopover*, gpointer data) {
    auto* self = static_cast<ScreenWindow*>(data);
    // A click outside a transient popover: the popover's own close path, after GTK is done with it.
    self->m_server.popoverClosedOnScreen(self->m_popover);
}

} // namespace screen
