#include "ScreenSurface.h"

#include "ScreenCoordinates.h"
#include "ScreenServices.h"

#include <gdk/gdkx.h>

#include <appkit/TableView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <foundation/Joined.h>
#include <foundation/Log.h>

#include <graphics/Color.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace screen {

namespace {

// The most the scratch image holds: a band of a wide window's rows at a time, so that a window's first
// frame faults in a few hundred pages, not thousands.
constexpr std::int64_t bandBytes = std::int64_t{2} << 20;

// Names the surface on its toplevel's GdkWindow.
constexpr char invalidTargetKey[] = "velloran-screen-surface";

// Adds a rectangle of y-down points to a region of the base coordinates, rounded out to whole points.
void addInBase(cairo_region_t* to, double height, double x, double y, double width, double high) {
    const double x0 = std::floor(x);
    const double y0 = std::floor(height - (y + high));
    const cairo_rectangle_int_t piece{static_cast<int>(x0), static_cast<int>(y0),
                                      static_cast<int>(std::ceil(x + width) - x0),
                                      static_cast<int>(std::ceil(height - y) - y0)};
    if (piece.width > 0 && piece.height > 0) cairo_region_union_rectangle(to, &piece);
}

void tileVisibleTables(const Ref<appkit::View>& view) {
    if (!view || view->isHidden()) return;
    if (auto table = foundation::dynamicCast<appkit::TableView>(view)) table->tileIfNeeded();
    for (const auto& subview : view->subviews())
        tileVisibleTables(subview);
}

// Lays the window out and fills its tables' visible rows, as a display pass does before drawing.
void prepareForDisplay(appkit::Window& window) {
    window.layoutIfNeeded();
    if (auto content = window.contentView()) tileVisibleTables(content);
}

} // namespace

ScreenSurface::ScreenSurface(ScreenServices& server, const Weak<appkit::Window>& window, GtkWidget* area)
    : m_server(server), m_window(window), m_area(area) {
    m_damage = cairo_region_create();
    // A test-only switch, for finding changes the model does not report.
    if (const char* check = std::getenv("VL_SCREEN_CHECK_DAMAGE")) m_checkDamage = std::string(check) == "1";
}

ScreenSurface::~ScreenSurface() {
    if (m_toplevel) {
        if (GdkWindow* gdk = gtk_widget_get_window(m_toplevel)) {
            gdk_window_set_invalidate_handler(gdk, nullptr);
            g_object_set_data(G_OBJECT(gdk), invalidTargetKey, nullptr);
            if (m_filtering) gdk_window_remove_filter(gdk, &onServerEvent, this);
            if (m_copyGC) XFreeGC(GDK_WINDOW_XDISPLAY(gdk), m_copyGC);
        }
        g_signal_handlers_disconnect_by_data(m_toplevel, this);
    }
    if (m_damage) cairo_region_destroy(m_damage);
    if (m_invalid) cairo_region_destroy(m_invalid);
    if (m_paintedAtOnce) cairo_region_destroy(m_paintedAtOnce);
}

void ScreenSurface::attachToplevel(GtkWidget* toplevel) {
    m_toplevel = toplevel;
    m_invalid = cairo_region_create();
    m_paintedAtOnce = cairo_region_create();
    g_signal_connect(m_toplevel, "realize", G_CALLBACK(onToplevelRealize), this);
}

cairo_region_t* ScreenSurface::unpaintedInBase(double height) const {
    // m_invalid is in the toplevel's coordinates, y down.
    GtkAllocation allocation;
    gtk_widget_get_allocation(m_area, &allocation);
    cairo_region_t* unpainted = cairo_region_create();
    for (int i = 0; i < cairo_region_num_rectangles(m_invalid); ++i) {
        cairo_rectangle_int_t piece;
        cairo_region_get_rectangle(m_invalid, i, &piece);
        addInBase(unpainted, height, piece.x - allocation.x, piece.y - allocation.y, piece.width,
                  piece.height);
    }
    return unpainted;
}

