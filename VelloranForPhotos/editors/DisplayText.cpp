/*
 * Changes the case of words in UTF-8 text in one pass, without decoding it to code points. The
 * loop steps over whole byte sequences, remembers only where the current word began, and writes
 * the word out once white space or the end of the text closes it. White space is copied as it
 * stands.
 */
#include "DisplayText_p.h"

#include <foundation/Text.h>

#include <algorithm>
#include <cstddef>

namespace velloran::detail {

namespace {

// Length of the UTF-8 sequence that starts with this byte; stray continuation bytes count as one.
std::size_t sequenceLength(unsigned char lead) {
    // The tests run from the highest range down, because a larger lead byte passes the lower tests
    // too: 0xE2 is also above 0xC0, but must give 3.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Needs at < text.size(). Near the end substr() returns fewer bytes, so the longer comparisons
// fail instead of reading past the text.
bool isWhitespace(std::string_view text, std::size_t at, std::size_t& length) {
    const auto byte = static_cast<unsigned char>(text[at]);
    length = 1;
    if (byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\v' || byte == '\f')
        return true;
    // U+00A0 no-break space, U+2028 line separator, U+2029 paragraph separator.
    if (text.substr(at, 2) == "\xC2\xA0") {
        length = 2;
        return true;
    }
    if (text.substr(at, 3) == "\xE2\x80\xA8" || text.substr(at, 3) == "\xE2\x80\xA9") {
        length = 3;
        return true;
    }
    return false;
}

} // namespace

std::string capitalized(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t at = 0;
    std::size_t wordStart = std::string_view::npos;
    auto flushWord = [&](std::size_t end) {
        if (wordStart == std::string_view::npos) return;
        auto word = text.substr(wordStart, end - wordStart);
        // The limit keeps a sequence cut short by the end of the text inside the word. For "éA"
        // the lead byte 0xC3 gives 2, so "é" is upper-cased and "A" lower-cased.
        auto first = std::min(sequenceLength(static_cast<unsigned char>(word[0])), word.size());
        result += foundation::Text::uppercased(word.substr(0, first));
        result += foundation::Text::lowercased(word.substr(first));
        wordStart = std::string_view::npos;
    };
    while (at < text.size()) {
        std::size_t length = 1;
        if (isWhitespace(text, at, length)) {
            flushWord(at);
            result += text.substr(at, length);
        } else {
            length = std::min(sequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
            if (wordStart == std::string_view::npos) wordStart = at;
        }
        at += length;
    }
    // The last word has no white space after it to close it; for empty text or trailing white
    // space this does nothing.
    flushWord(text.size());
    return result;
}

} // namespace velloran::detail
