#include <appkit/TokenField.h>

#include "ControlDrawing_p.h"

#include <appkit/InterfaceLoader.h>
#include <appkit/PropertyTable.h>
#include <appkit/TextView.h>

#include <graphics/Color.h>
#include <graphics/GraphicsContext.h>

#include <algorithm>

namespace appkit {

namespace {

constexpr double capsulePadding = 6;
constexpr double capsuleGap = 3;

} // namespace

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

// MARK: Drawing and clicks

graphics::TextAttributes TokenField::tokenAttributes() const {
    graphics::TextAttributes attributes;
    attributes.font = font();
    attributes.foregroundColor = textColor();
    return attributes;
}

std::size_t TokenField::capsuleCount(const std::vector<std::string>& tokens) const {
    if (!m_typing || !isEditing() || tokens.empty()) return tokens.size();
    return tokens.size() - 1;
}

TokenField::Layout TokenField::tokenLayout(const std::vector<std::string>& tokens) const {
    auto inner = bounds().insetBy(2, 1);
    auto attributes = tokenAttributes();
    double height = graphics::AttributedString("Xg", attributes).size().height + 2;
    // Lines run from the top; a token that does not fit the line's end starts the next one.
    double step = height + capsuleGap;
    double lineY = isFlipped() ? inner.minY() + 1 : inner.maxY() - 1 - height;
    Layout result;
    double x = inner.x();
    std::size_t count = capsuleCount(tokens);
    for (std::size_t i = 0; i < count; ++i) {
        double width = graphics::AttributedString(tokens[i], attributes).size().width + 2 * capsulePadding;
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
    if (drawsBackground() && (isBezeled() || isBordered())) {
        context.setFillColor(backgroundColor().value_or(graphics::Color::textBackgroundColor()));
        context.fill(b);
        context.setStrokeColor(drawing::bezelBorderColor());
        context.setLineWidth(1);
        context.stroke(b.insetBy(0.5, 0.5));
    }
    auto all = tokens();
    auto placed = tokenLayout(all);
    auto accent = graphics::Color::controlAccentColor();
    for (std::size_t i = 0; i < placed.capsules.size(); ++i) {
        const auto& capsule = placed.capsules[i];
        bool selected = static_cast<int>(i) == m_selectedToken;
        double radius = capsule.height() / 2;
        context.setFillColor(selected ? accent : accent.withAlphaComponent(0.18));
        context.fillRoundedRect(capsule, radius, radius);
        auto attributes = tokenAttributes();
        if (selected)
            attributes.foregroundColor = graphics::Color::whiteColor();
        else if (!isEnabled())
            attributes.foregroundColor = graphics::Color::disabledControlTextColor();
        context.drawString(graphics::AttributedString(all[i], attributes),
                           capsule.insetBy(capsulePadding, 1));
    }
    if (placed.capsules.size() < all.size()) {
        auto inner = b.insetBy(2, 1);
        graphics::Rect typed{placed.typedX, placed.typedY + 1, std::max(0.0, inner.maxX() - placed.typedX),
                             placed.lineHeight - 2};
        context.drawString(graphics::AttributedString(all.back(), tokenAttributes()), typed);
    }
}

void TokenField::selectToken(int index) {
    if (m_selectedToken == index) return;
    m_selectedToken = index;
    setNeedsDisplay();
}

bool TokenField::becomeFirstResponder() {
    m_typing = false;
    selectToken(-1);
    return TextField::becomeFirstResponder();
}

void TokenField::mouseDown(const Event& event) {
    TextField::mouseDown(event);
    if (!isEnabled()) return;
    auto point = convertPointFrom(event.locationInWindow, nullptr);
    auto placed = tokenLayout(tokens());
    auto hit = std::find_if(placed.capsules.begin(), placed.capsules.end(),
                            [&](const graphics::Rect& capsule) { return capsule.contains(point); });
    selectToken(hit == placed.capsules.end() ? -1 : static_cast<int>(hit - placed.capsules.begin()));
}

bool TokenField::fieldEditorDoCommand(TextView& editor, foundation::Selector selector) {
    if (TextField::fieldEditorDoCommand(editor, selector)) return true;
    bool deleting = selector == foundation::Selector("deleteBackward:") ||
                    selector == foundation::Selector("deleteForward:");
    if (!deleting || m_selectedToken < 0 || !isEditable()) return false;
    auto all = tokens();
    auto index = static_cast<std::size_t>(m_selectedToken);
    if (index >= all.size()) return false;
    // The token and one separator beside it go, as if the user had selected and deleted that text, so
    // that the delegate hears of it and undo puts it back.
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i)
        start += all[i].size() + m_separator.size();
    std::size_t length = all[index].size();
    if (index + 1 < all.size())
        length += m_separator.size();
    else if (index > 0) {
        start -= m_separator.size();
        length += m_separator.size();
    }
    editor.replaceCharacters({start, length}, {});
    // What is left are the tokens as they were, not text being typed.
    m_typing = false;
    return true;
}

void TokenField::fieldEditorTextDidChange() {
    // Typing moves the tokens under a selection made before it.
    selectToken(-1);
    m_typing = true;
    TextField::fieldEditorTextDidChange();
}

} // namespace appkit