double ScreenSurface::displayHeight() const {
    auto window = m_window.lock();
    return window ? window->displaySize().height : 0;
}

void ScreenSurface::invalidate(const graphics::Rect& rect) {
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
    auto widget = areaFromBase(displayHeight(), base);
    gtk_widget_queue_draw_area(m_area, static_cast<int>(widget.minX()), static_cast<int>(widget.minY()),
                               static_cast<int>(widget.width()), static_cast<int>(widget.height()));
}

void ScreenSurface::scroll(const graphics::Rect& rect, graphics::Size offset) {
    auto window = m_window.lock();
    if (!window || !m_area || m_drawing) return;
    const auto size = window->displaySize();
    const auto area = rect.intersection({{0, 0}, size});
    if (area.isNull() || area.isEmpty()) return;
    const double pixelsHigh = size.height * m_drawnScale;
    const bool whole = area.integral() == area && std::round(offset.width) == offset.width &&
                       std::round(offset.height) == offset.height && std::round(pixelsHigh) == pixelsHigh;
    // Inside a frame's layout, or with nothing shown yet, or by a part of a point: drawn again.
    if (m_preparing || m_drawnScale == 0 || m_drawnSize != size || !whole ||
        std::abs(offset.width) >= area.width() || std::abs(offset.height) >= area.height()) {
        invalidate(rect);
        return;
    }
    const int dx = static_cast<int>(offset.width);
    const int dy = static_cast<int>(offset.height);
    const cairo_rectangle_int_t moved{static_cast<int>(area.minX()), static_cast<int>(area.minY()),
                                      static_cast<int>(area.width()), static_cast<int>(area.height())};
    // What stays in sight, where it goes; the rest of the rectangle comes into sight.
    cairo_region_t* kept = cairo_region_create_rectangle(&moved);
    cairo_region_translate(kept, dx, dy);
    cairo_region_intersect_rectangle(kept, &moved);
    cairo_rectangle_int_t to;
    cairo_region_get_extents(kept, &to);
    if (!movePixels(to, dx, dy)) {
        cairo_region_destroy(kept);
        invalidate(rect);
        return;
    }
    // Damage not drawn yet moves with what it covers.
    cairo_region_t* inside = cairo_region_copy(m_damage);
    cairo_region_intersect_rectangle(inside, &moved);
    cairo_region_subtract_rectangle(m_damage, &moved);
    cairo_region_translate(inside, dx, dy);
    cairo_region_intersect_rectangle(inside, &moved);
    cairo_region_union(m_damage, inside);
    cairo_region_destroy(inside);
    // What GTK has yet to paint (an exposure, say) shows nothing worth moving: where it goes is drawn too.
    if (!cairo_region_is_empty(m_invalid)) {
        cairo_region_t* unpainted = unpaintedInBase(static_cast<double>(std::lround(size.height)));
        cairo_region_intersect_rectangle(unpainted, &moved);
        cairo_region_translate(unpainted, dx, dy);
        cairo_region_intersect_rectangle(unpainted, &moved);
        cairo_region_union(m_damage, unpainted);
        cairo_region_destroy(unpainted);
    }
    cairo_region_t* uncovered = cairo_region_create_rectangle(&moved);
    cairo_region_subtract(uncovered, kept);
    cairo_region_union(m_damage, uncovered);
    cairo_region_destroy(uncovered);
    cairo_region_destroy(kept);
    auto widget = areaFromBase(displayHeight(), area);
    gtk_widget_queue_draw_area(m_area, static_cast<int>(widget.minX()), static_cast<int>(widget.minY()),
                               static_cast<int>(widget.width()), static_cast<int>(widget.height()));
}

