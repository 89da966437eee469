#pragma once

#include <appkit/TextField.h>

#include <string>
#include <vector>

namespace appkit {

// A field of tokens, its string value the tokens joined by the tokenizing character (","). Tokens are
// kept as typed: nothing is trimmed and an empty token between two separators stays one.
//
// Each token is drawn as a capsule, the separators not at all; once the user types, the text after the
// last separator is what is being typed and shows as plain text after the capsules. A click on a capsule
// selects its token, and Delete then removes it as an edit of the field's text.
class TokenField : public TextField {
    VL_OBJECT(TokenField, TextField)
public:
    static void registerProperties(PropertyTable& table);

    std::vector<std::string> tokens() const;
    void setTokens(const std::vector<std::string>& tokens);
    const std::string& tokenizingCharacter() const { return m_separator; }
    void setTokenizingCharacter(std::string separator) { m_separator = std::move(separator); }
    // A token may hold the tokenizing character when the field's text escapes it: a backslash before it,
    // and before a backslash that would otherwise read as such an escape. tokens() and setTokens() then
    // undo and apply the escapes, and the capsules show the tokens themselves.
    bool escapesTokenizingCharacter() const { return m_escapes; }
    void setEscapesTokenizingCharacter(bool flag);
    double completionDelay() const { return m_completionDelay; }
    void setCompletionDelay(double delay) { m_completionDelay = delay; }

    // -1 when no token is selected.
    int selectedTokenIndex() const { return m_selectedToken; }

    bool becomeFirstResponder() override;
    void mouseDown(const Event& event) override;
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;
    bool fieldEditorDoCommand(TextView& editor, foundation::Selector selector) override;
    void fieldEditorTextDidChange() override;

protected:
    TokenField() = default;

private:
    // Each token with where its text lies in the field's string, escapes included.
    struct Part {
        std::size_t start{0};
        std::size_t length{0};
        std::string token;
    };
    std::vector<Part> parts() const;
    // The capsules of the tokens drawn as tokens, in order, and where the typed text starts.
    struct Layout {
        std::vector<graphics::Rect> capsules;
        double typedX{0};
        double typedY{0};
        double lineHeight{0};
    };
    // A token as the field's text holds it: its separators and escape-like backslashes escaped.
    std::string escaped(const std::string& token) const;
    Layout tokenLayout(const std::vector<std::string>& tokens) const;
    graphics::TextAttributes tokenAttributes() const;
    // The tokens shown as capsules: all of them, but not the one being typed.
    std::size_t capsuleCount(const std::vector<std::string>& tokens) const;
    void selectToken(int index);

    std::string m_separator{","};
    bool m_escapes{false};
    double m_completionDelay{0};
    int m_selectedToken{-1};
    // The user has typed in this editing session: the last token is the text being typed.
    bool m_typing{false};
};

} // namespace appkit
