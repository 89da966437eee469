/*
 * Writes a preset entry as a JSON object with two keys and reads it back, building the entry from
 * both decoded fields because it has no default constructor.
 */
#include <ledgerine/editions/PresetItemEntry.h>

#include <foundation/JSONCoding.h>

#include <nlohmann/json.hpp>

namespace ledgerine {

void to_json(nlohmann::json& json, const PresetItemEntry& entry) {
    json = {{"tagName", entry.tagName}, {"edition", entry.edition}};
}

PresetItemEntry decodePresetItemEntry(const nlohmann::json& json) {
    return PresetItemEntry(foundation::JSONCoding::decodeField<tagwright::TagName>(json, "tagName"),
                           foundation::JSONCoding::decodeField<PresetEdition>(json, "edition"));
}

} // namespace ledgerine