bool ScreenSurface::movePixels(const cairo_rectangle_int_t& to, int dx, int dy) {
    // The window's own pixels move, on the X server.
    GdkWindow* gdk = m_toplevel ? gtk_widget_get_window(m_toplevel) : nullptr;
    if (!gdk || !GDK_IS_X11_WINDOW(gdk) || !gtk_widget_get_mapped(m_area) || !m_invalid) return false;
    const int scale = m_drawnScale;
    GtkAllocation allocation;
    gtk_widget_get_allocation(m_area, &allocation);
    const double height = displayHeight();
    // In the X window's pixels, y down.
    const int left = (allocation.x + to.x) * scale;
    const int top = (allocation.y + static_cast<int>(std::lround(height)) - (to.y + to.height)) * scale;
    Display* display = GDK_WINDOW_XDISPLAY(gdk);
    const Window xid = GDK_WINDOW_XID(gdk);
    if (!m_copyGC) {
        XGCValues values{};
        values.graphics_exposures = True;
        m_copyGC = XCreateGC(display, xid, GCGraphicsExposures, &values);
    }
    // What the source lacks on the server (covered by another window, say) comes back as exposures.
    XCopyArea(display, xid, xid, m_copyGC, left - dx * scale, top + dy * scale,
              static_cast<unsigned>(to.width * scale), static_cast<unsigned>(to.height * scale), left, top);
    if (m_shown) moveImagePixels(m_shown->cairoSurface(), m_shown->size().height, scale, to, dx, dy);
    return true;
}

GdkFilterReturn ScreenSurface::onServerEvent(GdkXEvent* xevent, GdkEvent*, gpointer data) {
    auto* event = static_cast<XEvent*>(xevent);
    auto* self = static_cast<ScreenSurface*>(data);
    if (event->type == GraphicsExpose) {
        const auto& exposed = event->xgraphicsexpose;
        self->copyExposed({exposed.x, exposed.y, exposed.width, exposed.height});
        return GDK_FILTER_REMOVE;
    }
    if (event->type == Expose) {
        const auto& exposed = event->xexpose;
        if (self->paintedSince(exposed.serial, {exposed.x, exposed.y, exposed.width, exposed.height}))
            return GDK_FILTER_REMOVE;
    }
    return GDK_FILTER_CONTINUE;
}

void ScreenSurface::copyExposed(const cairo_rectangle_int_t& exposed) {
    GtkAllocation allocation;
    gtk_widget_get_allocation(m_area, &allocation);
    const int scale = std::max(1, m_drawnScale);
    // Whole points of the drawing area, rounded out, then into the base coordinates.
    const double x0 = std::floor(static_cast<double>(exposed.x) / scale) - allocation.x;
    const double y0 = std::floor(static_cast<double>(exposed.y) / scale) - allocation.y;
    const double x1 = std::ceil(static_cast<double>(exposed.x + exposed.width) / scale) - allocation.x;
    const double y1 = std::ceil(static_cast<double>(exposed.y + exposed.height) / scale) - allocation.y;
    invalidate({x0, displayHeight() - y1, x1 - x0, y1 - y0});
}

bool ScreenSurface::paintedSince(unsigned long serial, const cairo_rectangle_int_t& exposed) {
    if (cairo_region_is_empty(m_paintedAtOnce)) return false;
    // Request numbers wrap; the difference says which came first.
    if (static_cast<long>(serial - m_paintedAtOnceSince) >= 0) {
        // Painted before this exposure, perhaps where the X server showed nothing yet: it and every later
        // one are drawn again.
        cairo_region_destroy(m_paintedAtOnce);
        m_paintedAtOnce = cairo_region_create();
        return false;
    }
    return cairo_region_contains_rectangle(m_paintedAtOnce, &exposed) == CAIRO_REGION_OVERLAP_IN;
}

