#pragma once

#include <ledgerine/tagsets/TagSet.h>

#include <foundation/Data.h>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string_view>

namespace foundation {
class URL;
}

namespace ledgerine {

// A tag set file as read from disk ("vltagset", also the older "vltagsset"); the stored tag set of each
// domain uses the same form.
//
// The file is UTF-8 JSON:
//
//     {
//       "format": "velloran.tagset",
//       "version": 1,
//       "entries": [
//         {"section": {"_0": {"name": "EXIF"}}},
//         {"tagName": {"_0": "EXIF:Make"}},
//         ...
//       ]
//     }
//
// "format" and "version" name the schema; a file of another format or version is refused. Each entry is
// an enumeration case with its payload under "_0": a section with its name, or a tag name as its raw
// "stream:key" text. Keys other than these three at the top level are ignored, so that a later version
// may add fields that this one skips.
//
// A file comes from outside: reading it is bounded (file size, nesting depth, entry count, text lengths),
// every field is type-checked, and any fault (not JSON, wrong type, unknown entry kind, a malformed tag
// name) fails the whole file with foundation::Error, so that a partial set is never applied. An empty list
// of entries is a set like any other: it is what a user who deleted every entry commits and exports. A
// well-formed tag name the catalogue does not know is kept.
// Bounds on a tag set file read from outside.
struct TagSetFileLimits {
    std::size_t maxBytes{4 * 1024 * 1024};
    std::size_t maxDepth{8};
    std::size_t maxEntries{50000};
    std::size_t maxTextLength{1024};
};

struct TagSetFile {
    using Limits = TagSetFileLimits;

    static constexpr std::string_view formatName = "velloran.tagset";
    static constexpr int currentVersion = 1;
    static constexpr std::string_view fileExtension = "vltagset";
    // Extensions the open panel accepts.
    static constexpr std::string_view importExtensions[] = {"vltagset", "vltagsset"};

    TagSet tagSet;

    static TagSetFile from(const foundation::URL& jsonURL, const Limits& limits = Limits{});
    static TagSetFile fromData(std::string_view bytes, const Limits& limits = Limits{});
    static TagSet decode(const nlohmann::json& json, const Limits& limits = Limits{});

    // The file's bytes: the JSON above, indented.
    static std::string encode(const TagSet& tagSet);
};

} // namespace ledgerine
