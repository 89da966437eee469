#include "host/PrintableText.h"

#include <cstdint>
#include <cstdio>

namespace host {

namespace {

// The length of the UTF-8 sequence at `at` and its code point; 0 when the bytes there are not one
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t decode(std::string_view text, std::size_t at, char32_t& code) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || at + length > text.size()) return 0;
    code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// C0 and C1 controls, DEL, the Unicode line and paragraph separators, and the marks that change the
// direction of what follows on the line.
bool needsEscape(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029 ||
           code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

void appendFormatted(std::string& out, const char* format, unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

} // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        std::size_t length = decode(text, at, code);
        if (length == 0) {
            appendFormatted(out, "\\x%02x", static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        if (code == '\\') {
            out += "\\\\";
        } else if (!needsEscape(code)) {
            out.append(text.substr(at, length));
        } else if (code == '\n') {
            out += "\\n";
        } else if (code == '\r') {
            out += "\\r";
        } else if (code == '\t') {
            out += "\\t";
        } else if (code == 0x1B) {
            out += "\\e";
        } else if (code < 0x80) {
            appendFormatted(out, "\\x%02x", static_cast<unsigned>(code));
        } else {
            appendFormatted(out, "\\u{%x}", static_cast<unsigned>(code));
        }
        at += length;
    }
    return out;
}

} // namespace host
