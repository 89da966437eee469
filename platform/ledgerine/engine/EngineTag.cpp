/*
 * Makes engine values, converts values and tags to and from JSON, and finds tags in a file's
 * metadata. The JSON shape carries the kind of a value: an array is a list, a string a single
 * value. A list's joined text is not stored but built again by EngineValue::list on reading.
 */
#include "EngineTag.h"
#include "FileMetadata.h"

#include <nlohmann/json.hpp>

#include <foundation/Joined.h>

namespace ledgerine {

EngineValue EngineValue::single(std::string text) {
    EngineValue value;
    value.text = std::move(text);
    return value;
}

EngineValue EngineValue::list(std::vector<std::string> items) {
    EngineValue value;
    value.isList = true;
    // Has to come before the move below, which gives the items away.
    value.text = foundation::joined(items, listSeparator);
    value.items = std::move(items);
    return value;
}

bool EngineValue::isBinary() const {
    // A list whose first item is binary also has text starting with the prefix, hence the first
    // test.
    return !isList && text.starts_with("base64:");
}

std::string EngineTag::qualifiedName() const {
    return group + ":" + name;
}

void to_json(nlohmann::json& json, const EngineValue& value) {
    if (value.isList)
        json = value.items;
    else
        json = value.text;
}

void from_json(const nlohmann::json& json, EngineValue& value) {
    if (json.is_array())
        value = EngineValue::list(json.get<std::vector<std::string>>());
    else
        value = EngineValue::single(json.get<std::string>());
}

void to_json(nlohmann::json& json, const EngineTag& tag) {
    json = nlohmann::json{{"group", tag.group},
                          {"name", tag.name},
                          {"raw", tag.raw},
                          {"display", tag.display},
                          {"description", tag.description},
                          {"location", tag.location}};
}

void from_json(const nlohmann::json& json, EngineTag& tag) {
    tag.group = json.at("group").get<std::string>();
    tag.name = json.at("name").get<std::string>();
    tag.raw = json.at("raw").get<EngineValue>();
    tag.display = json.at("display").get<EngineValue>();
    // The members above must be present, or at() throws. A missing location becomes the group, so
    // the tag does not count as a copy.
    tag.description = json.value("description", std::string());
    tag.location = json.value("location", tag.group);
}

const EngineTag* FileMetadata::find(std::string_view group, std::string_view name) const {
    for (const EngineTag& tag : tags) {
        // The first match wins, so a main tag hides its later copies. The pointer lasts only while
        // `tags` is unchanged.
        if (tag.group == group && tag.name == name) return &tag;
    }
    return nullptr;
}

const EngineTag* FileMetadata::find(std::string_view qualifiedName) const {
    // Splits at the first colon: "IFD0:Make" looks for "Make" in "IFD0".
    const size_t colon = qualifiedName.find(':');
    if (colon == std::string_view::npos) return nullptr;
    return find(qualifiedName.substr(0, colon), qualifiedName.substr(colon + 1));
}

} // namespace ledgerine
