#include <mapkit/WebMercator.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mapkit {

double WebMercator::y(double latitude) {
    // ln(tan(pi/4 + phi/2)) written with the sine, which is cheaper: the atlas projects every point.
    double sine = std::sin(std::clamp(latitude, -maximumLatitude, maximumLatitude) * std::numbers::pi / 180);
    return std::clamp(0.5 + std::log((1 + sine) / (1 - sine)) / (4 * std::numbers::pi), 0.0, 1.0);
}

double WebMercator::latitude(double y) {
    double clamped = std::clamp(y, 0.0, 1.0);
    return std::atan(std::sinh((clamped - 0.5) * 2 * std::numbers::pi)) * 180 / std::numbers::pi;
}

} // namespace mapkit
