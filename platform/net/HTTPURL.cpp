/*
 * Parses an http or https address into scheme, host, port, and path with query, or refuses it. The
 * text is cut from left to right: the scheme up to "://", the authority up to the first "/", "?"
 * or "#", then the rest. absoluteString() puts the parts together again, without the fragment.
 */
#include <net/HTTPURL.h>

#include <algorithm>
#include <cctype>

namespace net {

namespace {

std::string lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// The cast matters: isalnum is undefined for a negative char, and bytes above 0x7F can get this
// far.
bool isPlainHostCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

} // namespace

std::optional<HTTPURL> HTTPURL::fromString(std::string_view text) {
    if (text.size() > 8192) return std::nullopt;
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return std::nullopt;
    auto schemeEnd = text.find("://");
    if (schemeEnd == std::string_view::npos) return std::nullopt;
    HTTPURL url;
    url.m_scheme = lower(text.substr(0, schemeEnd));
    if (url.m_scheme != "http" && url.m_scheme != "https") return std::nullopt;
    auto rest = text.substr(schemeEnd + 3);
    auto authorityEnd = rest.find_first_of("/?#");
    auto authority = rest.substr(0, authorityEnd);
    auto tail = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    if (auto fragment = tail.find('#'); fragment != std::string_view::npos) tail = tail.substr(0, fragment);
    // Looks at the authority alone, so an "@" in a path or query still passes.
    if (authority.find('@') != std::string_view::npos) return std::nullopt;

    std::string_view host = authority;
    std::string_view port;
    // An IPv6 host contains colons, so the bracket marks its end: "[::1]:8080" gives host "[::1]"
    // and port "8080".
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        auto after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
        for (char c : host.substr(1, host.size() - 2))
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return std::nullopt;
        if (host.size() <= 2) return std::nullopt;
    } else {
        // A second colon, as in "a:80:90", leaves "80:90" as the port, which the digit check
        // refuses.
        if (auto colon = authority.find(':'); colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        if (host.empty() || !std::all_of(host.begin(), host.end(), isPlainHostCharacter)) return std::nullopt;
    }
    url.m_host = lower(host);
    url.m_port = url.m_scheme == "https" ? 443 : 80;
    if (!port.empty()) {
        // At most five digits keep stoi from overflowing; 99999 gets through here and fails the
        // range check.
        if (port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        int value = std::stoi(std::string(port));
        if (value < 1 || value > 65535) return std::nullopt;
        url.m_port = value;
        url.m_explicitPort = true;
    }
    url.m_pathAndQuery = tail.empty() || tail.front() != '/' ? "/" + std::string(tail) : std::string(tail);
    return url;
}

std::string HTTPURL::absoluteString() const {
    std::string text = m_scheme + "://" + m_host;
    if (m_explicitPort) text += ":" + std::to_string(m_port);
    return text + m_pathAndQuery;
}

} // namespace net
