#pragma once

#include <string>
#include <string_view>

namespace foundation {

// The parts with the separator between them, as an array's components are joined into one string: none
// give the empty string, one gives itself. The second form makes each part's text first.
template <class Parts, class Text>
std::string joined(const Parts& parts, std::string_view separator, Text&& text) {
    std::string out;
    bool first = true;
    for (const auto& part : parts) {
        if (!first) out += separator;
        first = false;
        out += text(part);
    }
    return out;
}

template <class Parts> std::string joined(const Parts& parts, std::string_view separator) {
    return joined(
        parts, separator, [](const auto& part) -> const auto& { return part; });
}

} // namespace foundation
