/*
 * Holds a directed pair of tag names, with its JSON conversion and a hash for use as a key in
 * unordered containers.
 */
#pragma once

#include <tagwright/TagName.h>

#include <nlohmann/json.hpp>

namespace ledgerine {

// Copy the value of one tag into another when values are synchronised.
struct TagSyncPair {
    tagwright::TagName from;
    tagwright::TagName to;

    TagSyncPair(tagwright::TagName from, tagwright::TagName to) : from(std::move(from)), to(std::move(to)) {}

    friend bool operator==(const TagSyncPair&, const TagSyncPair&) = default;
};

} // namespace ledgerine

// {"from":"EXIF:Artist","to":"XMP-dc:Creator"}
template <> struct nlohmann::adl_serializer<ledgerine::TagSyncPair> {
    // Returns the pair rather than filling one, as a pair has no default constructor.
    static ledgerine::TagSyncPair from_json(const nlohmann::json& json);
    static void to_json(nlohmann::json& json, const ledgerine::TagSyncPair& pair);
};

template <> struct std::hash<ledgerine::TagSyncPair> {
    std::size_t operator()(const ledgerine::TagSyncPair& pair) const noexcept {
        auto from = std::hash<tagwright::TagName>()(pair.from);
        // Mixes the two hashes unevenly, since a plain XOR would give a pair and its reverse the
        // same hash.
        return from ^
               (std::hash<tagwright::TagName>()(pair.to) + 0x9e3779b97f4a7c15ull + (from << 6) + (from >> 2));
    }
};
