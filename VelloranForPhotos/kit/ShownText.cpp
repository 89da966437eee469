#include "ShownText_p.h"

namespace velloran::detail {

std::string shownText(std::string_view text, std::size_t limit) {
    std::size_t bytes = 0;
    std::size_t lines = 0;
    std::size_t cut = 0;
    for (; cut < text.size(); ++cut) {
        if (text[cut] == '\n' ? ++lines > shownLinesLimit : ++bytes > limit) break;
    }
    if (cut == text.size()) return std::string(text);
    // Back to the start of the character the cut falls in: continuation bytes are 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    std::string shown(text.substr(0, cut));
    shown += ellipsis;
    return shown;
}

} // namespace velloran::detail
