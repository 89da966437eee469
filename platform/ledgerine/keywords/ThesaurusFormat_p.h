#pragma once

#include <string_view>

// What the keyword text file's reader and writer share.
namespace ledgerine::thesaurus {

inline constexpr char headerMarker = '#';
inline constexpr char personMarker = '@';
inline constexpr char synonymMarker = '=';
inline constexpr char escape = '\\';
inline constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// True when the text is well-formed UTF-8 (no surrogates, no overlong forms).
bool isValidUTF8(std::string_view text);

} // namespace ledgerine::thesaurus
