#include <appkit/TokenField.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/PropertyTable.h>

namespace appkit {

void TokenField::registerProperties(PropertyTable& table) {
    table.add("tokenizingCharacter", &TokenField::setTokenizingCharacter);
    table.add("completionDelay", &TokenField::setCompletionDelay);
    table.add("tokens", &TokenField::setTokens);
}

namespace {

std::string trimmed(const std::string& text) {
    auto begin = text.find_first_not_of(" \t\n");
    if (begin == std::string::npos) return {};
    auto end = text.find_last_not_of(" \t\n");
    return text.substr(begin, end - begin + 1);
}

} // namespace

std::vector<std::string> TokenField::tokens() const {
    std::vector<std::string> result;
    auto text = stringValue();
    if (m_separator.empty()) return text.empty() ? result : std::vector<std::string>{text};
    std::size_t start = 0;
    for (;;) {
        auto next = text.find(m_separator, start);
        auto token =
            trimmed(text.substr(start, next == std::string::npos ? std::string::npos : next - start));
        if (!token.empty()) result.push_back(token);
        if (next == std::string::npos) break;
        start = next + m_separator.size();
    }
    return result;
}

void TokenField::setTokens(const std::vector<std::string>& tokens) {
    std::string joined;
    for (auto& token : tokens) {
        if (!joined.empty()) joined += m_separator;
        joined += token;
    }
    TextField::setStringValue(joined);
}

void TokenField::setStringValue(const std::string& value) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        auto next = m_separator.empty() ? std::string::npos : value.find(m_separator, start);
        auto token =
            trimmed(value.substr(start, next == std::string::npos ? std::string::npos : next - start));
        if (!token.empty()) parts.push_back(token);
        if (next == std::string::npos) break;
        start = next + m_separator.size();
    }
    setTokens(parts);
}

} // namespace appkit
