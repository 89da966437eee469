#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace ledgerine {

// One value as the engine gives it: a text, or a list of texts for list tags. Binary data is text too,
// "base64:" followed by the data in standard base64.
struct EngineValue {
    std::string text;               // a list's items joined with listSeparator
    std::vector<std::string> items; // a list's items; empty for a single value
    bool isList{false};

    static inline const char* const listSeparator = ", ";

    static EngineValue single(std::string text);
    static EngineValue list(std::vector<std::string> items);

    bool isBinary() const;

    friend bool operator==(const EngineValue&, const EngineValue&) = default;
};

// One tag of a file: its engine group (family 1, such as "IFD0", "XMP-dc", "System"), its engine tag
// name, the stored value (as with the engine's numeric output) and the displayed value (printed).
//
// A file may hold the same tag in several places (the thumbnail's directory repeats the main one's, a
// second IPTC block repeats the first). The location is the place this copy was read from, as the
// engine names it ("IFD1", "IPTC2"); the first copy is the main one, whose group is its location. A
// further copy keeps the main copy's group and name, so that it reads as the same tag, and comes after
// it; only a copy that names a tag of its own in the catalogue keeps its own group.
struct EngineTag {
    std::string group;
    std::string name;
    EngineValue raw;
    EngineValue display;
    std::string description;
    std::string location{}; // empty where the engine gave none: the same as the group

    // Whether this is a further copy of a tag read from another place.
    bool isCopy() const { return !location.empty() && location != group; }

    // "Group:Name", the engine's own way to name the tag.
    std::string qualifiedName() const;

    friend bool operator==(const EngineTag&, const EngineTag&) = default;
};

void to_json(nlohmann::json& json, const EngineValue& value);
void from_json(const nlohmann::json& json, EngineValue& value);
void to_json(nlohmann::json& json, const EngineTag& tag);
void from_json(const nlohmann::json& json, EngineTag& tag);

} // namespace ledgerine
