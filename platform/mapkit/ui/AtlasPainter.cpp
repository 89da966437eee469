#include <mapkit/ui/AtlasPainter_p.h>

#include <algorithm>
#include <cmath>

namespace mapkit {

namespace {

using graphics::Point;

// Points closer than this to the last one drawn add nothing that shows; a thin line needs fewer than an
// edge of land, and the stroker's time goes by its points.
constexpr double ringMergeDistance = 0.5;
constexpr double lineMergeDistance = 2;
// A view many times wider than the world (a thin strip at the world's span) draws at most this many.
constexpr int maximumCopies = 32;

bool isNear(Point a, Point b, double distance) {
    return std::abs(a.x - b.x) < distance && std::abs(a.y - b.y) < distance;
}

bool contains(const WorldAtlas::Box& outer, const WorldAtlas::Box& inner) {
    return outer.minX <= inner.minX && inner.maxX <= outer.maxX && outer.minY <= inner.minY &&
           inner.maxY <= outer.maxY;
}

// Wholly beyond one edge of the clip: such a run of points may be cut to its two ends, since the
// shortcut between them stays beyond the same edge and so changes the fill only outside the clip.
bool beyondOneEdge(const WorldAtlas::Box& box, const WorldAtlas::Box& clip) {
    return box.maxX < clip.minX || box.minX > clip.maxX || box.maxY < clip.minY || box.minY > clip.maxY;
}

// One pass of polygon clipping against a half-plane: what is inside stays, each crossing adds the point
// where the edge meets the line.
template <class Inside, class Crossing>
void clipPolygon(const std::vector<Point>& in, std::vector<Point>& out, Inside inside, Crossing crossing) {
    out.clear();
    if (in.empty()) return;
    Point previous = in.back();
    bool previousInside = inside(previous);
    for (const Point& current : in) {
        bool currentInside = inside(current);
        if (currentInside != previousInside) out.push_back(crossing(previous, current));
        if (currentInside) out.push_back(current);
        previous = current;
        previousInside = currentInside;
    }
}

Point crossingX(Point a, Point b, double x) {
    double t = (x - a.x) / (b.x - a.x);
    return {x, a.y + t * (b.y - a.y)};
}

Point crossingY(Point a, Point b, double y) {
    double t = (y - a.y) / (b.y - a.y);
    return {a.x + t * (b.x - a.x), y};
}

// The part of the segment inside the rectangle (Liang and Barsky), or false when none is.
bool clipSegment(Point& a, Point& b, const graphics::Rect& clip) {
    double t0 = 0, t1 = 1;
    double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - clip.minX(), clip.maxX() - a.x, a.y - clip.minY(), clip.maxY() - a.y};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        double t = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    Point start{a.x + t0 * dx, a.y + t0 * dy};
    b = {a.x + t1 * dx, a.y + t1 * dy};
    a = start;
    return true;
}

} // namespace

AtlasPainter::AtlasPainter(const MapProjection& projection)
    : m_projection(projection), m_clip(projection.bounds().insetBy(-margin, -margin)) {
    if (projection.isEmpty()) return;
    double unitMargin = margin / projection.pointsPerUnit();
    // The atlas's shapes start east of the antimeridian but may run on past it, up to a turn further.
    auto first = static_cast<long>(std::floor(projection.minX())) - 1;
    auto last = static_cast<long>(std::floor(projection.maxX()));
    last = std::min(last, first + maximumCopies - 1);
    for (long k = first; k <= last; ++k) {
        auto offset = static_cast<double>(k);
        m_copies.push_back({offset,
                            {static_cast<float>(projection.minX() - offset - unitMargin),
                             static_cast<float>(projection.minY() - unitMargin),
                             static_cast<float>(projection.maxX() - offset + unitMargin),
                             static_cast<float>(projection.maxY() + unitMargin)}});
    }
}

graphics::Path AtlasPainter::landPath(const WorldAtlas::Layer& layer) const {
    graphics::Path path;
    path.setWindingRule(graphics::WindingRule::evenOdd);
    for (const auto& copy : m_copies)
        for (const auto& ring : layer.land)
            if (ring.box.intersects(copy.clip) && !isSpeck(ring.box)) addRing(path, layer, ring, copy);
    return path;
}

bool AtlasPainter::isSpeck(const WorldAtlas::Box& box) const {
    double scale = m_projection.pointsPerUnit();
    return (box.maxX - box.minX) * scale < speckSize && (box.maxY - box.minY) * scale < speckSize;
}

