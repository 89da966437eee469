/*
 * Shows a text field's string as a row of token capsules and edits it token by token. The joined
 * string is the only store: parts() splits it anew on each call, and tokens(), drawing, clicks and
 * deletion all work from that split. Two pieces of state lie beside it, the index of the selected
 * token and whether the user has typed since the field became first responder, which decides if
 * the last token is drawn as plain text. Since tokenLayout places the capsules in token order, a
 * capsule's index is also its token's index in parts().
 */
#include <appkit/TokenField.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/PropertyTable.h>
#include <appkit/StylePainter.h>
#include <appkit/TextView.h>

#include <foundation/Joined.h>

#include <graphics/Color.h>
#include <graphics/GraphicsContext.h>

#include <algorithm>
#include <cmath>

namespace appkit {

namespace {

// Empty room on each side of a token's text. tokenLayout adds it twice to the width and draw
// insets by it once, so both must use the same value.
constexpr double capsulePadding = 6;
constexpr double capsuleGap = 3;

} // namespace

void TokenField::registerProperties(PropertyTable& table) {
    table.add("tokenizingCharacter", &TokenField::setTokenizingCharacter);
    table.add("completionDelay", &TokenField::setCompletionDelay);
    table.add("tokens", &TokenField::setTokens);
}

// Walks the string once, filling the last part until a separator closes it. With escapes on and
// "," as separator, the text a\,b,c gives "a,b" at start 0 with length 4, and "c" at start 5. The
// length counts the backslash, so it can exceed the token's own size.
std::vector<TokenField::Part> TokenField::parts() const {
    // As typed: spaces stay and empty tokens count, since a token may be a path or a word that
    // begins with a space.
    auto text = stringValue();
    // An empty text has no tokens, while "a," has two, the second empty.
    if (text.empty()) return {};
    // An empty separator would match at each position without moving i, and the loop below would
    // not end.
    if (m_separator.empty()) return {{0, text.size(), text}};
    std::vector<Part> result(1);
    std::size_t i = 0;
    while (i < text.size()) {
        // Escapes are tested before the separator, or an escaped separator would still split. A
        // backslash at the very end, or before some other character, stands for itself.
        if (m_escapes && text[i] == '\\' && i + 1 < text.size()) {
            if (text.compare(i + 1, m_separator.size(), m_separator) == 0) {
                result.back().token += m_separator;
                i += 1 + m_separator.size();
                continue;
            }
            if (text[i + 1] == '\\') {
                result.back().token += '\\';
                i += 2;
                continue;
            }
        }
        if (text.compare(i, m_separator.size(), m_separator) == 0) {
            result.back().length = i - result.back().start;
            i += m_separator.size();
            // The new part starts past the separator and stays open, with length 0, until the next
            // separator or the end of the text sets it.
            result.push_back({i, 0, {}});
            continue;
        }
        result.back().token += text[i++];
    }
    result.back().length = text.size() - result.back().start;
    return result;
}

std::vector<std::string> TokenField::tokens() const {
    std::vector<std::string> result;
    for (auto& part : parts())
        result.push_back(std::move(part.token));
    return result;
}

// Joins with the separator and escape setting in force now, so both have to be set before the
// tokens; changing them later does not rewrite the text.
void TokenField::setTokens(const std::vector<std::string>& tokens) {
    TextField::setStringValue(
        foundation::joined(tokens, m_separator, [this](const std::string& token) { return escaped(token); }));
}

// The inverse of the unescaping in parts(). Backslashes are doubled just where parts() would read
// an escape, so C:\x stays as it is.
std::string TokenField::escaped(const std::string& token) const {
    if (!m_escapes || m_separator.empty()) return token;
    std::string text;
    for (std::size_t at = 0; at < token.size();) {
        if (token.compare(at, m_separator.size(), m_separator) == 0) {
            text += '\\' + m_separator;
            at += m_separator.size();
            continue;
        }
        // The token's last backslash counts as well, because the separator joined after it would
        // otherwise be read as escaped: "a\" is written as a\\.
        const bool escapeLike =
            token[at] == '\\' && (at + 1 == token.size() || token[at + 1] == '\\' ||
                                  token.compare(at + 1, m_separator.size(), m_separator) == 0);
        text += escapeLike ? std::string("\\\\") : std::string(1, token[at]);
        ++at;
    }
    return text;
}

void TokenField::setEscapesTokenizingCharacter(bool flag) {
    if (m_escapes == flag) return;
    m_escapes = flag;
    setNeedsDisplay();
}

// MARK: Drawing and clicks

graphics::TextAttributes TokenField::tokenAttributes() const {
    graphics::TextAttributes attributes;
    attributes.font = font();
    attributes.foregroundColor = textColor();
    return attributes;
}

// With "a,b,c" typed this gives 2, leaving "c" as plain text; without typing, or once editing has
// ended, it gives 3.
std::size_t TokenField::capsuleCount(const std::vector<std::string>& tokens) const {
    if (!m_typing || !isEditing() || tokens.empty()) return tokens.size();
    return tokens.size() - 1;
}

TokenField::Layout TokenField::tokenLayout(const std::vector<std::string>& tokens) const {
    auto inner = bounds().insetBy(2, 1);
    auto attributes = tokenAttributes();
    // "Xg" has both a capital and a descender, so lines are equally high whatever the tokens
    // contain.
    double height = graphics::AttributedString("Xg", attributes).size().height + 2;
    // Lines run from the top; a token that does not fit the line's end starts the next one.
    double step = height + capsuleGap;
    double lineY = isFlipped() ? inner.minY() + 1 : inner.maxY() - 1 - height;
    Layout result;
    double x = inner.x();
    std::size_t count = capsuleCount(tokens);
    for (std::size_t i = 0; i < count; ++i) {
        double width = graphics::AttributedString(tokens[i], attributes).size().width + 2 * capsulePadding;
        // The first capsule of a line stays there even when it is too wide, as a new line would
        // give it no more room. In a width of 100, capsules of 40 and 50 take 0 to 40 and 43 to
        // 93; one of 30 would start at 96 and so goes to the next line.
        if (x > inner.x() && x + width > inner.maxX()) {
            x = inner.x();
            lineY += isFlipped() ? step : -step;
        }
        result.capsules.push_back({x, lineY, width, height});
        x += width + capsuleGap;
    }
    result.typedX = x;
    result.typedY = lineY;
    result.lineHeight = height;
    return result;
}

void TokenField::draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) {
    auto text = stringValue();
    if (text.empty()) {
        // Background, edge and placeholder as any field draws them.
        TextField::draw(context, dirtyRect);
        return;
    }
    auto b = bounds();
    if (drawsBackground() && (isBezeled() || isBordered()))
        StylePainter::paintFieldFrame(context, b,
                                      backgroundColor().value_or(graphics::Color::textBackgroundColor()));
    auto all = tokens();
    auto placed = tokenLayout(all);
    for (std::size_t i = 0; i < placed.capsules.size(); ++i) {
        const auto& capsule = placed.capsules[i];
        bool selected = static_cast<int>(i) == m_selectedToken;
        StylePainter::paintToken(context, capsule, selected);
        auto attributes = tokenAttributes();
        if (selected)
            attributes.foregroundColor = graphics::Color::whiteColor();
        else if (!isEnabled())
            attributes.foregroundColor = graphics::Color::disabledControlTextColor();
        context.drawString(graphics::AttributedString(all[i], attributes),
                           capsule.insetBy(capsulePadding, 1));
    }
    double caretX = placed.typedX;
    // There are fewer capsules than tokens just when capsuleCount held back the one being typed,
    // which is then all.back().
    if (placed.capsules.size() < all.size()) {
        auto inner = b.insetBy(2, 1);
        // The width is held at zero or more, since capsules may already reach past the inner edge.
        graphics::Rect typed{placed.typedX, placed.typedY + 1, std::max(0.0, inner.maxX() - placed.typedX),
                             placed.lineHeight - 2};
        graphics::AttributedString typedText(all.back(), tokenAttributes());
        context.drawString(typedText, typed);
        caretX += typedText.size().width;
    }
    // The caret stands after the tokens, where typing goes on, while it is at the text's end.
    auto editor = currentEditor();
    if (editor && editor->isCaretShown() && editor->selectedRange().location == editor->string().size()) {
        context.setFillColor(graphics::Color::textColor());
        context.fill({std::floor(caretX), placed.typedY + 1, 1, placed.lineHeight - 2});
    }
}

