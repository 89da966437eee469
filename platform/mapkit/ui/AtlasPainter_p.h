#pragma once

// Private to the map view: the paths that draw the atlas's land and borders. Not a public header.

#include <mapkit/WorldAtlas.h>
#include <mapkit/ui/MapProjection_p.h>

#include <graphics/Path.h>

#include <vector>

namespace mapkit {

// Turns a layer of the atlas into paths on one projection. Only the rings and lines near the bounds are
// looked at, piece by piece; what reaches past the bounds is clipped to them with a small margin, so
// that no coordinate grows past what the backends can draw however far the map zooms; points closer
// together than a fraction of a point are merged; and the square repeats as far east and west as the
// view shows.
class AtlasPainter {
public:
    explicit AtlasPainter(const MapProjection& projection);

    // The land: an even-odd fill of every ring, holes included.
    graphics::Path landPath(const WorldAtlas::Layer& layer) const;
    // The borders, to stroke.
    graphics::Path borderPath(const WorldAtlas::Layer& layer) const;

    // How far past the bounds the paths reach, in points.
    static constexpr double margin = 4;
    // Islands and borders smaller than this both ways, in points, would draw a dot at most: they are left
    // out, which spares the backends most of a world map's edges.
    static constexpr double speckSize = 1.5;

private:
    // One copy of the square: its offset east, and the bounds with their margin in its units.
    struct Copy {
        double offset{0};
        WorldAtlas::Box clip;
    };

    bool isSpeck(const WorldAtlas::Box& box) const;
    graphics::Point project(const WorldAtlas::Point& point, double offset) const {
        return m_projection.point(point.x + offset, point.y);
    }
    void addRing(graphics::Path& path, const WorldAtlas::Layer& layer, const WorldAtlas::Run& ring,
                 const Copy& copy) const;
    void addLine(graphics::Path& path, const WorldAtlas::Layer& layer, const WorldAtlas::Run& line,
                 const Copy& copy) const;

    const MapProjection& m_projection;
    graphics::Rect m_clip;
    std::vector<Copy> m_copies;
    // Reused between rings so that clipping allocates once.
    mutable std::vector<graphics::Point> m_ring;
    mutable std::vector<graphics::Point> m_clipped;
};

} // namespace mapkit
