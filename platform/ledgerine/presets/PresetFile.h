#pragma once

#include <ledgerine/presets/PresetGroup.h>

#include <foundation/Object.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {
class URL;
}

namespace ledgerine {

// A preset file ("vlpresets"), as exported and imported by the preset manager window; the manager's own
// store uses the same form.
//
// The file is UTF-8 JSON:
//
//     {
//       "format": "velloran.presets",
//       "version": 1,
//       "description": "Presets for the trip",            (optional)
//       "groups": [
//         {"name": "Travel", "detail": "", "presets": [
//           {"name": "Paris", "detail": "Where we stayed", "entries": [
//             {"tagName": "IPTC:City",
//              "edition": {"customValue": {"_0": {"value": "Paris", "insertion": {"replace": {}}}}}}
//           ]}
//         ]}
//       ]
//     }
//
// "format" and "version" name the schema; another format or version is refused. Each group holds its
// "name", "detail" and "presets", each preset its "name", "detail" and "entries", each entry its tag as
// "stream:key" text and its edition in the form PresetEdition.h documents (keep, a custom action, a copy
// of another tag, a custom value, search and replace). Keys other than these are ignored, so that a later
// version may add fields that this one skips.
//
// A file comes from outside: reading is bounded (file size, nesting depth, number of values, groups,
// presets and entries, text lengths, search patterns included), every field is type-checked, and every
// tag name, the copied tags' included, must be a plain engine name ("EXIF:Artist": letters, digits, "-"
// and "_" on both sides), so that no name read from a file can break a write later. A well-formed name
// the catalogue does not know is kept: the editing engine skips it when the preset is applied. Any fault
// fails the whole file with foundation::Error, so that a partial file is never imported.
struct PresetFileLimits {
    std::size_t maxBytes{8 * 1024 * 1024};
    std::size_t maxDepth{16};
    std::size_t maxValues{1000000};
    std::size_t maxGroups{1000};
    std::size_t maxPresets{10000};
    std::size_t maxEntries{100000};
    std::size_t maxTextLength{16 * 1024};
    std::size_t maxTagNameLength{256};
};

class PresetFile {
public:
    using Limits = PresetFileLimits;

    static constexpr std::string_view formatName = "velloran.presets";
    static constexpr int currentVersion = 1;
    static constexpr std::string_view fileExtension = "vlpresets";

    PresetFile(std::optional<std::string> description, std::vector<foundation::Ref<PresetGroup>> groups);

    // Reads a file; throws foundation::Error when it cannot be read or is not a preset file. The groups
    // read are new objects.
    static PresetFile from(const foundation::URL& jsonURL, const Limits& limits = Limits{});
    static PresetFile fromData(std::string_view bytes, const Limits& limits = Limits{});

    const std::optional<std::string>& description() const { return m_description; }
    const std::vector<foundation::Ref<PresetGroup>>& groups() const { return m_groups; }

    // The file's bytes: the JSON above, indented.
    std::string encode() const;
    // Writes the file through a temporary file renamed over the target, so that a failure leaves what
    // was there whole. A folder at the URL is refused (foundation::Error, invalidPath) and left alone.
    void exportTo(const foundation::URL& url) const;

private:
    std::optional<std::string> m_description;
    std::vector<foundation::Ref<PresetGroup>> m_groups;
};

} // namespace ledgerine