void ScreenSurface::paintingAtOnce(const GtkAllocation& allocation, const cairo_rectangle_int_t& pixels,
                                   int scale) {
    if (!m_invalid) return;
    // What GTK was asked to paint there before is painted now: its next frame leaves it be. Only whole
    // points, as GTK asks in points.
    const int left = allocation.x + (pixels.x + scale - 1) / scale;
    const int top = allocation.y + (pixels.y + scale - 1) / scale;
    const int right = allocation.x + (pixels.x + pixels.width) / scale;
    const int bottom = allocation.y + (pixels.y + pixels.height) / scale;
    if (right > left && bottom > top) {
        const cairo_rectangle_int_t points{left, top, right - left, bottom - top};
        cairo_region_subtract_rectangle(m_invalid, &points);
    }
    GdkWindow* gdk = gtk_widget_get_window(m_toplevel);
    if (!m_filtering || !gdk || !GDK_IS_X11_WINDOW(gdk)) return;
    if (cairo_region_is_empty(m_paintedAtOnce)) m_paintedAtOnceSince = NextRequest(GDK_WINDOW_XDISPLAY(gdk));
    const cairo_rectangle_int_t windowPixels{allocation.x * scale + pixels.x, allocation.y * scale + pixels.y,
                                             pixels.width, pixels.height};
    cairo_region_union_rectangle(m_paintedAtOnce, &windowPixels);
}

