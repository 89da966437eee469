#pragma once

#include <ledgerine/values/Coordinate.h>

#include <optional>
#include <string_view>

namespace ledgerine {

// Reads every text the writer writes, and what people type: signed decimal degrees
// ("48.8584 2.2945", "-33.9,18.4"), hemisphere letters before or after, degrees with
// minutes and seconds in ° ’ ” or ° ' " marks (or none: "48 51 30 N 2 17 40 E"), and
// ISO 6709 ("+48.8584+002.2945+35/"). Latitude comes first unless the letters say
// otherwise. None for anything else or a value out of range.
class CoordinateParser {
public:
    std::optional<Coordinate> coordinate(std::string_view text) const;
};

} // namespace ledgerine
