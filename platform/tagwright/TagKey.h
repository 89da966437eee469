#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tagwright {

// The key part of a tag name: the engine's tag name within its stream ("DateTimeOriginal").
class TagKey {
public:
    TagKey() = default;
    explicit TagKey(std::string text) : m_text(std::move(text)) {}

    const std::string& text() const { return m_text; }

    friend bool operator==(const TagKey&, const TagKey&) = default;
    // Ascending as a reader expects: letters without regard to case, then byte order so
    // that keys differing only in case still have a fixed order.
    friend bool operator<(const TagKey& lhs, const TagKey& rhs);

private:
    std::string m_text;
};

} // namespace tagwright

template <> struct std::hash<tagwright::TagKey> {
    std::size_t operator()(const tagwright::TagKey& key) const noexcept {
        return std::hash<std::string>()(key.text());
    }
};