void ScreenSurface::moveImagePixels(cairo_surface_t* surface, double pointsHigh, int scale,
                                    const cairo_rectangle_int_t& to, int dx, int dy) {
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Where the base coordinates' top is in the image's pixels, which the checks before made whole.
    const int pixelHeight = static_cast<int>(std::lround(pointsHigh * scale));
    unsigned char* data = cairo_image_surface_get_data(surface);
    // The image runs down from its top-left corner in pixels; the base coordinates run up.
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

bool ScreenSurface::hasPendingDamage() const {
    return !cairo_region_is_empty(m_damage);
}

void ScreenSurface::invalidateAll() {
    auto window = m_window.lock();
    if (!window) return;
    invalidate({{0, 0}, window->displaySize()});
}

void ScreenSurface::onToplevelRealize(GtkWidget* widget, gpointer data) {
    GdkWindow* gdk = gtk_widget_get_window(widget);
    if (!gdk) return;
    g_object_set_data(G_OBJECT(gdk), invalidTargetKey, data);
    gdk_window_set_invalidate_handler(gdk, &onInvalidate);
    if (GDK_IS_X11_WINDOW(gdk)) {
        auto* self = static_cast<ScreenSurface*>(data);
        gdk_window_add_filter(gdk, &onServerEvent, self);
        self->m_filtering = true;
    }
}

void ScreenSurface::onInvalidate(GdkWindow* window, cairo_region_t* region) {
    if (auto* self = static_cast<ScreenSurface*>(g_object_get_data(G_OBJECT(window), invalidTargetKey)))
        cairo_region_union(self->m_invalid, region);
}

int ScreenScratch::rowsFor(int pixelWidth, int scale) const {
    const int wide = std::max(pixelWidth, m_context ? m_context->pixelWidth() : 0);
    const auto rows = static_cast<int>(bandBytes / (4 * static_cast<std::int64_t>(std::max(1, wide))));
    return std::max(scale, rows / scale * scale);
}

graphics::CairoContext& ScreenScratch::context(GdkWindow* like, int pixelWidth, int pixelHeight, int scale) {
    // Whole points, so that the pieces drawn in it stay on whole pixels.
    const int width = (std::max(1, pixelWidth) + scale - 1) / scale;
    const int height = (std::max(1, pixelHeight) + scale - 1) / scale;
    if (m_context && m_context->scale() == scale && m_context->size().width >= width &&
        m_context->size().height >= height)
        return *m_context;
    // Grown to the largest piece asked for yet, so that windows of a few sizes share it.
    const double wide =
        std::max<double>(width, m_context && m_context->scale() == scale ? m_context->size().width : 0);
    const double high =
        std::max<double>(height, m_context && m_context->scale() == scale ? m_context->size().height : 0);
    m_context.reset();
    cairo_surface_t* image = like ? gdk_window_create_similar_image_surface(like, CAIRO_FORMAT_ARGB32,
                                                                            static_cast<int>(wide) * scale,
                                                                            static_cast<int>(high) * scale, 1)
                                  : nullptr;
    if (image && cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_get_type(image) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_image_surface_get_format(image) == CAIRO_FORMAT_ARGB32)
        m_context = graphics::CairoContext::forImageSurface(image, wide, high, scale);
    if (image) cairo_surface_destroy(image);
    if (!m_context) m_context = graphics::CairoContext::createImageSurface(wide, high, scale);
    return *m_context;
}

bool ScreenSurface::draw(appkit::Window& window, cairo_t* cr, bool withinFrame) {
    const auto size = window.displaySize();
    const int scale = std::max(1, gtk_widget_get_scale_factor(m_area));
    window.setBackingScaleFactor(scale);
    if (m_drawnSize != size || m_drawnScale != scale) {
        m_drawnSize = size;
        m_drawnScale = scale;
        m_shown = m_checkDamage ? graphics::CairoContext::createImageSurface(size.width, size.height, scale)
                                : nullptr;
        if (m_paintedAtOnce) {
            cairo_region_destroy(m_paintedAtOnce);
            m_paintedAtOnce = cairo_region_create();
        }
        invalidateAll();
    }
    const bool changes = hasPendingDamage();
    // What GTK was asked to paint since its last frame, which the window no longer shows, within what the
    // frame may paint: in whole points of the base coordinates. The frame's clip alone is no guide, as GTK
    // hands an unbuffered window over whole.
    cairo_region_t* asked = cairo_region_create();
    if (withinFrame) {
        cairo_region_t* clipped = cairo_region_create();
        cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
        if (clip && clip->status == CAIRO_STATUS_SUCCESS) {
            for (int i = 0; i < clip->num_rectangles; ++i)
                addInBase(clipped, size.height, clip->rectangles[i].x, clip->rectangles[i].y,
                          clip->rectangles[i].width, clip->rectangles[i].height);
        } else {
            double x1 = 0;
            double y1 = 0;
            double x2 = 0;
            double y2 = 0;
            cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
            addInBase(clipped, size.height, x1, y1, x2 - x1, y2 - y1);
        }
        if (clip) cairo_rectangle_list_destroy(clip);
        if (m_invalid) {
            cairo_region_t* unpainted = unpaintedInBase(size.height);
            cairo_region_union(asked, unpainted);
            cairo_region_destroy(unpainted);
            cairo_region_destroy(m_invalid);
            m_invalid = cairo_region_create();
            cairo_region_intersect(asked, clipped);
        } else {
            cairo_region_union(asked, clipped);
        }
        cairo_region_destroy(clipped);
        const cairo_rectangle_int_t bounds{0, 0, static_cast<int>(std::ceil(size.width)),
                                           static_cast<int>(std::ceil(size.height))};
        cairo_region_intersect_rectangle(asked, &bounds);
    }
    if (!changes && cairo_region_is_empty(asked)) {
        cairo_region_destroy(asked);
        return false;
    }
    // Laying out may damage more; drawing itself damages nothing, or frames would follow frames.
    if (changes) {
        m_preparing = true;
        prepareForDisplay(window);
        m_preparing = false;
    }
    cairo_region_t* damage = m_damage;
    m_damage = cairo_region_create();
    if (withinFrame) {
        keepBeyond(cr, damage);
        cairo_region_union(damage, asked);
    }
    cairo_region_destroy(asked);
    // Many small pieces cost more in walks of the tree than their union costs in pixels.
    constexpr int mostPieces = 6;
    if (cairo_region_num_rectangles(damage) > mostPieces) {
        cairo_rectangle_int_t extents;
        cairo_region_get_extents(damage, &extents);
        cairo_region_destroy(damage);
        damage = cairo_region_create_rectangle(&extents);
    }
    m_drawing = true;
    GtkAllocation allocation;
    gtk_widget_get_allocation(m_area, &allocation);
    for (int i = 0; i < cairo_region_num_rectangles(damage); ++i) {
        cairo_rectangle_int_t piece;
        cairo_region_get_rectangle(damage, i, &piece);
        // Into the window's pixels, y down, whole, within the window.
        const double top = (size.height - (piece.y + piece.height)) * scale;
        const int x0 = std::max(0, piece.x * scale);
        const int y0 = std::max(0, static_cast<int>(std::floor(top)));
        const int x1 =
            std::min(static_cast<int>(std::ceil(size.width * scale)), (piece.x + piece.width) * scale);
        const int y1 = std::min(static_cast<int>(std::ceil(size.height * scale)),
                                static_cast<int>(std::ceil(top + piece.height * scale)));
        if (x1 <= x0 || y1 <= y0) continue;
        if (!withinFrame) paintingAtOnce(allocation, {x0, y0, x1 - x0, y1 - y0}, scale);
        // In bands of rows: a small scratch image costs less to fault in than another walk of the views.
        const int rows = m_server.scratch().rowsFor(x1 - x0, scale);
        for (int band = y0; band < y1; band += rows)
            drawPiece(window, cr, {x0, band, x1 - x0, std::min(rows, y1 - band)}, scale);
    }
    cairo_region_destroy(damage);
    if (m_checkDamage && m_shown && !hasPendingDamage()) checkDamage(window, scale);
    m_drawing = false;
    return changes;
}

void ScreenSurface::drawPiece(appkit::Window& window, cairo_t* cr, const cairo_rectangle_int_t& pixels,
                              int scale) {
    const double height = window.displaySize().height;
    auto& scratch =
        m_server.scratch().context(gtk_widget_get_window(m_area), pixels.width, pixels.height, scale);
    cairo_surface_t* image = scratch.cairoSurface();
    // Until the X server has taken the last piece painted from it.
    cairo_surface_flush(image);
    // The piece in the base coordinates, its pixels at the scratch image's top-left corner.
    const graphics::Rect rect{
        static_cast<double>(pixels.x) / scale, height - static_cast<double>(pixels.y + pixels.height) / scale,
        static_cast<double>(pixels.width) / scale, static_cast<double>(pixels.height) / scale};
    scratch.saveGState();
    scratch.translateBy(-rect.minX(), scratch.size().height - height + static_cast<double>(pixels.y) / scale);
    scratch.clip(rect);
    scratch.setFillColor(graphics::Color::windowBackgroundColor());
    scratch.fill(rect);
    window.display(scratch, rect);
    scratch.restoreGState();
    cairo_surface_flush(image);
    auto paint = [&](cairo_t* onto) {
        cairo_save(onto);
        cairo_rectangle(onto, pixels.x, pixels.y, pixels.width, pixels.height);
        cairo_clip(onto);
        cairo_set_source_surface(onto, image, pixels.x, pixels.y);
        cairo_pattern_set_filter(cairo_get_source(onto), CAIRO_FILTER_NEAREST);
        cairo_set_operator(onto, CAIRO_OPERATOR_SOURCE);
        cairo_paint(onto);
        cairo_restore(onto);
    };
    cairo_save(cr);
    cairo_scale(cr, 1.0 / scale, 1.0 / scale);
    paint(cr);
    cairo_restore(cr);
    if (m_shown) {
        cairo_t* copy = cairo_create(m_shown->cairoSurface());
        paint(copy);
        cairo_destroy(copy);
    }
}

void ScreenSurface::keepBeyond(cairo_t* cr, cairo_region_t* damage) {
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    // A clip of no rectangles: all of the damage is drawn, and the clip shows what it can.
    if (!clip || clip->status != CAIRO_STATUS_SUCCESS) {
        if (clip) cairo_rectangle_list_destroy(clip);
        return;
    }
    cairo_region_t* beyond = cairo_region_create();
    const int height = static_cast<int>(std::lround(displayHeight()));
    const int pieces = cairo_region_num_rectangles(damage);
    for (int i = 0; i < pieces; ++i) {
        cairo_rectangle_int_t piece;
        cairo_region_get_rectangle(damage, i, &piece);
        // Into the drawing area's coordinates, which the clip is in.
        piece.y = height - piece.y - piece.height;
        cairo_region_union_rectangle(beyond, &piece);
    }
    for (int i = 0; i < clip->num_rectangles; ++i) {
        const auto& shown = clip->rectangles[i];
        const cairo_rectangle_int_t inside{
            static_cast<int>(std::ceil(shown.x)), static_cast<int>(std::ceil(shown.y)),
            static_cast<int>(std::floor(shown.width)), static_cast<int>(std::floor(shown.height))};
        cairo_region_subtract_rectangle(beyond, &inside);
    }
    cairo_rectangle_list_destroy(clip);
    // Only what lies on the drawing area can be painted in a later frame; the rest is never seen.
    GtkAllocation allocation;
    gtk_widget_get_allocation(m_area, &allocation);
    const cairo_rectangle_int_t area{0, 0, allocation.width, allocation.height};
    for (int i = 0; i < cairo_region_num_rectangles(beyond); ++i) {
        cairo_rectangle_int_t piece;
        cairo_region_get_rectangle(beyond, i, &piece);
        const cairo_rectangle_int_t base{piece.x, height - piece.y - piece.height, piece.width, piece.height};
        cairo_region_subtract_rectangle(damage, &base);
        cairo_region_t* later = cairo_region_create_rectangle(&piece);
        cairo_region_intersect_rectangle(later, &area);
        if (!cairo_region_is_empty(later)) {
            cairo_rectangle_int_t shown;
            cairo_region_get_extents(later, &shown);
            gtk_widget_queue_draw_area(m_area, shown.x, shown.y, shown.width, shown.height);
            // Back into the base coordinates: drawn in the frame that shows it.
            const cairo_rectangle_int_t kept{shown.x, height - shown.y - shown.height, shown.width,
                                             shown.height};
            cairo_region_union_rectangle(m_damage, &kept);
        }
        cairo_region_destroy(later);
    }
    cairo_region_destroy(beyond);
}

namespace {

// The innermost views (in window coordinates, y up) that meet a rectangle.
void viewsMeeting(const Ref<appkit::View>& view, const graphics::Rect& rect,
                  std::vector<std::string>& names) {
    if (!view || view->isHidden() || names.size() >= 6) return;
    const auto frame = view->convertRectTo(view->bounds(), nullptr);
    if (frame.intersection(rect).isEmpty()) return;
    const auto before = names.size();
    for (const auto& subview : view->subviews())
        viewsMeeting(subview, rect, names);
    if (names.size() == before) names.emplace_back(view->className());
}

} // namespace

void ScreenSurface::checkDamage(appkit::Window& window, int scale) {
    const auto size = window.displaySize();
    auto whole = graphics::CairoContext::createImageSurface(size.width, size.height, scale);
    whole->clear(graphics::Color::windowBackgroundColor());
    window.display(*whole);
    cairo_surface_t* shown = m_shown->cairoSurface();
    cairo_surface_flush(shown);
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
    std::vector<std::string> names;
    viewsMeeting(window.contentView(), missed, names);
    foundation::Log::warning("The screen missed a change of \"" + window.title() + "\" in [" +
                             std::to_string(missed.minX()) + ", " + std::to_string(missed.minY()) + ", " +
                             std::to_string(missed.width()) + ", " + std::to_string(missed.height()) +
                             "], over " + foundation::joined(names, ", "));
    // Shown right from now on, so that one miss is told once.
    cairo_t* copy = cairo_create(shown);
    cairo_set_source_surface(copy, expected, 0, 0);
    cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
    cairo_paint(copy);
    cairo_destroy(copy);
    cairo_surface_mark_dirty(shown);
    invalidateAll();
}

} // namespace screen
