#pragma once

#include "graphics/Color.h"
#include "graphics/Geometry.h"

#include <optional>

namespace graphics {

// A drop shadow under what is drawn while it is set. The offset is in the base (unflipped) space:
// a negative height puts the shadow below.
struct Shadow {
    Size offset{0, -3};
    double blurRadius{0};
    // None draws black at one third opacity.
    std::optional<Color> color;

    Color effectiveColor() const { return color ? *color : Color::rgb(0, 0, 0, 1.0 / 3); }
    bool operator==(const Shadow&) const = default;
};

} // namespace graphics
