#include "ScreenSurface.h"

#include "GtkWindowServer.h"
#include "ScreenCoordinates.h"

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

// Names the surface on its toplevel's GdkWindow.
constexpr char invalidTargetKey[] = "velloran-screen-surface";

} // namespace

ScreenSurface::ScreenSurface(GtkWindowServer& server, const Weak<appkit::Window>& window, GtkWidget* area)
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
        }
        g_signal_handlers_disconnect_by_data(m_toplevel, this);
    }
    if (m_damage) cairo_region_destroy(m_damage);
    if (m_invalid) cairo_region_destroy(m_invalid);
}

void ScreenSurface::attachToplevel(GtkWidget* toplevel) {
    m_toplevel = toplevel;
    m_invalid = cairo_region_create();
    g_signal_connect(m_toplevel, "realize", G_CALLBACK(onToplevelRealize), this);
    g_signal_connect(m_toplevel, "draw", G_CALLBACK(onToplevelDraw), this);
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
    auto widget = areaFromBase(displayHeight(), area);
    gtk_widget_queue_draw_area(m_area, static_cast<int>(widget.minX()), static_cast<int>(widget.minY()),
                               static_cast<int>(widget.width()), static_cast<int>(widget.height()));
}

void ScreenSurface::movePixels(const cairo_rectangle_int_t& to, int dx, int dy) {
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
}

void ScreenSurface::onInvalidate(GdkWindow* window, cairo_region_t* region) {
    if (auto* self = static_cast<ScreenSurface*>(g_object_get_data(G_OBJECT(window), invalidTargetKey)))
        cairo_region_union(self->m_invalid, region);
}

gboolean ScreenSurface::onToplevelDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* self = static_cast<ScreenSurface*>(data);
    // Unbuffered, GTK hands the whole window over: what it was asked to paint is what changes.
    if (!cairo_region_is_empty(self->m_invalid)) {
        gdk_cairo_region(cr, self->m_invalid);
        cairo_clip(cr);
        cairo_region_destroy(self->m_invalid);
        self->m_invalid = cairo_region_create();
    }
    return FALSE;
}

std::unique_ptr<graphics::CairoContext> ScreenSurface::makeBacking(graphics::Size size, int scale) const {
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

bool ScreenSurface::render(appkit::Window& window, cairo_t* shownThrough) {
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

void ScreenSurface::present(cairo_t* cr) {
    const double scale = m_backing->scale();
    cairo_save(cr);
    cairo_scale(cr, 1.0 / scale, 1.0 / scale);
    cairo_set_source_surface(cr, m_backing->cairoSurface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
}

void ScreenSurface::queueBeyond(cairo_t* cr, const cairo_region_t* damage) {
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
