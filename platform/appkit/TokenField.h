#pragma once

#include <appkit/TextField.h>

#include <string>
#include <vector>

namespace appkit {

// A field of tokens, its string value the tokens joined by the tokenizing character (","). Tokens are
// kept as typed: nothing is trimmed and an empty token between two separators stays one.
class TokenField : public TextField {
    VL_OBJECT(TokenField, TextField)
public:
    static void registerProperties(PropertyTable& table);

    std::vector<std::string> tokens() const;
    void setTokens(const std::vector<std::string>& tokens);
    const std::string& tokenizingCharacter() const { return m_separator; }
    void setTokenizingCharacter(std::string separator) { m_separator = std::move(separator); }
    double completionDelay() const { return m_completionDelay; }
    void setCompletionDelay(double delay) { m_completionDelay = delay; }

protected:
    TokenField() = default;

private:
    std::string m_separator{","};
    double m_completionDelay{0};
};

} // namespace appkit
