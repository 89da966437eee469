#include <ledgerine/tables/WordSearch.h>

#include <quillet/StringHelpers.h>

#include <foundation/Text.h>

#include <graphics/UTF8.h>

#include <optional>

namespace ledgerine {

namespace {

constexpr auto searchOptions = foundation::CompareOptions::caseInsensitive |
                               foundation::CompareOptions::diacriticInsensitive |
                               foundation::CompareOptions::widthInsensitive;

// Unicode's White_Space set: what the platform's white-space-and-newline set holds.
bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool isASCII(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// For ASCII on both sides the folding only changes case, so a plain case-blind scan finds what the full
// comparison finds, without folding the whole text for every word; catalogue names are nearly all ASCII.
std::optional<std::size_t> asciiEnd(std::string_view text, std::string_view part, std::size_t from) {
    if (part.size() > text.size()) return std::nullopt;
    for (std::size_t at = from; at + part.size() <= text.size(); ++at) {
        std::size_t k = 0;
        while (k < part.size() && asciiLower(text[at + k]) == asciiLower(part[k]))
            ++k;
        if (k == part.size()) return at + k;
    }
    return std::nullopt;
}

} // namespace

bool search(std::string_view text, std::span<const std::string> parts) {
    const bool asciiText = isASCII(text);
    std::size_t from = 0;
    for (const auto& part : parts) {
        if (part.empty()) continue;
        if (asciiText && isASCII(part)) {
            auto end = asciiEnd(text, part, from);
            if (!end) return false;
            from = *end;
            continue;
        }
        auto found = foundation::Text::range(text, part, searchOptions, from);
        if (!found) return false;
        from = found->end();
    }
    return true;
}

std::vector<std::string> searchWords(std::string_view text) {
    std::vector<std::string> words;
    if (!quillet::nonBlank(text)) return words;
    std::size_t wordStart = 0;
    for (std::size_t at = 0; at < text.size();) {
        // A malformed byte is one character that is not white space, so that no input can stop the split.
        auto [c, length] = graphics::decodeUTF8(text, at);
        if (isWhiteSpace(c)) {
            words.emplace_back(text.substr(wordStart, at - wordStart));
            wordStart = at + length;
        }
        at += length;
    }
    words.emplace_back(text.substr(wordStart));
    return words;
}

} // namespace ledgerine
