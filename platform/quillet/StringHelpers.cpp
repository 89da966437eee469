#include <quillet/StringHelpers.h>

#include <foundation/Text.h>

namespace quillet {

std::optional<std::string> nonBlank(std::string_view text) {
    return foundation::Text::nonBlank(text);
}

std::string removedPrefix(std::string_view text, std::string_view prefix) {
    if (text.starts_with(prefix)) text.remove_prefix(prefix.size());
    return std::string(text);
}

std::string abreviatingTildeInPath(std::string_view path) {
    return foundation::abbreviatingWithTildeInPath(path);
}

std::string abreviatingTildeInPath(const foundation::URL& url) {
    return foundation::abbreviatingWithTildeInPath(url.path());
}

} // namespace quillet
