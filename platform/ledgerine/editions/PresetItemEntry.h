#pragma once

#include <ledgerine/editions/PresetEdition.h>

#include <tagwright/TagName.h>

#include <nlohmann/json_fwd.hpp>

namespace ledgerine {

// One entry of a preset: the tag it edits and how. (A preset item names it PresetItem::Entry.)
struct PresetItemEntry {
    tagwright::TagName tagName;
    PresetEdition edition;

    PresetItemEntry(tagwright::TagName tagName, PresetEdition edition)
        : tagName(std::move(tagName)), edition(std::move(edition)) {}

    bool operator==(const PresetItemEntry&) const = default;
};

// {"tagName":"EXIF:Artist","edition":{...}}
void to_json(nlohmann::json& json, const PresetItemEntry& entry);
PresetItemEntry decodePresetItemEntry(const nlohmann::json& json);

} // namespace ledgerine

namespace nlohmann {
template <> struct adl_serializer<ledgerine::PresetItemEntry> {
    static ledgerine::PresetItemEntry from_json(const json& json) {
        return ledgerine::decodePresetItemEntry(json);
    }
    static void to_json(json& json, const ledgerine::PresetItemEntry& entry) {
        ledgerine::to_json(json, entry);
    }
};
} // namespace nlohmann
