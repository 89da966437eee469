/*
 * Converts a chosen place to and from JSON, and builds one from a map placemark. Reading checks
 * the JSON types by hand before the value coders see them, and what it refuses goes through
 * refuse() as a corruptData error. isValid() is the last test on a place that was read, and
 * LocationManager applies the same test to items before they enter its list.
 */
#include <ledgerine/location/Location.h>

#include <foundation/Error.h>

#include <nlohmann/json.hpp>

#include <cmath>

namespace ledgerine {

namespace {

[[noreturn]] void refuse(const std::string& what) {
    throw foundation::Error(foundation::Error::Code::corruptData, "location: " + what);
}

// The value coders of the values folder read booleans as numbers, so types are checked here first.
Coordinate decodeCoordinate(const nlohmann::json& json) {
    if (!json.is_object()) refuse("\"coordinate\" is not an object");
    for (const char* key : {"latitude", "longitude"}) {
        auto it = json.find(key);
        if (it == json.end() || !it->is_number()) refuse(std::string("\"") + key + "\" is not a number");
    }
    // An altitude may be absent or null, unlike latitude and longitude, but one of another type is
    // refused.
    auto altitude = json.find("altitude");
    if (altitude != json.end() && !altitude->is_null() && !altitude->is_number())
        refuse("\"altitude\" is not a number");
    // A coordinate that its coder rejects arrives as a nlohmann exception; it is turned into the
    // error type the callers catch.
    try {
        return json.get<Coordinate>();
    } catch (const nlohmann::json::exception&) {
        refuse("coordinate off the globe");
    }
}

// An absent key and a null both read as no value, while an empty string is kept as a value.
std::optional<std::string> optionalString(const nlohmann::json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) refuse(std::string("\"") + key + "\" is not a string");
    return it->get<std::string>();
}

} // namespace

// The direction stays empty, because nothing here takes one from the placemark.
std::optional<Location> Location::fromPlacemark(const mapkit::Placemark& placemark) {
    if (!placemark.location) return std::nullopt;
    const mapkit::Location& fix = *placemark.location;
    const auto coordinate = fix.coordinate();
    if (!coordinate.isValid()) return std::nullopt;
    Location location;
    location.coordinate.latitude = coordinate.latitude;
    location.coordinate.longitude = coordinate.longitude;
    // A negative vertical accuracy says the altitude is not known.
    if (fix.verticalAccuracy() >= 0 && std::isfinite(fix.altitude()))
        location.coordinate.altitude = fix.altitude();
    location.name = placemark.name;
    location.textLocation.sublocation = placemark.subLocality;
    location.textLocation.city = placemark.locality;
    location.textLocation.state = placemark.administrativeArea;
    location.textLocation.country = placemark.country;
    location.textLocation.countryCode = placemark.isoCountryCode;
    return location;
}

bool Location::isValid() const {
    return coordinate.isValid() && (!direction || std::isfinite(*direction));
}

// Coordinate and textLocation are written in any case; from_json refuses a place without the
// former.
void to_json(nlohmann::json& json, const Location& location) {
    json = nlohmann::json::object();
    json["coordinate"] = location.coordinate;
    if (location.direction) json["direction"] = *location.direction;
    if (location.name) json["name"] = *location.name;
    json["textLocation"] = location.textLocation;
}

void from_json(const nlohmann::json& json, Location& location) {
    if (!json.is_object()) refuse("not an object");
    // Filled apart from the caller's object, so a refusal halfway leaves that object as it was.
    Location result;
    auto coordinate = json.find("coordinate");
    if (coordinate == json.end()) refuse("missing \"coordinate\"");
    result.coordinate = decodeCoordinate(*coordinate);

    auto direction = json.find("direction");
    if (direction != json.end() && !direction->is_null()) {
        if (!direction->is_number()) refuse("\"direction\" is not a number");
        const double degrees = direction->get<double>();
        // JSON text has no form for NaN or infinity, but a json value built in memory can hold
        // them.
        if (!std::isfinite(degrees)) refuse("\"direction\" is not finite");
        result.direction = degrees;
    }

    result.name = optionalString(json, "name");

    auto text = json.find("textLocation");
    if (text != json.end() && !text->is_null()) {
        if (!text->is_object()) refuse("\"textLocation\" is not an object");
        // The results are dropped: the calls only check types, so that a number under "city" is
        // refused with its key named before the coder runs.
        for (const char* key : {"sublocation", "city", "state", "country", "countryCode"})
            (void)optionalString(*text, key);
        result.textLocation = text->get<TextLocation>();
    }
    if (!result.isValid()) refuse("not a place on the globe");
    location = std::move(result);
}

} // namespace ledgerine
