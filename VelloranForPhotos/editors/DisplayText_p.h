#pragma once

#include <string>
#include <string_view>

// Text helpers of the display rules, kept out of the public headers.
namespace velloran::detail {

// Every word (a run between white space) with its first letter in upper case and the rest in lower case.
std::string capitalized(std::string_view text);

} // namespace velloran::detail
