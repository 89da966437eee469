/*
 * Keeps a table from symbol name to a builder that draws the symbol as vector paths. symbolDrawing
 * finds the builder, lets it append its strokes and fills to an empty list, and adds a line width
 * taken from the font weight, so the paths are the same at each weight and only the stroke
 * changes. isKnownSymbol and knownSymbolNames read the same table, so one new entry there serves
 * all three. Point size plays no part in the drawing; symbolSide deals with it separately.
 */
#include "graphics/SymbolImages_p.h"

#include <algorithm>
#include <functional>
#include <map>

namespace graphics {

namespace {

constexpr Point kCenter{0.5, 0.5};
// Leaves 0.08 between the ring and the edge of the square. The widest line is 0.15, at black
// weight, and half of it, 0.075, still fits.
constexpr double kRingRadius = 0.42;

using Builder = std::function<void(std::vector<SymbolPart>&)>;

Path ring() {
    return Path::oval({kCenter.x - kRingRadius, kCenter.y - kRingRadius, 2 * kRingRadius, 2 * kRingRadius});
}

Path dot(Point center, double radius) {
    return Path::oval({center.x - radius, center.y - radius, 2 * radius, 2 * radius});
}

// Joins the points in the order given. Closing adds the segment back to the first point, so the
// corner there gets a join instead of two line ends; an empty list gives an empty path.
Path polyline(std::initializer_list<Point> points, bool closed = false) {
    Path path;
    bool first = true;
    for (Point p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    if (closed) path.close();
    path.setLineCap(LineCap::round);
    path.setLineJoin(LineJoin::round);
    return path;
}

// Sets round caps and joins here so that lines, ovals and rounded rectangles match the polylines.
// The path comes by value, so the caller's copy is not changed.
void stroke(std::vector<SymbolPart>& parts, Path path) {
    path.setLineCap(LineCap::round);
    path.setLineJoin(LineJoin::round);
    parts.push_back({std::move(path), false});
}

void fill(std::vector<SymbolPart>& parts, Path path) {
    parts.push_back({std::move(path), true});
}

Path folderOutline() {
    return polyline({{0.08, 0.18}, {0.92, 0.18}, {0.92, 0.70}, {0.46, 0.70}, {0.38, 0.80}, {0.08, 0.80}},
                    true);
}

// The cut corner moves with the right edge: at 0.78 it runs from (0.58, 0.92) to (0.78, 0.72).
// Keep right above 0.42, or the top edge would run backwards past the left side.
Path documentOutline(double right = 0.78) {
    return polyline({{0.22, 0.08}, {0.22, 0.92}, {right - 0.2, 0.92}, {right, 0.72}, {right, 0.08}}, true);
}

Path heart(double inset = 0) {
    Path path;
    // Shrinks the heart about the centre of the square. An inset of 0.04 gives a scale of 0.92 and
    // moves the bottom tip from y 0.12 to 0.1504, which leaves the outlined heart room for its
    // line.
    double s = 1 - 2 * inset;
    auto p = [&](double x, double y) { return Point{inset + x * s, inset + y * s}; };
    // Runs from the bottom tip up the left side to the dip at (0.5, 0.72), then down the right.
    // The right half mirrors the left, with x as 1 minus x, so a point changed on one side needs
    // the same change on the other.
    path.moveTo(p(0.5, 0.12));
    path.curveTo(p(0.06, 0.56), p(0.28, 0.30), p(0.06, 0.42));
    path.curveTo(p(0.5, 0.72), p(0.06, 0.86), p(0.40, 0.94));
    path.curveTo(p(0.94, 0.56), p(0.60, 0.94), p(0.94, 0.86));
    path.curveTo(p(0.5, 0.12), p(0.94, 0.42), p(0.72, 0.30));
    path.close();
    return path;
}

// The local static is built on the first call, and C++ makes that safe across threads. std::less<>
// lets find take a string_view without building a string, and the map's order is the order in
// which knownSymbolNames lists the names.
const std::map<std::string, Builder, std::less<>>& builders() {
    static const std::map<std::string, Builder, std::less<>> table = {
        {"circle", [](auto& parts) { stroke(parts, ring()); }},
        {"checkmark.circle",
         [](auto& parts) {
             stroke(parts, ring());
             stroke(parts, polyline({{0.31, 0.50}, {0.44, 0.36}, {0.69, 0.64}}));
         }},
        {"checkmark",
         [](auto& parts) {
             stroke(parts, polyline({{0.15, 0.50}, {0.40, 0.22}, {0.85, 0.78}}));
         }},
        {"xmark.circle",
         [](auto& parts) {
             stroke(parts, ring());
             // The ends lie about 0.21 from the centre, half the ring's radius, so the cross stays
             // clear of the ring.
             stroke(parts, Path::line({0.35, 0.35}, {0.65, 0.65}));
             stroke(parts, Path::line({0.35, 0.65}, {0.65, 0.35}));
         }},
        {"xmark",
         [](auto& parts) {
             stroke(parts, Path::line({0.2, 0.2}, {0.8, 0.8}));
             stroke(parts, Path::line({0.2, 0.8}, {0.8, 0.2}));
         }},
        {"exclamationmark.circle",
         [](auto& parts) {
             stroke(parts, ring());
             // With y growing upward the bar stands above the dot; info.circle has them the other
             // way round.
             stroke(parts, Path::line({0.5, 0.70}, {0.5, 0.44}));
             fill(parts, dot({0.5, 0.30}, 0.05));
         }},
        {"info.circle",
         [](auto& parts) {
             stroke(parts, ring());
             fill(parts, dot({0.5, 0.70}, 0.05));
             stroke(parts, Path::line({0.5, 0.56}, {0.5, 0.28}));
         }},
        {"ellipsis",
         [](auto& parts) {
             for (double x : {0.2, 0.5, 0.8})
                 fill(parts, dot({x, 0.5}, 0.07));
         }},
        {"plus",
         [](auto& parts) {
             stroke(parts, Path::line({0.5, 0.15}, {0.5, 0.85}));
             stroke(parts, Path::line({0.15, 0.5}, {0.85, 0.5}));
         }},
        {"minus",
         [](auto& parts) {
             stroke(parts, Path::line({0.15, 0.5}, {0.85, 0.5}));
         }},
        {"tag",
         [](auto& parts) {
             stroke(parts,
                    polyline({{0.10, 0.55}, {0.45, 0.90}, {0.90, 0.90}, {0.90, 0.45}, {0.55, 0.10}}, true));
             // The hole is stroked, so it shows as open only while half the line is less than its
             // radius: 0.0375 of 0.06 at regular weight.
             stroke(parts, dot({0.72, 0.72}, 0.06));
         }},
        {"folder", [](auto& parts) { stroke(parts, folderOutline()); }},
        {"folder.badge.plus",
         [](auto& parts) {
             // The outline stays open at the lower right, between (0.62, 0.18) and (0.80, 0.50),
             // to make room for the plus centred on (0.80, 0.25).
             stroke(
                 parts,
                 polyline(
                     {{0.62, 0.18}, {0.06, 0.18}, {0.06, 0.70}, {0.40, 0.70}, {0.34, 0.80}, {0.06, 0.80}}));
             stroke(parts, polyline({{0.40, 0.70}, {0.80, 0.70}, {0.80, 0.50}}));
             stroke(parts, Path::line({0.80, 0.10}, {0.80, 0.40}));
             stroke(parts, Path::line({0.65, 0.25}, {0.95, 0.25}));
         }},
        {"doc.on.clipboard",
         [](auto& parts) {
             stroke(parts, Path::roundedRect({0.18, 0.06, 0.64, 0.80}, 0.08, 0.08));
             // The clip spans y 0.80 to 0.92 and so straddles the board's top edge at 0.86.
             stroke(parts, Path::roundedRect({0.36, 0.80, 0.28, 0.12}, 0.04, 0.04));
             stroke(parts, Path::line({0.32, 0.58}, {0.68, 0.58}));
             stroke(parts, Path::line({0.32, 0.42}, {0.68, 0.42}));
             stroke(parts, Path::line({0.32, 0.26}, {0.56, 0.26}));
         }},
        {"doc.badge.ellipsis",
         [](auto& parts) {
             stroke(
                 parts,
                 polyline(
                     {{0.62, 0.08}, {0.14, 0.08}, {0.14, 0.92}, {0.50, 0.92}, {0.70, 0.72}, {0.70, 0.42}}));
             // The fold starts and ends on the two ends of the cut corner, so these points must
             // move together with the outline's.
             stroke(parts, polyline({{0.50, 0.92}, {0.50, 0.72}, {0.70, 0.72}}));
             for (double x : {0.66, 0.78, 0.90})
                 fill(parts, dot({x, 0.16}, 0.045));
         }},
        {"doc", [](auto& parts) { stroke(parts, documentOutline()); }},
        {"heart.fill", [](auto& parts) { fill(parts, heart()); }},
        {"heart", [](auto& parts) { stroke(parts, heart(0.04)); }},
        {"bolt",
         [](auto& parts) {
             // Each point has a partner at 1 minus both coordinates, such as (0.60, 0.95) and
             // (0.40, 0.05), so the bolt looks the same after a half turn.
             stroke(parts,
                    polyline(
                        {{0.60, 0.95}, {0.22, 0.42}, {0.48, 0.42}, {0.40, 0.05}, {0.78, 0.58}, {0.52, 0.58}},
                        true));
         }},
        {"magnifyingglass",
         [](auto& parts) {
             stroke(parts, dot({0.42, 0.58}, 0.28));
             // The handle starts about 0.283 from the lens centre, in effect on its rim of radius
             // 0.28.
             stroke(parts, Path::line({0.62, 0.38}, {0.88, 0.12}));
         }},
        {"trash",
         [](auto& parts) {
             // Left open at the top; the lid line at the same height, 0.78, closes it and juts out
             // on both sides.
             stroke(parts, polyline({{0.24, 0.78}, {0.30, 0.08}, {0.70, 0.08}, {0.76, 0.78}}));
             stroke(parts, Path::line({0.14, 0.78}, {0.86, 0.78}));
             stroke(parts, polyline({{0.38, 0.78}, {0.42, 0.90}, {0.58, 0.90}, {0.62, 0.78}}));
         }},
        {"mappin",
         [](auto& parts) {
             stroke(parts, dot({0.5, 0.72}, 0.18));
             // Starts at 0.54, the lowest point of the head: 0.72 less 0.18.
             stroke(parts, Path::line({0.5, 0.54}, {0.5, 0.08}));
         }},
        // The pin pressed in: what stays put.
        {"pin.fill",
         [](auto& parts) {
             // The larger head reaches down to 0.52, so the needle, which starts at 0.54, begins
             // inside it and leaves no gap.
             fill(parts, dot({0.5, 0.72}, 0.2));
             stroke(parts, Path::line({0.5, 0.54}, {0.5, 0.08}));
         }},
        {"photo",
         [](auto& parts) {
             stroke(parts, Path::roundedRect({0.08, 0.16, 0.84, 0.68}, 0.08, 0.08));
             stroke(parts, polyline({{0.16, 0.26}, {0.40, 0.52}, {0.56, 0.36}, {0.66, 0.46}, {0.84, 0.26}}));
             fill(parts, dot({0.70, 0.66}, 0.06));
         }},
        // A strip of film: a frame between two bands of holes.
        {"film",
         [](auto& parts) {
             stroke(parts, Path::roundedRect({0.10, 0.12, 0.80, 0.76}, 0.06, 0.06));
             stroke(parts, Path::line({0.28, 0.12}, {0.28, 0.88}));
             stroke(parts, Path::line({0.72, 0.12}, {0.72, 0.88}));
             // The short lines part each band into four cells. Their ends lie on the frame's sides
             // and on the two upright lines, so a change to those x values must be made here too.
             for (double y : {0.30, 0.50, 0.70}) {
                 stroke(parts, Path::line({0.10, y}, {0.28, y}));
                 stroke(parts, Path::line({0.72, y}, {0.90, y}));
             }
         }},
        {"waveform",
         [](auto& parts) {
             // Full heights, centred on 0.5: 0.76 runs from 0.12 to 0.88. The loop's 7 must match
             // the number of entries, and its last bar stands at x 0.86, as far from the edge as
             // the first at 0.14.
             const double heights[] = {0.16, 0.40, 0.64, 0.30, 0.76, 0.46, 0.22};
             for (int i = 0; i < 7; ++i) {
                 double x = 0.14 + i * 0.12, half = heights[i] / 2;
                 stroke(parts, Path::line({x, 0.5 - half}, {x, 0.5 + half}));
             }
         }},
    };
    return table;
}

// Factors are relative to regular, which is 1; the return after the switch serves only values
// outside the enumeration.
double weightFactor(FontWeight weight) {
    switch (weight) {
    case FontWeight::ultraLight:
        return 0.45;
    case FontWeight::thin:
        return 0.6;
    case FontWeight::light:
        return 0.8;
    case FontWeight::regular:
        return 1.0;
    case FontWeight::medium:
        return 1.15;
    case FontWeight::semibold:
        return 1.3;
    case FontWeight::bold:
        return 1.5;
    case FontWeight::heavy:
        return 1.75;
    case FontWeight::black:
        return 2.0;
    }
    return 1;
}

} // namespace

bool isKnownSymbol(std::string_view name) {
    return builders().find(name) != builders().end();
}

// The list is copied from the table once, and the reference returned stays valid until the
// program's statics are destroyed.
const std::vector<std::string>& knownSymbolNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& [name, builder] : builders())
            list.push_back(name);
        return list;
    }();
    return names;
}

SymbolDrawing symbolDrawing(std::string_view name, FontWeight weight) {
    SymbolDrawing drawing;
    auto found = builders().find(name);
    // An unknown name keeps the default line width, whatever the weight, so look at the parts and
    // not the width to tell whether a symbol was found.
    if (found == builders().end()) return drawing;
    found->second(drawing.parts);
    // Regular gives 0.075 of the symbol's side, bold 0.1125.
    drawing.lineWidth = 0.075 * weightFactor(weight);
    return drawing;
}

// A symbol is a fifth larger than its point size, so 10 points give 12; a negative size gives 0.
double symbolSide(double pointSize) {
    return std::max(0.0, pointSize * 1.2);
}

} // namespace graphics
