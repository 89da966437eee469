/*
 * Carries paths, colours and pixels between this library's own types and Cairo. Bitmap rows hold
 * straight-alpha RGBA bytes, while a Cairo ARGB32 surface holds premultiplied 32-bit words with
 * alpha in the top byte, so the two surface functions reorder the channels and multiply or divide
 * by alpha.
 */
#include "graphics/CairoSupport_p.h"

#include "graphics/ImageError.h"

#include <cstring>

namespace graphics {

// Adds to the context's current path without starting a new one, so whatever path is already there
// stays part of the result. The points pass through the context's transform as they are added.
void appendCairoPath(cairo_t* cairo, const Path& path) {
    for (const Path::Element& element : path.elements()) {
        switch (element.kind) {
        case Path::ElementKind::moveTo:
            cairo_move_to(cairo, element.points[0].x, element.points[0].y);
            break;
        case Path::ElementKind::lineTo:
            cairo_line_to(cairo, element.points[0].x, element.points[0].y);
            break;
        case Path::ElementKind::curveTo:
            cairo_curve_to(cairo, element.points[0].x, element.points[0].y, element.points[1].x,
                           element.points[1].y, element.points[2].x, element.points[2].y);
            break;
        case Path::ElementKind::close:
            cairo_close_path(cairo);
            break;
        }
    }
}

void setCairoColor(cairo_t* cairo, const Color& given, double alpha) {
    // A named colour kept from before a change of appearance draws as the new one.
    const Color color = given.resolved();
    // The extra alpha scales the colour's own: 0.85 drawn at 0.5 gives 0.425. Cairo takes straight
    // components here and premultiplies them itself.
    cairo_set_source_rgba(cairo, color.red, color.green, color.blue, color.alpha * alpha);
}

cairo_surface_t* createCairoSurface(const Bitmap& bitmap) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    // A failed creation comes back as a surface in an error state, not as null, so the caller has
    // to look at its status.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < bitmap.height; ++y) {
        // The stride counts bytes and may exceed width * 4, so each row is found from the byte
        // pointer before the cast to words.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        const std::uint8_t* p = bitmap.pixel(0, y);
        for (int x = 0; x < bitmap.width; ++x, p += 4) {
            std::uint32_t a = p[3];
            // Opaque pixels, all of a movie's frame and most of a photo's, need no premultiplying.
            if (a == 255) {
                row[x] = 0xFF000000u | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
                continue;
            }
            // Adding 127 before dividing by 255 rounds to the nearest value: 101 at alpha 128 is
            // 12928, and 13055 / 255 gives 51 where plain division would give 50.
            std::uint32_t r = (p[0] * a + 127) / 255;
            std::uint32_t g = (p[1] * a + 127) / 255;
            std::uint32_t b = (p[2] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Cairo must be told of pixels written behind its back, or it may go on using what it had
    // cached.
    cairo_surface_mark_dirty(surface);
    return surface;
}

Bitmap bitmapFromCairoSurface(cairo_surface_t* surface) {
    // Finishes pending drawing, so that the memory read below holds it.
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t v = row[x];
            std::uint32_t a = v >> 24;
            std::uint8_t* out = bitmap.pixel(x, y);
            // Undoes the premultiplying with rounding: 51 at alpha 128 gives (13005 + 64) / 128 =
            // 102, so a trip there and back can shift a channel slightly. Alpha 0 has no colour
            // left to recover and would divide by zero, so it gives 0; the cap keeps a channel
            // larger than its alpha from wrapping in the byte.
            auto channel = [a](std::uint32_t c) {
                return a == 0
                           ? std::uint8_t(0)
                           : static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
            };
            out[0] = channel((v >> 16) & 0xFF);
            out[1] = channel((v >> 8) & 0xFF);
            out[2] = channel(v & 0xFF);
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    return bitmap;
}

} // namespace graphics
