#pragma once

#include <appkit/Forward.h>

#include <string>

namespace screen {

// The text of the label that names a control: the nearest label on its left on the same line, else the
// one just above it; without a trailing colon. Empty when none does.
std::string labelBeside(const appkit::View& control);
// What a view and everything in it reads as, joined by ", ": the texts of fields, the titles of
// buttons, what views name themselves.
std::string textsWithin(const appkit::View& view);

} // namespace screen
