#pragma once

#include <foundation/Range.h>

#include <cstddef>
#include <string_view>

namespace foundation {

// Where a caret may move in UTF-8 text, by the Unicode rules, with no locale: to the next or previous
// character (a whole grapheme, a letter and its accents as one) and by word, as the platform's arrows
// and double click do. Offsets are byte offsets and always fall between whole characters; text that is
// not valid UTF-8 moves a byte at a time where it is broken.
class TextBoundaries {
public:
    static std::size_t nextCharacter(std::string_view text, std::size_t offset);
    static std::size_t previousCharacter(std::string_view text, std::size_t offset);
    // The end of the first word that ends after the offset (the text's end when none does).
    static std::size_t nextWordEnd(std::string_view text, std::size_t offset);
    // The start of the last word that starts before the offset (0 when none does).
    static std::size_t previousWordStart(std::string_view text, std::size_t offset);
    // The word, or the run of spaces or the mark between words, at the offset: what a double click
    // selects. At the text's end it is the last one.
    static Range wordRange(std::string_view text, std::size_t offset);
};

} // namespace foundation
