#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace graphics {

// The code point at the byte offset of UTF-8 text and the bytes it takes. A malformed or cut-off sequence
// is U+FFFD for its first byte alone, so that a reader moves on by one byte and no input can stop it.
inline std::pair<char32_t, std::size_t> decodeUTF8(std::string_view text, std::size_t at) {
    auto byte = static_cast<unsigned char>(text[at]);
    std::size_t length = byte < 0x80           ? 1
                         : (byte >> 5) == 0x6  ? 2
                         : (byte >> 4) == 0xE  ? 3
                         : (byte >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || at + length > text.size()) return {0xFFFD, 1};
    if (length == 1) return {byte, 1};
    char32_t c = byte & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
        c = (c << 6) | (next & 0x3F);
    }
    return {c, length};
}

} // namespace graphics
