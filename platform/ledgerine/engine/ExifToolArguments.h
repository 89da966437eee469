#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ledgerine::ExifToolArguments {

// The engine reads its arguments one per line. A line loses leading white space and a trailing line
// break, a line starting with "#" is a comment, and a space after "=" in an option is dropped; a line
// starting with "#[CSTR]" is read as a C string instead, but there "$" and "@" do not survive. So an
// argument travels as it is when nothing would change it, as a C string when that keeps it whole, and
// otherwise it cannot travel in the stream at all (the caller passes it another way).
enum class Encoding { plain, cString, impossible };

Encoding encoding(std::string_view argument);

// The line (with its line break) that carries the argument, or none when it cannot be carried.
std::optional<std::string> line(std::string_view argument);

// Whether an engine group or tag name is a plain identifier the engine reads as one tag, not a wildcard,
// an option or "All".
bool isPlainName(std::string_view name);

} // namespace ledgerine::ExifToolArguments
