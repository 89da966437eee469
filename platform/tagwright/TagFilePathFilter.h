#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace tagwright {

// Paths a folder import leaves out: a file is filtered when its path is one of the paths
// or lies inside one of them.
struct TagFilePathFilter {
    std::vector<std::string> paths;

    bool isEmpty() const { return paths.empty(); }
    bool filters(std::string_view path) const;

    friend bool operator==(const TagFilePathFilter&, const TagFilePathFilter&) = default;
};

// {"paths":[...]}
void to_json(nlohmann::json& json, const TagFilePathFilter& filter);
void from_json(const nlohmann::json& json, TagFilePathFilter& filter);

} // namespace tagwright
