#include <appkit/TokenField.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/PropertyTable.h>

namespace appkit {

void TokenField::registerProperties(PropertyTable& table) {
    table.add("tokenizingCharacter", &TokenField::setTokenizingCharacter);
    table.add("completionDelay", &TokenField::setCompletionDelay);
    table.add("tokens", &TokenField::setTokens);
}

std::vector<std::string> TokenField::tokens() const {
    // As typed: spaces stay and empty tokens count, since a token may be a path or a word that
    // begins with a space.
    auto text = stringValue();
    if (text.empty()) return {};
    if (m_separator.empty()) return {text};
    std::vector<std::string> result;
    std::size_t start = 0;
    for (;;) {
        auto next = text.find(m_separator, start);
        result.push_back(text.substr(start, next == std::string::npos ? std::string::npos : next - start));
        if (next == std::string::npos) break;
        start = next + m_separator.size();
    }
    return result;
}

void TokenField::setTokens(const std::vector<std::string>& tokens) {
    std::string joined;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0) joined += m_separator;
        joined += tokens[i];
    }
    TextField::setStringValue(joined);
}

} // namespace appkit
