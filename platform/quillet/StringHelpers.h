#pragma once

#include <foundation/URL.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

// The text, or none when it is empty or holds only white space (Unicode's, line breaks included).
std::optional<std::string> nonBlank(std::string_view text);

// The text without the prefix when it starts with it (letter case included); the text itself otherwise.
std::string removedPrefix(std::string_view text, std::string_view prefix);

// The path with the user's home folder written as "~" ("/home/me/x" -> "~/x").
std::string abreviatingTildeInPath(std::string_view path);
std::string abreviatingTildeInPath(const foundation::URL& url);

// Lengths below count characters as a reader sees them (grapheme clusters: "é" is one, composed or
// not, and so is a flag or a CJK ideograph), never bytes.
std::size_t characterCount(std::string_view text);

// The text when it has at most `length` characters; otherwise its first `length` - 1 characters
// followed by "…", so the result never has more than `length` characters and never splits one.
std::string reducedStringAtEnd(std::string_view text, std::size_t length);

// The text padded at its end with spaces to at least `length` characters; a longer text comes back whole.
std::string minPadding(std::string_view text, std::size_t length);

} // namespace quillet
