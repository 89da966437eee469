/*
 * Converts a section header to and from a JSON object that holds its name as the one field.
 */
#include <ledgerine/tagsets/TagSection.h>

#include <foundation/JSONCoding.h>

namespace ledgerine {

void to_json(nlohmann::json& json, const TagSection& section) {
    json = {{"name", section.name}};
}

void from_json(const nlohmann::json& json, TagSection& section) {
    section.name = foundation::JSONCoding::decodeField<std::string>(json, "name");
}

} // namespace ledgerine
