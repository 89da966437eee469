#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace net {

// An http or https address, the only kind the network layer loads (foundation's URL holds files).
// Parsing is strict, since addresses come from outside: the scheme is http or https, the host is
// present and plain, a port is 1 to 65535, and there are no credentials, spaces or control bytes.
class HTTPURL {
public:
    static std::optional<HTTPURL> fromString(std::string_view text);

    // "http" or "https", lower case.
    const std::string& scheme() const { return m_scheme; }
    // Lower case; an IPv6 address keeps its brackets.
    const std::string& host() const { return m_host; }
    // The explicit port, or the scheme's own (80, 443).
    int port() const { return m_port; }
    // Path with query, "/" at least.
    const std::string& pathAndQuery() const { return m_pathAndQuery; }
    std::string absoluteString() const;

    bool operator==(const HTTPURL&) const = default;

private:
    HTTPURL() = default;
    std::string m_scheme;
    std::string m_host;
    int m_port{0};
    bool m_explicitPort{false};
    std::string m_pathAndQuery;
};

} // namespace net
