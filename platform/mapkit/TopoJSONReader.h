#pragma once

#include <mapkit/Topology.h>

#include <string>
#include <string_view>

namespace mapkit {

// Reads TopoJSON: a "Topology" object with its "arcs", its "objects" and, when it is quantized, its
// "transform". Only what drawing needs is kept (the geometry, each object's identifier and its name
// property); every other member is skipped whatever it holds. The text is taken as untrusted: every arc
// index is checked against the arcs, quantized positions must be whole numbers whose running sums stay
// in range, and nesting is bounded, so that a damaged file fails instead of misdrawing.
class TopoJSONReader {
public:
    // Throws foundation::Error (corrupt data) with `source` and the byte offset when the text is not
    // such a topology.
    static Topology read(std::string_view text, const std::string& source = "TopoJSON");
    // The same for a file's contents; a file that cannot be read throws its file error.
    static Topology readFile(const std::string& path);

    // Geometry collections nest at most this deep.
    static constexpr int maximumDepth = 32;
};

} // namespace mapkit
