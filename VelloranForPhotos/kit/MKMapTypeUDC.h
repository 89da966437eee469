#pragma once

#include <mapkit/MapType.h>

#include <foundation/UserDefaults.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace velloran {

// The numbers are the platform's and are stored in the settings, so they must stay.
using MapType = mapkit::MapType;

// The map type with that number, none outside 0 to 5.
std::optional<MapType> mapTypeFromInt(std::int64_t value);
// The type's number; 0 for a value that is no known type.
int toInt(MapType type);

// Settings coder for map types, stored as their number. Nothing stored reads as 0, the standard map; a
// number outside 0 to 5 decodes as none, so the key's default is used.
struct MKMapTypeUDC {
    using Value = MapType;
    static std::optional<Value> decode(const foundation::UserDefaults& defaults, std::string_view key);
    static void encode(const std::optional<Value>& value, foundation::UserDefaults& defaults,
                       std::string_view key);
};

} // namespace velloran
