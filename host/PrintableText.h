#pragma once

#include <string>
#include <string_view>

namespace host {

// Text from a photo (values, tag and section names, file names) made safe to print on one line of a
// terminal: control characters, line breaks and the marks that reorder a line are written as escapes
// ("\n", "\t", "\e", "\x7f", "\u{2028}"), as are bytes that are not UTF-8, and a backslash as "\\", so a
// value can neither drive the terminal nor pass for rows and sections of its own. Everything else, accents
// and symbols included, prints as it is.
std::string printable(std::string_view text);

} // namespace host
