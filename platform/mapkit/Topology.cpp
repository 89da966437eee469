/*
 * Turns a topology's stored arcs into positions to draw: arc bounds-checks and cuts one arc out of
 * the shared array, and positionsOf joins such arcs into a line or ring.
 */
#include <mapkit/Topology.h>

#include <foundation/Error.h>

namespace mapkit {

std::span<const Topology::Position> Topology::arc(std::size_t index) const {
    if (index >= arcCount())
        throw foundation::Error(foundation::Error::Code::invalidArgument, "arc " + std::to_string(index) +
                                                                              " of a topology of " +
                                                                              std::to_string(arcCount()));
    return std::span<const Position>(positions).subspan(arcStarts[index],
                                                        arcStarts[index + 1] - arcStarts[index]);
}

// A linear search: of two objects with the same name the first is found. The pointer goes into
// objects, so changing that vector can invalidate it.
const Topology::Geometry* Topology::object(std::string_view name) const {
    for (const auto& [key, geometry] : objects)
        if (key == name) return &geometry;
    return nullptr;
}

std::vector<Topology::Position> Topology::positionsOf(const ArcList& arcs) const {
    std::vector<Position> out;
    for (ArcIndex index : arcs) {
        auto points = arc(arcNumber(index));
        if (points.empty()) continue;
        // Each arc after the first starts where the one before it ended.
        std::size_t skip = out.empty() ? 0 : 1;
        if (index >= 0) {
            out.insert(out.end(), points.begin() + static_cast<std::ptrdiff_t>(skip), points.end());
        } else {
            // Counts down from the far end. For a joined arc of 4 points k runs 2, 1, 0, leaving
            // out point 3, where the previous arc ended.
            for (std::size_t k = points.size() - skip; k-- > 0;)
                out.push_back(points[k]);
        }
    }
    return out;
}

} // namespace mapkit
