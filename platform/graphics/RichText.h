#pragma once

#include "graphics/AttributedString.h"

#include <string>

namespace graphics {

// Rich text (RTF 1.x) of an attributed string: one font table entry per face used (by its PostScript
// name, with its pitch family), the colours used, and per run its font, size, weight, slant, colours,
// underline, strike-through and paragraph alignment. Text goes out escaped, so that no character of the
// string can end a group or start a control word: "\", "{" and "}" are escaped, line ends become
// paragraph ends, tabs \tab, and every other character outside printable ASCII a Unicode escape
// (\uN? with N as a signed 16-bit number, characters beyond the basic plane as their surrogate pair).
std::string rtfDocument(const AttributedString& string);

} // namespace graphics
