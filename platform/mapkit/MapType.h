#pragma once

namespace mapkit {

// The kinds of map, with the platform's numbers: settings store them.
enum class MapType : int {
    standard = 0,
    satellite = 1,
    hybrid = 2,
    satelliteFlyover = 3,
    hybridFlyover = 4,
    mutedStandard = 5,
};

} // namespace mapkit
