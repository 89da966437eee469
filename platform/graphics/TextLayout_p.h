#pragma once

#include "graphics/AttributedString.h"
#include "graphics/Font.h"
#include "graphics/Geometry.h"
#include "graphics/TextGeometry.h"

#include <vector>

typedef struct _cairo cairo_t;

namespace graphics {

// The one text engine behind measuring and drawing: Pango over a private fontconfig configuration that
// holds only the pinned font files, unhinted, so that the same text measures the same everywhere.
// Measuring and drawing share one layout routine, so what is drawn is what was measured.
class TextLayout {
public:
    static Rect measure(const AttributedString& string, Size size, DrawingOptions options);
    static Size naturalSize(const AttributedString& string);
    static FontMetrics metrics(const Font& font);
    static std::string filePath(const Font& font);

    // Draws with the layout box's top-left at the cairo origin, y growing downward (without line
    // fragment origin, the first baseline at the origin), clipped to the box width for clipping line
    // breaks. A box dimension of 0 or less means no limit.
    static void draw(cairo_t* cairo, const AttributedString& string, Size box, DrawingOptions options);
    // The lines draw() shows, each with its caret places, in the coordinates draw() uses.
    static std::vector<TextGeometry::Line> lines(const AttributedString& string, Size box,
                                                 DrawingOptions options);
};

} // namespace graphics
