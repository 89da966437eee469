#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <string>

namespace ledgerine {

// A section header of a tag set. Its name is what the user typed (or the built-in set's title, which is a
// stream name such as "EXIF" and reads the same in every language).
struct TagSection {
    std::string name;

    TagSection() = default;
    explicit TagSection(std::string name) : name(std::move(name)) {}

    const std::string& localizedName() const { return name; }

    bool operator==(const TagSection&) const = default;
};

// {"name": "EXIF"}
void to_json(nlohmann::json& json, const TagSection& section);
void from_json(const nlohmann::json& json, TagSection& section);

} // namespace ledgerine

template <> struct std::hash<ledgerine::TagSection> {
    std::size_t operator()(const ledgerine::TagSection& section) const noexcept {
        return std::hash<std::string>()(section.name);
    }
};
