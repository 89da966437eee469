/*
 * Ranks streams by their position in the shared catalogue and converts them to and from JSON
 * strings. Ordering and lookup both read that catalogue, so a stream's rank is looked up at each
 * comparison and not stored in it.
 */
#include <tagwright/TagStream.h>

#include "Catalogue.h"

#include <nlohmann/json.hpp>

namespace tagwright {

const std::vector<TagStream>& TagStream::allCases() {
    return detail::Catalogue::shared().streams;
}

std::optional<std::size_t> TagStream::index() const {
    const auto& indexes = detail::Catalogue::shared().streamIndexes;
    auto it = indexes.find(m_rawValue);
    if (it == indexes.end()) return std::nullopt;
    return it->second;
}

bool operator<(const TagStream& lhs, const TagStream& rhs) {
    auto left = lhs.index();
    auto right = rhs.index();
    if (left && right) return *left < *right;
    // Exactly one side is listed here, and it goes first.
    if (left || right) return left.has_value();
    return lhs.rawValue() < rhs.rawValue();
}

void to_json(nlohmann::json& json, const TagStream& stream) {
    json = stream.rawValue();
}

void from_json(const nlohmann::json& json, TagStream& stream) {
    if (!json.is_string() || json.get_ref<const std::string&>().empty())
        throw nlohmann::json::type_error::create(302, "a tag stream is a non-empty string", &json);
    // Refused while decoding, since TagName's constructor stops the program on such a stream.
    if (json.get_ref<const std::string&>().find(':') != std::string::npos)
        throw nlohmann::json::type_error::create(302, "a tag stream holds no colon", &json);
    stream = TagStream(json.get<std::string>());
}

} // namespace tagwright
