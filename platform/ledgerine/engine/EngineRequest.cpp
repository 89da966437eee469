#include "EngineRequest.h"

#include "EngineOutputParser.h"

#include <foundation/Joined.h>

namespace ledgerine {

EngineRequest::EngineRequest(std::string_view operation) {
    text("op", operation);
}

void EngineRequest::name(std::string_view key) {
    if (m_body.size() > 1) m_body += ',';
    m_body += EngineOutputParser::wireString(key);
    m_body += ':';
}

EngineRequest& EngineRequest::flag(std::string_view key, bool value) {
    name(key);
    m_body += value ? '1' : '0';
    return *this;
}

EngineRequest& EngineRequest::text(std::string_view key, std::string_view bytes) {
    name(key);
    m_body += EngineOutputParser::wireString(bytes);
    return *this;
}

EngineRequest& EngineRequest::texts(std::string_view key, const std::vector<std::string>& items) {
    name(key);
    m_body += '[' + foundation::joined(items, ",", EngineOutputParser::wireString) + ']';
    return *this;
}

EngineRequest& EngineRequest::null(std::string_view key) {
    name(key);
    m_body += "null";
    return *this;
}

} // namespace ledgerine
