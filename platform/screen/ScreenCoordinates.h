#pragma once

#include <graphics/Geometry.h>

namespace screen {

// A window's drawing area runs down from its top-left corner in points; the model's base coordinates run
// up from its bottom-left, `height` below the top: y is turned at every crossing.
inline graphics::Point baseFromArea(double height, double x, double y) {
    return {x, height - y};
}

inline graphics::Rect areaFromBase(double height, const graphics::Rect& base) {
    return {base.minX(), height - base.maxY(), base.width(), base.height()};
}

} // namespace screen
