#pragma once

#include "graphics/Font.h"
#include "graphics/Path.h"

#include <string>
#include <string_view>
#include <vector>

namespace graphics {

// Our own drawings of the system symbols, in a unit square with y growing upward.
struct SymbolPart {
    Path path;
    bool filled{false};
};

struct SymbolDrawing {
    std::vector<SymbolPart> parts;
    // Stroke width in unit-square coordinates, from the weight.
    double lineWidth{0.08};
};

bool isKnownSymbol(std::string_view name);
const std::vector<std::string>& knownSymbolNames();
// Empty parts for an unknown name.
SymbolDrawing symbolDrawing(std::string_view name, FontWeight weight);
// The symbol image's size in points for a point size.
double symbolSide(double pointSize);

} // namespace graphics
