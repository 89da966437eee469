#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tagwright {

// One group of tags: the engine group its tags are written through ("EXIF", "GPS", "IPTC",
// "XMP-dc", "ItemList", "File", ...). A stream can name a group the catalogue does not list,
// so that tags outside the vocabulary keep their names.
class TagStream {
public:
    TagStream() = default;
    explicit TagStream(std::string rawValue) : m_rawValue(std::move(rawValue)) {}

    // Every stream of the catalogue, in catalogue order.
    static const std::vector<TagStream>& allCases();

    const std::string& rawValue() const { return m_rawValue; }
    // Position in `allCases()`, none for a stream the catalogue does not list.
    std::optional<std::size_t> index() const;
    bool isKnown() const { return index().has_value(); }

    friend bool operator==(const TagStream&, const TagStream&) = default;
    // Catalogue order first, unknown streams after the known ones by name.
    friend bool operator<(const TagStream& lhs, const TagStream& rhs);

private:
    std::string m_rawValue;
};

void to_json(nlohmann::json& json, const TagStream& stream);
void from_json(const nlohmann::json& json, TagStream& stream);

} // namespace tagwright

template <> struct std::hash<tagwright::TagStream> {
    std::size_t operator()(const tagwright::TagStream& stream) const noexcept {
        return std::hash<std::string>()(stream.rawValue());
    }
};
