#pragma once

#include <span>
#include <string>
#include <string_view>

// Text helpers of the display rules, kept out of the public headers.
namespace velloran::detail {

// True when every non-empty word is found in the text, in list order, each search starting where the
// previous match ended, ignoring case, diacritics and width. An empty list matches.
bool searchText(std::string_view text, std::span<const std::string> parts);

// Every word (a run between white space) with its first letter in upper case and the rest in lower case.
std::string capitalized(std::string_view text);

} // namespace velloran::detail
