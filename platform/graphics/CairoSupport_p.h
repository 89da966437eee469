#pragma once

#include "graphics/Bitmap.h"
#include "graphics/Color.h"
#include "graphics/Path.h"

#include <cairo.h>

namespace graphics {

void appendCairoPath(cairo_t* cairo, const Path& path);
void setCairoColor(cairo_t* cairo, const Color& color, double alpha = 1);
// A premultiplied copy of the bitmap, owned by the caller.
cairo_surface_t* createCairoSurface(const Bitmap& bitmap);
Bitmap bitmapFromCairoSurface(cairo_surface_t* surface);

} // namespace graphics
