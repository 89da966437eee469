// Paints the bundled sample photo: a harbour at dusk, drawn from shapes so that the project owns every
// pixel of it. tools/make_sample_photo then tags it with the engine.
#include <graphics/CairoContext.h>
#include <graphics/Color.h>
#include <graphics/ImageCodec.h>
#include <graphics/Path.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace graphics;

namespace {

// At t = 0 this gives a, at 1 it gives b; the result is opaque whatever alpha the two have.
Color mix(const Color& a, const Color& b, double t) {
    return Color::rgb(a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
                      a.blue + (b.blue - a.blue) * t, 1);
}

// Stacks flat bands from minY upward. Dividing by bands - 1 gives the last band exactly the top
// colour. Each band is one unit taller than its share, so the next overlaps it and no seam shows:
// 300 units of water make steps of 1.5, drawn 2.5 high.
void gradient(GraphicsContext& context, Rect area, const Color& bottom, const Color& top) {
    const int bands = 200;
    for (int i = 0; i < bands; ++i) {
        double t = double(i) / (bands - 1);
        context.setFillColor(mix(bottom, top, t));
        context.fill(Rect(area.minX(), area.minY() + area.size.height * i / bands, area.size.width,
                          area.size.height / bands + 1));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-sample-photo OUTPUT.jpg\n");
        return 2;
    }
    // y grows upward here, so the water fills 0 to 300 and the sky 300 to 800.
    const double width = 1200, height = 800, horizon = 300;
    auto context = CairoContext::createImageSurface(width, height);

    gradient(*context, Rect(0, horizon, width, height - horizon), Color::rgb(0.98, 0.62, 0.36, 1),
             Color::rgb(0.18, 0.24, 0.52, 1));
    context->setFillColor(Color::rgb(1.0, 0.86, 0.55, 1));
    context->fillEllipse(Rect(760, horizon - 40, 130, 130));
    // Painted after the sun, which spans y 260 to 390, so that the water hides its part below the
    // horizon.
    gradient(*context, Rect(0, 0, width, horizon), Color::rgb(0.05, 0.12, 0.25, 1),
             Color::rgb(0.35, 0.32, 0.42, 1));
    // Reflections of the sun on the water.
    for (int i = 0; i < 14; ++i) {
        // Centred under the sun at x = 825, the streaks narrow from 150 to 33 and fade from 0.55
        // to 0.095 on the way down; from i = 16 on, the alpha would be negative.
        double w = 150 - i * 9.0;
        context->setFillColor(Color::rgb(1.0, 0.8, 0.5, 0.55 - i * 0.035));
        context->fill(Rect(825 - w / 2, horizon - 12 - i * 18, w, 5));
    }
    // Hills on the far shore.
    Path hills;
    hills.moveTo({0, horizon});
    // The width is a multiple of the step, so the last point lands on the right edge. Two sines of
    // different period make the ridge uneven; it starts at 340 for x = 0.
    for (int x = 0; x <= int(width); x += 20)
        hills.lineTo({double(x), horizon + 40 + 28 * std::sin(x / 140.0) + 14 * std::sin(x / 37.0)});
    hills.lineTo({width, horizon});
    hills.close();
    context->setFillColor(Color::rgb(0.16, 0.17, 0.28, 1));
    context->fillPath(hills);
    // A sailing boat.
    Path hull;
    hull.moveTo({300, 190});
    hull.lineTo({470, 190});
    hull.lineTo({440, 160});
    hull.lineTo({330, 160});
    hull.close();
    context->setFillColor(Color::rgb(0.08, 0.08, 0.1, 1));
    context->fillPath(hull);
    // The mast, standing on the deck at y = 190, takes the hull's fill colour, which is still set.
    context->fill(Rect(384, 190, 5, 190));
    Path sail;
    sail.moveTo({392, 200});
    sail.lineTo({392, 370});
    sail.lineTo({470, 210});
    sail.close();
    context->setFillColor(Color::rgb(0.93, 0.9, 0.84, 1));
    context->fillPath(sail);

    auto jpeg = encodeJPEG(context->bitmap(), 0.85);
    writeImageData(argv[1], jpeg);
    return 0;
}
