/*
 * Turns map types into numbers for the settings and back. The way in checks the range, so a stored
 * number without a map type gives none instead of an invalid enum value.
 */
#include <VelloranForPhotos/kit/MKMapTypeUDC.h>

namespace velloran {

std::optional<MapType> mapTypeFromInt(std::int64_t value) {
    // Tested on the full 64-bit value before the cast, so a huge number cannot be cut down into 0
    // to 5.
    if (value < 0 || value > 5) return std::nullopt;
    return static_cast<MapType>(value);
}

int toInt(MapType type) {
    switch (type) {
    case MapType::standard:
    case MapType::satellite:
    case MapType::hybrid:
    case MapType::satelliteFlyover:
    case MapType::hybridFlyover:
    case MapType::mutedStandard:
        return static_cast<int>(type);
    }
    return 0;
}

std::optional<MapType> MKMapTypeUDC::decode(const foundation::UserDefaults& defaults, std::string_view key) {
    // As the platform's integer reading: absent or not an integer is 0.
    return mapTypeFromInt(defaults.integer(key).value_or(0));
}

void MKMapTypeUDC::encode(const std::optional<Value>& value, foundation::UserDefaults& defaults,
                          std::string_view key) {
    // None removes the key, which decode() then reads as 0, so it comes back as the standard map.
    if (!value)
        defaults.removeObject(key);
    else
        defaults.set(key, toInt(*value));
}

} // namespace velloran
