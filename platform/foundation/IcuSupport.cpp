/*
 * Maps UTF-16 positions back to UTF-8 bytes by walking the text once and recording an offset per
 * unit.
 */
#include <foundation/IcuSupport.h>

#include <unicode/utf8.h>

namespace foundation::icu_support {

OffsetMap::OffsetMap(std::string_view utf8, const icu::UnicodeString& utf16) {
    m_offsets.reserve(static_cast<std::size_t>(utf16.length()) + 1);
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    int32_t length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length) {
        int32_t start = i;
        UChar32 c;
        U8_NEXT_OR_FFFD(bytes, i, length, c);
        m_offsets.push_back(static_cast<std::size_t>(start));
        // A surrogate pair takes two units, so both get the same start: "a€😀" gives 0, 1, 4, 4, 8.
        if (U16_LENGTH(c) == 2) m_offsets.push_back(static_cast<std::size_t>(start));
    }
    m_offsets.push_back(utf8.size());
}

std::size_t OffsetMap::byteOffset(int32_t unit) const {
    // Units outside the text clamp to its start or end.
    if (unit < 0) return 0;
    auto index = static_cast<std::size_t>(unit);
    return index < m_offsets.size() ? m_offsets[index] : m_offsets.back();
}

} // namespace foundation::icu_support
