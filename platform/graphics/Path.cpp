/*
 * Builds vector paths as a list of move, line, curve and close elements, and hands them to a
 * GraphicsContext to fill, stroke or clip. Rectangles, ovals and arcs are all reduced to those
 * elements, with curves as cubic Béziers. Beside the list a path keeps its current point, the
 * start of its subpath and a shape tag that says whether the whole path is still one simple
 * figure. Adding an element resets the tag to general, so the factories set it last.
 */
#include "graphics/Path.h"

#include "graphics/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace graphics {

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

// The tag is set after appendRect because the moveTo and lineTo calls inside it clear m_shape. The
// other factories depend on the same order.
Path Path::rect(const Rect& r) {
    Path path;
    path.appendRect(r);
    path.m_shape = {ShapeKind::rect, r.standardized(), 0, 0};
    return path;
}

// The tag keeps the radii as passed; appendRoundedRect limits them only for the elements it adds.
Path Path::roundedRect(const Rect& r, double xRadius, double yRadius) {
    Path path;
    path.appendRoundedRect(r, xRadius, yRadius);
    path.m_shape = {ShapeKind::roundedRect, r.standardized(), xRadius, yRadius};
    return path;
}

Path Path::oval(const Rect& r) {
    Path path;
    path.appendOval(r);
    path.m_shape = {ShapeKind::oval, r.standardized(), 0, 0};
    return path;
}

Path Path::line(Point from, Point to) {
    Path path;
    path.moveTo(from);
    path.lineTo(to);
    path.m_shape = {ShapeKind::line, Rect::spanning(from, to), 0, 0};
    return path;
}

void Path::moveTo(Point point) {
    m_shape = {};
    m_elements.push_back({ElementKind::moveTo, {point, {}, {}}});
    m_current = point;
    m_subpathStart = point;
}

// With no elements yet there is nothing to draw from, so the point becomes the start. Together
// with the check in curveTo and the one in close, this keeps a moveTo as the first element.
void Path::lineTo(Point point) {
    if (m_elements.empty()) {
        moveTo(point);
        return;
    }
    m_shape = {};
    m_elements.push_back({ElementKind::lineTo, {point, {}, {}}});
    m_current = point;
}

// The end point comes first among the parameters but last in the element, after both controls. On
// an empty path the curve starts at m_current.
void Path::curveTo(Point end, Point control1, Point control2) {
    if (m_elements.empty()) moveTo(m_current);
    m_shape = {};
    m_elements.push_back({ElementKind::curveTo, {control1, control2, end}});
    m_current = end;
}

// Does nothing on an empty path or straight after another close. The current point goes back to
// the start of the subpath, where a following line would begin.
void Path::close() {
    if (m_elements.empty() || m_elements.back().kind == ElementKind::close) return;
    m_shape = {};
    m_elements.push_back({ElementKind::close, {}});
    m_current = m_subpathStart;
}

// Angles are in degrees, growing when clockwise is false and shrinking when it is true. The arc is
// joined by a line to an open subpath, but starts a new one if the path is empty or just closed.
void Path::appendArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    double start = startAngle * kPi / 180;
    double end = endAngle * kPi / 180;
    double sweep = end - start;
    // Turns the difference into a sweep with the sign of the direction. From 350 to 10 degrees it
    // is -340, which becomes 20; clockwise from 10 to 350 it is 340, which becomes -20. More than
    // a full turn is cut down, so 0 to 450 draws 90 degrees.
    if (!clockwise) {
        while (sweep < 0)
            sweep += 2 * kPi;
        if (sweep > 2 * kPi) sweep = std::fmod(sweep, 2 * kPi);
    } else {
        while (sweep > 0)
            sweep -= 2 * kPi;
        if (sweep < -2 * kPi) sweep = std::fmod(sweep, 2 * kPi);
    }
    Point first{center.x + radius * std::cos(start), center.y + radius * std::sin(start)};
    if (m_elements.empty() || m_elements.back().kind == ElementKind::close)
        moveTo(first);
    else
        lineTo(first);
    // One cubic follows a circle closely only up to about a quarter turn, so 120 degrees takes two
    // pieces of 60. The small subtraction keeps rounding noise on an exact quarter from adding a
    // piece.
    int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
    double step = sweep / segments;
    // Length of the control handles relative to the radius, about 0.5523 for a quarter turn. It
    // takes the sign of step, so a clockwise arc gets handles pointing the other way with the same
    // formulas.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double angle = start;
    for (int i = 0; i < segments; ++i) {
        double next = angle + step;
        Point p0{center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
        Point p3{center.x + radius * std::cos(next), center.y + radius * std::sin(next)};
        Point c1{p0.x - k * radius * std::sin(angle), p0.y + k * radius * std::cos(angle)};
        Point c2{p3.x + k * radius * std::sin(next), p3.y - k * radius * std::cos(next)};
        curveTo(p3, c1, c2);
        angle = next;
    }
}

