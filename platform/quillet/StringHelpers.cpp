#include <quillet/StringHelpers.h>

#include <foundation/Text.h>

namespace quillet {

std::optional<std::string> nonBlank(std::string_view text) {
    return foundation::Text::nonBlank(text);
}

std::string abreviatingTildeInPath(std::string_view path) {
    return foundation::abbreviatingWithTildeInPath(path);
}

std::string abreviatingTildeInPath(const foundation::URL& url) {
    return foundation::abbreviatingWithTildeInPath(url.path());
}

} // namespace quillet
