#pragma once

#include "graphics/AffineTransform.h"
#include "graphics/Geometry.h"

#include <vector>

namespace graphics {

class GraphicsContext;

enum class WindingRule { nonZero, evenOdd };
enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

// A bezier path in the coordinates of whoever draws it. Paths made by the shape factories remember
// their shape, so a display list can say "rounded rect of radius 8 over R" rather than a list of curves.
class Path {
public:
    enum class ElementKind { moveTo, lineTo, curveTo, close };
    struct Element {
        ElementKind kind{ElementKind::moveTo};
        Point points[3];
        bool operator==(const Element&) const = default;
    };
    enum class ShapeKind { general, rect, roundedRect, oval, line };
    struct Shape {
        ShapeKind kind{ShapeKind::general};
        Rect rect;
        double xRadius{0};
        double yRadius{0};
        bool operator==(const Shape&) const = default;
    };

    Path() = default;
    static Path rect(const Rect& rect);
    static Path roundedRect(const Rect& rect, double xRadius, double yRadius);
    static Path oval(const Rect& rect);
    static Path line(Point from, Point to);

    void moveTo(Point point);
    void lineTo(Point point);
    void curveTo(Point end, Point control1, Point control2);
    // A circular arc around `center` from `startAngle` to `endAngle` (degrees, counter-clockwise in an
    // unflipped space when `clockwise` is false), joined to the current point by a line.
    void appendArc(Point center, double radius, double startAngle, double endAngle, bool clockwise = false);
    void appendRect(const Rect& rect);
    void appendRoundedRect(const Rect& rect, double xRadius, double yRadius);
    void appendOval(const Rect& rect);
    void appendPath(const Path& other);
    void close();
    void transform(const AffineTransform& transform);

    bool isEmpty() const { return m_elements.empty(); }
    const std::vector<Element>& elements() const { return m_elements; }
    const Shape& shape() const { return m_shape; }
    // The box of every point, control points included; zero for an empty path.
    Rect bounds() const;
    Point currentPoint() const { return m_current; }

    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }
    WindingRule windingRule() const { return m_windingRule; }
    void setWindingRule(WindingRule rule) { m_windingRule = rule; }
    LineCap lineCap() const { return m_lineCap; }
    void setLineCap(LineCap cap) { m_lineCap = cap; }
    LineJoin lineJoin() const { return m_lineJoin; }
    void setLineJoin(LineJoin join) { m_lineJoin = join; }

    // Through the context, with its current colours; stroke uses this path's line width.
    void fill(GraphicsContext& context) const;
    void stroke(GraphicsContext& context) const;
    void addClip(GraphicsContext& context) const;

    bool operator==(const Path&) const = default;

private:
    std::vector<Element> m_elements;
    Shape m_shape;
    Point m_current;
    Point m_subpathStart;
    double m_lineWidth{1};
    WindingRule m_windingRule{WindingRule::nonZero};
    LineCap m_lineCap{LineCap::butt};
    LineJoin m_lineJoin{LineJoin::miter};
};

} // namespace graphics
