#pragma once

#include <foundation/UserDefaults.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace velloran {

// FIXME: stands in for the map framework's map type until that framework exists; the numbers are the
// platform's and are stored in the settings, so they must stay.
enum class MapType { standard = 0, satellite = 1, hybrid = 2, satelliteFlyover = 3, hybridFlyover = 4, mutedStandard = 5 };

// The map type with that number, none outside 0 to 5.
std::optional<MapType> mapTypeFromInt(std::int64_t value);
// The type's number; 0 for a value that is no known type.
int toInt(MapType type);

// Settings coder for map types, stored as their number. Nothing stored reads as 0, the standard map; a
// number outside 0 to 5 decodes as none, so the key's default is used.
struct MKMapTypeUDC {
    using Value = MapType;
    static std::optional<Value> decode(const foundation::UserDefaults& defaults, std::string_view key);
    static void encode(const std::optional<Value>& value, foundation::UserDefaults& defaults, std::string_view key);
};

} // namespace velloran
