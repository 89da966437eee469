#pragma once

// Private to the framework: conversions between our UTF-8 strings and ICU's UTF-16 ones. Not a public header.

#include <unicode/unistr.h>

#include <string>
#include <string_view>
#include <vector>

namespace foundation::icu_support {

inline icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string toUTF8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// For each UTF-16 unit of the converted text (and one past the end), the byte offset in the UTF-8 text
// where its code point starts. Invalid UTF-8 bytes become U+FFFD, one unit per bad sequence, as ICU does.
class OffsetMap {
public:
    OffsetMap(std::string_view utf8, const icu::UnicodeString& utf16);
    std::size_t byteOffset(int32_t unit) const;

private:
    std::vector<std::size_t> m_offsets;
};

} // namespace foundation::icu_support
