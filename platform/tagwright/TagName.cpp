/*
 * Joins a stream and a key into one text, or parses such a text, and keeps the position of the
 * dividing colon so that both parts can be read back as views. JSON decoding goes through the same
 * parser as other raw text.
 */
#include <tagwright/TagName.h>

#include "Fatal.h"

#include <nlohmann/json.hpp>

namespace tagwright {

TagName::TagName(const TagStream& stream, const TagKey& key)
    : TagName(std::string_view(stream.rawValue()), std::string_view(key.text())) {}

TagName::TagName(std::string_view stream, std::string_view key) {
    // The key may hold colons, because only the first colon divides the text.
    if (stream.empty() || key.empty() || stream.find(':') != std::string_view::npos)
        detail::fatal("A tag name needs a stream without colons and a key");
    m_rawValue.reserve(stream.size() + 1 + key.size());
    m_rawValue.append(stream).append(1, ':').append(key);
    m_split = stream.size();
}

std::optional<TagName> TagName::fromRawValue(std::string_view rawValue) {
    auto split = rawValue.find(':');
    // "EXIF:" is refused here: the split is 4 and the size 5, so the key would be empty.
    if (split == std::string_view::npos || split == 0 || split + 1 == rawValue.size()) return std::nullopt;
    return TagName(std::string(rawValue), split);
}

void to_json(nlohmann::json& json, const TagName& name) {
    json = name.rawValue();
}

} // namespace tagwright

namespace nlohmann {

tagwright::TagName adl_serializer<tagwright::TagName>::from_json(const json& json) {
    if (!json.is_string()) throw json::type_error::create(302, "a tag name is a string", &json);
    auto name = tagwright::TagName::fromRawValue(json.get_ref<const std::string&>());
    if (!name) throw json::type_error::create(302, "not a tag name: \"stream:key\" expected", &json);
    return *name;
}

} // namespace nlohmann
