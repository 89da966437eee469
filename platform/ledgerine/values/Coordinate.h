#pragma once

#include <tagwright/TagName.h>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace ledgerine {

// A place on the globe in degrees (north and east positive), with an optional altitude in
// metres above sea level.
struct Coordinate {
    double latitude{0};
    double longitude{0};
    std::optional<double> altitude;

    bool isValid() const;

    friend bool operator==(const Coordinate&, const Coordinate&) = default;
};

// {"latitude":..,"longitude":..,"altitude":..} (altitude left out when none).
void to_json(nlohmann::json& json, const Coordinate& coordinate);
void from_json(const nlohmann::json& json, Coordinate& coordinate);

// The tags whose change can change a file's GPS coordinate.
const std::vector<tagwright::TagName>& locationTagNames();

} // namespace ledgerine
