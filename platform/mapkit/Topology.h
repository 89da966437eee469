#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mapkit {

// A TopoJSON topology as TopoJSONReader reads it: the shared arcs with their positions decoded (the
// quantization undone and the delta encoding summed, so each is in the file's own units, degrees for
// Natural Earth), and the named objects whose lines and rings are lists of arcs. An arc index i means
// arc i as stored, ~i (a negative index) the same arc walked backwards.
struct Topology {
    struct Position {
        double x{0};
        double y{0};
        bool operator==(const Position&) const = default;
    };

    using ArcIndex = std::int32_t;
    // A line or a ring: arcs joined end to start.
    using ArcList = std::vector<ArcIndex>;
    // The outer ring first, then its holes.
    using Polygon = std::vector<ArcList>;

    enum class GeometryType {
        null,
        point,
        multiPoint,
        lineString,
        multiLineString,
        polygon,
        multiPolygon,
        geometryCollection,
    };

    struct Geometry {
        GeometryType type{GeometryType::null};
        // The identifier as written (a number's own text), "" when there is none.
        std::string id;
        // The properties' "name" when it is a text, else "".
        std::string name;
        // Point and MultiPoint.
        std::vector<Position> points;
        // LineString (one line) and MultiLineString.
        std::vector<ArcList> lines;
        // Polygon (one polygon) and MultiPolygon.
        std::vector<Polygon> polygons;
        // GeometryCollection.
        std::vector<Geometry> geometries;
    };

    // Every arc's positions end to end: arc i is positions[arcStarts[i] ..< arcStarts[i + 1]].
    std::vector<Position> positions;
    std::vector<std::uint32_t> arcStarts{0};
    std::vector<std::pair<std::string, Geometry>> objects;

    std::size_t arcCount() const { return arcStarts.size() - 1; }
    std::span<const Position> arc(std::size_t index) const;
    // The object of that name, or null.
    const Geometry* object(std::string_view name) const;
    // The positions of a line or ring: its arcs in order, each reversed where its index says so, the
    // position where one arc meets the next taken once. The indices must be in range (the reader checks).
    std::vector<Position> positionsOf(const ArcList& arcs) const;
    // The arc an index names, whichever way it is walked.
    static std::size_t arcNumber(ArcIndex index) {
        return static_cast<std::size_t>(index < 0 ? ~index : index);
    }
};

} // namespace mapkit