void TokenField::selectToken(int index) {
    if (m_selectedToken == index) return;
    m_selectedToken = index;
    setNeedsDisplay();
}

// A new session starts with each token a capsule and none selected, whatever the last one left
// behind.
bool TokenField::becomeFirstResponder() {
    m_typing = false;
    selectToken(-1);
    return TextField::becomeFirstResponder();
}

void TokenField::mouseDown(const Event& event) {
    // A click picks a token, not a place in the text behind the capsules.
    if (!isEnabled()) return;
    auto point = convertPointFrom(event.locationInWindow, nullptr);
    auto placed = tokenLayout(tokens());
    auto hit = std::find_if(placed.capsules.begin(), placed.capsules.end(),
                            [&](const graphics::Rect& capsule) { return capsule.contains(point); });
    // A click beside the capsules, or on the text being typed, clears the selection.
    selectToken(hit == placed.capsules.end() ? -1 : static_cast<int>(hit - placed.capsules.begin()));
}

// The base class has the first say; a delete reaches the token only if it was not handled there.
bool TokenField::fieldEditorDoCommand(TextView& editor, foundation::Selector selector) {
    if (TextField::fieldEditorDoCommand(editor, selector)) return true;
    bool deleting = selector == foundation::Selector("deleteBackward:") ||
                    selector == foundation::Selector("deleteForward:");
    if (!deleting || m_selectedToken < 0 || !isEditable()) return false;
    auto all = parts();
    auto index = static_cast<std::size_t>(m_selectedToken);
    // The string may hold fewer tokens now than when the capsule was clicked.
    if (index >= all.size()) return false;
    // The token and one separator beside it go, as if the user had selected and deleted that text, so
    // that the delegate hears of it and undo puts it back.
    std::size_t start = all[index].start;
    std::size_t length = all[index].length;
    // In "a,b,c", deleting "b" removes the range from 2 to 4 and leaves "a,c". The last token has
    // no separator after it, so "c" goes with the one before it, leaving "a,b". A lone token takes
    // the whole text.
    if (index + 1 < all.size()) {
        length = all[index + 1].start - start;
    } else if (index > 0) {
        start = all[index - 1].start + all[index - 1].length;
        length = all[index].start + all[index].length - start;
    }
    // The flag is reset after this call and not before, since a change reported through
    // fieldEditorTextDidChange sets it.
    editor.replaceCharacters({start, length}, {});
    // What is left are the tokens as they were, not text being typed.
    m_typing = false;
    return true;
}

void TokenField::fieldEditorTextDidChange() {
    // Typing moves the tokens under a selection made before it.
    selectToken(-1);
    // Set before the base class runs, so that code it calls already finds the last token counted
    // as typed text.
    m_typing = true;
    TextField::fieldEditorTextDidChange();
}

} // namespace appkit
