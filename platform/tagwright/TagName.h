#pragma once

#include <tagwright/TagKey.h>
#include <tagwright/TagStream.h>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tagwright {

// A tag's identity: "stream:key". Streams never hold a colon, so the first colon splits the
// raw value; the raw value is also the engine's name for writing the tag ("-XMP-dc:Subject=").
class TagName {
public:
    // Both parts must be non-empty; a stream holding a colon stops the program, since the
    // raw value would no longer say where the stream ends.
    // None when the text is not "stream:key" with a non-empty stream and a non-empty key.
    TagName(const TagStream& stream, const TagKey& key);
    TagName(std::string_view stream, std::string_view key);

    static std::optional<TagName> fromRawValue(std::string_view rawValue);

    const std::string& rawValue() const { return m_rawValue; }
    TagStream stream() const { return TagStream(std::string(streamText())); }
    TagKey key() const { return TagKey(std::string(keyText())); }
    std::string_view streamText() const { return std::string_view(m_rawValue).substr(0, m_split); }
    std::string_view keyText() const { return std::string_view(m_rawValue).substr(m_split + 1); }

    friend bool operator==(const TagName& lhs, const TagName& rhs) {
        return lhs.m_rawValue == rhs.m_rawValue;
    }
    friend bool operator<(const TagName& lhs, const TagName& rhs) { return lhs.m_rawValue < rhs.m_rawValue; }

private:
    TagName(std::string rawValue, std::size_t split) : m_rawValue(std::move(rawValue)), m_split(split) {}

    std::string m_rawValue;
    std::size_t m_split{0};
};

// Coded as its raw value string; decoding anything else throws a JSON type error.
void to_json(nlohmann::json& json, const TagName& name);

} // namespace tagwright

namespace nlohmann {
template <> struct adl_serializer<tagwright::TagName> {
    static tagwright::TagName from_json(const json& json);
    static void to_json(json& json, const tagwright::TagName& name) { tagwright::to_json(json, name); }
};
} // namespace nlohmann

template <> struct std::hash<tagwright::TagName> {
    std::size_t operator()(const tagwright::TagName& name) const noexcept {
        return std::hash<std::string>()(name.rawValue());
    }
};
