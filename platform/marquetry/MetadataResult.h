#pragma once

#include <marquetry/MetadataMediaKind.h>
#include <marquetry/MetadataResultKey.h>

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace marquetry {

// One search result: its kind and the values a service gave, of whatever type each key has.
struct MetadataResult {
    using Value = std::variant<std::string, std::int64_t, double, bool, std::vector<std::string>>;

    MetadataMediaKind mediaKind{MetadataMediaKind::movie};
    std::map<MetadataResultKey, Value> values;

    bool operator==(const MetadataResult&) const = default;
};

// The value's standard text: text as it is, numbers in decimal, true or false, lists joined with
// ", ".
std::string description(const MetadataResult::Value& value);

} // namespace marquetry
