/*
 * Decides whether a path equals or lies beneath a listed one, comparing text only, and converts
 * the list to and from JSON.
 */
#include <tagwright/TagFilePathFilter.h>

#include <nlohmann/json.hpp>

namespace tagwright {

bool TagFilePathFilter::filters(std::string_view path) const {
    for (std::string_view filtered : paths) {
        // "/a/b/" is treated as "/a/b" and so matches the folder itself. A lone "/" is kept and
        // covers each absolute path.
        while (filtered.size() > 1 && filtered.back() == '/')
            filtered.remove_suffix(1);
        if (filtered.empty()) continue;
        if (path == filtered) return true;
        // A prefix counts only at a folder boundary: "/a/b" does not filter "/a/bc".
        if (path.size() > filtered.size() && path.substr(0, filtered.size()) == filtered &&
            (filtered.back() == '/' || path[filtered.size()] == '/'))
            return true;
    }
    return false;
}

void to_json(nlohmann::json& json, const TagFilePathFilter& filter) {
    json = nlohmann::json{{"paths", filter.paths}};
}

void from_json(const nlohmann::json& json, TagFilePathFilter& filter) {
    // at() throws when "paths" is missing.
    filter.paths = json.at("paths").get<std::vector<std::string>>();
}

} // namespace tagwright
