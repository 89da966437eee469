// The world map is a file on disk that anything may have replaced: any bytes must read as a topology or
// fail with foundation::Error, a topology read must only name arcs it has, and the atlas built from it
// must hold only finite points within the square's height.
#include <mapkit/TopoJSONReader.h>
#include <mapkit/WorldAtlas.h>

#include <foundation/Error.h>
#include <foundation/Log.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void checkGeometry(const mapkit::Topology& topology, const mapkit::Topology::Geometry& geometry) {
    for (const auto& line : geometry.lines)
        topology.positionsOf(line);
    for (const auto& polygon : geometry.polygons)
        for (const auto& ring : polygon)
            topology.positionsOf(ring);
    for (const auto& point : geometry.points)
        if (!std::isfinite(point.x) || !std::isfinite(point.y)) std::abort();
    for (const auto& member : geometry.geometries)
        checkGeometry(topology, member);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        foundation::Log::setLevel(foundation::Log::Level::off);
        return true;
    }();
    (void)quiet;
    mapkit::Topology topology;
    try {
        topology = mapkit::TopoJSONReader::read(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const foundation::Error&) {
        return 0;
    }
    if (topology.arcStarts.empty() || topology.arcStarts.back() != topology.positions.size()) std::abort();
    for (const auto& p : topology.positions)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
    for (const auto& [name, geometry] : topology.objects)
        checkGeometry(topology, geometry);
    try {
        auto atlas = mapkit::WorldAtlas::make({&topology, &topology, &topology}, {});
        for (const auto& point : atlas->layer(mapkit::WorldAtlas::Scale::small).points)
            if (!std::isfinite(point.x) || !(point.y >= 0 && point.y <= 1)) std::abort();
    } catch (const foundation::Error&) {
    }
    return 0;
}