graphics::Path AtlasPainter::borderPath(const WorldAtlas::Layer& layer) const {
    graphics::Path path;
    path.setLineJoin(graphics::LineJoin::bevel);
    for (const auto& copy : m_copies)
        for (const auto& line : layer.borders)
            if (line.box.intersects(copy.clip) && !isSpeck(line.box)) addLine(path, layer, line, copy);
    return path;
}

void AtlasPainter::addRing(graphics::Path& path, const WorldAtlas::Layer& layer, const WorldAtlas::Run& ring,
                           const Copy& copy) const {
    const WorldAtlas::Point* points = layer.points.data() + ring.start;
    m_ring.clear();
    bool inside = contains(copy.clip, ring.box);
    if (inside) {
        for (std::uint32_t i = 0; i < ring.count; ++i)
            m_ring.push_back(project(points[i], copy.offset));
    } else {
        for (std::uint32_t k = 0; k < ring.pieceCount(); ++k) {
            std::uint32_t first = k * WorldAtlas::pieceLength;
            std::uint32_t last = std::min(first + WorldAtlas::pieceLength, ring.count - 1);
            if (beyondOneEdge(layer.pieces[ring.firstPiece + k], copy.clip)) {
                m_ring.push_back(project(points[first], copy.offset));
                continue;
            }
            for (std::uint32_t i = first; i < last; ++i)
                m_ring.push_back(project(points[i], copy.offset));
        }
        m_ring.push_back(project(points[ring.count - 1], copy.offset));

        const auto& c = m_clip;
        clipPolygon(
            m_ring, m_clipped, [&](Point p) { return p.x >= c.minX(); },
            [&](Point a, Point b) { return crossingX(a, b, c.minX()); });
        clipPolygon(
            m_clipped, m_ring, [&](Point p) { return p.x <= c.maxX(); },
            [&](Point a, Point b) { return crossingX(a, b, c.maxX()); });
        clipPolygon(
            m_ring, m_clipped, [&](Point p) { return p.y >= c.minY(); },
            [&](Point a, Point b) { return crossingY(a, b, c.minY()); });
        clipPolygon(
            m_clipped, m_ring, [&](Point p) { return p.y <= c.maxY(); },
            [&](Point a, Point b) { return crossingY(a, b, c.maxY()); });
    }
    if (m_ring.size() < 3) return;
    path.moveTo(m_ring.front());
    Point last = m_ring.front();
    for (std::size_t i = 1; i < m_ring.size(); ++i) {
        if (isNear(m_ring[i], last, ringMergeDistance)) continue;
        path.lineTo(m_ring[i]);
        last = m_ring[i];
    }
    path.close();
}

void AtlasPainter::addLine(graphics::Path& path, const WorldAtlas::Layer& layer, const WorldAtlas::Run& line,
                           const Copy& copy) const {
    const WorldAtlas::Point* points = layer.points.data() + line.start;
    bool penDown = false;
    Point last;
    // The last point merged into the one drawn before it: drawn when the line breaks off or ends, so
    // that a line reaches its end.
    bool pending = false;
    Point pendingPoint;
    auto liftPen = [&] {
        if (penDown && pending) path.lineTo(pendingPoint);
        penDown = false;
        pending = false;
    };
    for (std::uint32_t k = 0; k < line.pieceCount(); ++k) {
        if (!layer.pieces[line.firstPiece + k].intersects(copy.clip)) {
            liftPen();
            continue;
        }
        std::uint32_t first = k * WorldAtlas::pieceLength;
        std::uint32_t end = std::min(first + WorldAtlas::pieceLength, line.count - 1);
        Point from = project(points[first], copy.offset);
        for (std::uint32_t i = first; i < end; ++i) {
            Point to = project(points[i + 1], copy.offset);
            Point a = from, b = to;
            from = to;
            if (!clipSegment(a, b, m_clip)) {
                liftPen();
                continue;
            }
            if (!penDown || !isNear(a, last, lineMergeDistance)) {
                liftPen();
                path.moveTo(a);
                penDown = true;
                last = a;
            }
            if (isNear(b, last, lineMergeDistance)) {
                pending = true;
                pendingPoint = b;
                continue;
            }
            path.lineTo(b);
            last = b;
            pending = false;
        }
    }
    liftPen();
}

} // namespace mapkit
