#pragma once

// Private to the content table kit: how much of a text a row lays out. Not a public header.

#include <cstddef>
#include <string>
#include <string_view>

namespace velloran::detail {

// A row lays out at most this much of a text: laying out a whole value of megabytes to measure one row
// took minutes and gigabytes, for lines nobody reads in a table. The bytes count what the lines hold (some
// thirty full lines of the value column); the lines are more than the tallest row has room for, so that a
// text of many short lines still fills it.
inline constexpr std::size_t shownTextLimit = 2048;
inline constexpr std::size_t shownLinesLimit = 8000;
// And at most this many words of a list, a few screens of chips.
inline constexpr std::size_t shownWordsLimit = 500;
inline constexpr std::string_view ellipsis = "\u2026";

// The text, or when it holds more its beginning, cut between characters, and an ellipsis. What the row
// holds (and what is copied and exported) stays whole.
std::string shownText(std::string_view text, std::size_t limit = shownTextLimit);

} // namespace velloran::detail
