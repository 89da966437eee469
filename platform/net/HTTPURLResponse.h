#pragma once

#include <net/HTTPURL.h>

#include <foundation/Object.h>

#include <cstdint>
#include <map>
#include <string>

namespace net {

// The server's answer: its status and headers, for the address the load ended at (after redirects).
class HTTPURLResponse : public foundation::Object {
    VL_OBJECT(HTTPURLResponse, foundation::Object)
public:
    const HTTPURL& url() const { return m_url; }
    int statusCode() const { return m_statusCode; }
    // Header names in lower case.
    const std::map<std::string, std::string>& allHeaderFields() const { return m_headers; }
    // -1 when the server did not say.
    std::int64_t expectedContentLength() const { return m_expectedLength; }

protected:
    HTTPURLResponse(HTTPURL url, int statusCode, std::map<std::string, std::string> headers,
                    std::int64_t length)
        : m_url(std::move(url)), m_statusCode(statusCode), m_headers(std::move(headers)),
          m_expectedLength(length) {}

private:
    HTTPURL m_url;
    int m_statusCode{0};
    std::map<std::string, std::string> m_headers;
    std::int64_t m_expectedLength{-1};
};

} // namespace net