void Path::appendRect(const Rect& r) {
    Rect s = r.standardized();
    if (s.isNull()) return;
    moveTo({s.minX(), s.minY()});
    lineTo({s.maxX(), s.minY()});
    lineTo({s.maxX(), s.maxY()});
    lineTo({s.minX(), s.maxY()});
    close();
}

void Path::appendRoundedRect(const Rect& r, double xRadius, double yRadius) {
    Rect s = r.standardized();
    if (s.isNull()) return;
    // Each radius is held to half its side: a 100 x 20 rectangle with radii of 30 gets 30 across
    // and 10 down, and its vertical edges shrink to nothing. If either radius ends at zero the
    // corners are square.
    double rx = std::clamp(xRadius, 0.0, s.width() / 2);
    double ry = std::clamp(yRadius, 0.0, s.height() / 2);
    if (rx <= 0 || ry <= 0) {
        appendRect(s);
        return;
    }
    constexpr double k = 0.5522847498307936; // 4/3 * (sqrt(2) - 1)
    double x0 = s.minX(), x1 = s.maxX(), y0 = s.minY(), y1 = s.maxY();
    moveTo({x0 + rx, y0});
    lineTo({x1 - rx, y0});
    curveTo({x1, y0 + ry}, {x1 - rx + k * rx, y0}, {x1, y0 + ry - k * ry});
    lineTo({x1, y1 - ry});
    curveTo({x1 - rx, y1}, {x1, y1 - ry + k * ry}, {x1 - rx + k * rx, y1});
    lineTo({x0 + rx, y1});
    curveTo({x0, y1 - ry}, {x0 + rx - k * rx, y1}, {x0, y1 - ry + k * ry});
    lineTo({x0, y0 + ry});
    curveTo({x0 + rx, y0}, {x0, y0 + ry - k * ry}, {x0 + rx - k * rx, y0});
    close();
}

// Four quarter curves starting and ending at the middle of the maxX side, with the same handle
// ratio as the rounded corners.
void Path::appendOval(const Rect& r) {
    Rect s = r.standardized();
    if (s.isNull()) return;
    constexpr double k = 0.5522847498307936;
    double cx = s.midX(), cy = s.midY(), rx = s.width() / 2, ry = s.height() / 2;
    moveTo({cx + rx, cy});
    curveTo({cx, cy + ry}, {cx + rx, cy + k * ry}, {cx + k * rx, cy + ry});
    curveTo({cx - rx, cy}, {cx - k * rx, cy + ry}, {cx - rx, cy + k * ry});
    curveTo({cx, cy - ry}, {cx - rx, cy - k * ry}, {cx - k * rx, cy - ry});
    curveTo({cx + rx, cy}, {cx + k * rx, cy - ry}, {cx + rx, cy - k * ry});
    close();
}

// No line joins the two, as the other path brings its own moveTo. Drawing continues from where the
// other path ended, and appending an empty path leaves even the shape tag alone.
void Path::appendPath(const Path& other) {
    if (other.m_elements.empty()) return;
    m_shape = {};
    m_elements.insert(m_elements.end(), other.m_elements.begin(), other.m_elements.end());
    m_current = other.m_current;
    m_subpathStart = other.m_subpathStart;
}

void Path::transform(const AffineTransform& t) {
    for (Element& element : m_elements) {
        for (Point& point : element.points)
            point = t.apply(point);
    }
    m_current = t.apply(m_current);
    m_subpathStart = t.apply(m_subpathStart);
    // Only scaling and moving keep a rectangle or oval what it is, so any b or c, even from a
    // quarter turn, makes the path general. The radii take absolute factors because a flip has a
    // negative one: with a = 2 and d = -3, radii of 10 become 20 and 30.
    bool axisAligned = t.b == 0 && t.c == 0;
    if (m_shape.kind != ShapeKind::general && axisAligned) {
        m_shape.rect = t.apply(m_shape.rect);
        m_shape.xRadius *= std::fabs(t.a);
        m_shape.yRadius *= std::fabs(t.d);
    } else {
        m_shape = {};
    }
}

// The box of the points including curve controls, so it encloses the path but can be larger. An
// arc of radius 1 from 45 to 135 degrees reaches y = 1, while its controls take the box to about
// 1.098.
Rect Path::bounds() const {
    if (m_elements.empty()) return {};
    bool first = true;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const Element& element : m_elements) {
        int count = element.kind == ElementKind::curveTo ? 3 : element.kind == ElementKind::close ? 0 : 1;
        for (int i = 0; i < count; ++i) {
            Point p = element.points[i];
            // Starts the box at the first real point; starting from the zeros above would pull the
            // origin into it.
            if (first) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                first = false;
            }
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void Path::fill(GraphicsContext& context) const {
    context.fillPath(*this);
}

// The line width belongs to the path, so it is passed along here, while filling and clipping need
// only the outline.
void Path::stroke(GraphicsContext& context) const {
    context.strokePath(*this, m_lineWidth);
}

void Path::addClip(GraphicsContext& context) const {
    context.clip(*this);
}

} // namespace graphics
