/*
 * Tests a worded place for content, formats it as one line and converts it to and from JSON. One
 * table pairs JSON keys with members and drives the emptiness test and both JSON directions, so
 * those three stay in step when a field is added. The address and the IPTC tag list name their
 * fields themselves and must be extended by hand.
 */
#include <ledgerine/values/TextLocation.h>

#include <nlohmann/json.hpp>

#include <foundation/Joined.h>

namespace ledgerine {

namespace {

// Gives the text without its outer blanks: " Paris " becomes "Paris", and blanks alone give none.
std::optional<std::string> nonBlank(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto first = text->find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    auto last = text->find_last_not_of(" \t\r\n");
    return text->substr(first, last - first + 1);
}

struct Field {
    const char* key;
    std::optional<std::string> TextLocation::*member;
};

constexpr Field kFields[] = {
    {"sublocation", &TextLocation::sublocation},
    {"city", &TextLocation::city},
    {"state", &TextLocation::state},
    {"country", &TextLocation::country},
    {"countryCode", &TextLocation::countryCode},
};

} // namespace

bool TextLocation::isEmpty() const {
    for (const auto& field : kFields)
        if (nonBlank(this->*field.member)) return false;
    return true;
}

// With a blank city, state "Bavaria", no country and code "DE", this gives "Bavaria, DE". An empty
// location gives an empty string.
std::string TextLocation::shortFormattedAddress() const {
    std::vector<std::string> parts;
    if (auto text = nonBlank(sublocation)) parts.push_back(*text);
    if (auto text = nonBlank(city))
        parts.push_back(*text);
    else if (auto text = nonBlank(state))
        parts.push_back(*text);
    if (auto text = nonBlank(country))
        parts.push_back(*text);
    else if (auto text = nonBlank(countryCode))
        parts.push_back(*text);
    return foundation::joined(parts, ", ");
}

void to_json(nlohmann::json& json, const TextLocation& location) {
    json = nlohmann::json::object();
    for (const auto& field : kFields)
        if (const auto& value = location.*field.member) json[field.key] = *value;
}

void from_json(const nlohmann::json& json, TextLocation& location) {
    if (!json.is_object())
        throw nlohmann::json::type_error::create(302, "a text location is an object", &json);
    for (const auto& field : kFields) {
        auto it = json.find(field.key);
        // Missing and null keys clear the member, so a reused location keeps no old value. A value
        // that is not a string makes get throw, with the earlier fields already assigned.
        location.*field.member = it == json.end() || it->is_null()
                                     ? std::nullopt
                                     : std::optional<std::string>(it->get<std::string>());
    }
}

const std::vector<tagwright::TagName>& iptcLocationTagNames() {
    static const std::vector<tagwright::TagName> names{
        {"IPTC", "Sub-location"},
        {"IPTC", "City"},
        {"IPTC", "Province-State"},
        {"IPTC", "Country-PrimaryLocationName"},
        {"IPTC", "Country-PrimaryLocationCode"},
    };
    return names;
}

} // namespace ledgerine
