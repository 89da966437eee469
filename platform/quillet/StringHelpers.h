#pragma once

#include <foundation/URL.h>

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

} // namespace quillet
