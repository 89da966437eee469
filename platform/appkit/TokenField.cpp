#include <appkit/TokenField.h>

#include "ControlDrawing_p.h"

#include <appkit/InterfaceLoader.h>
#include <appkit/PropertyTable.h>

#include <graphics/GraphicsContext.h>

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

void TokenField::draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) {
    auto list = tokens();
    if (isEditing() || list.empty()) {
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
    constexpr double padding = 6;
    constexpr double gap = 4;
    const auto textFont = font();
    const auto color = drawing::textColor(isEnabled());
    const double height = std::min(b.height() - 4, textFont.lineHeight() + 4);
    double x = b.x() + 3;
    for (const auto& token : list) {
        graphics::TextAttributes attributes;
        attributes.font = textFont;
        // What does not fit is cut at the field's end, as a long line of text is.
        double room = b.maxX() - 3 - x;
        if (room <= 2 * padding) break;
        double width =
            std::min(graphics::AttributedString(token, attributes).size().width + 2 * padding, room);
        graphics::Rect bubble{x, b.midY() - height / 2, width, height};
        drawing::bezel(context, bubble, height / 2,
                       graphics::Color::controlAccentColor().withAlphaComponent(0.18));
        drawing::centredLine(context, token, bubble.insetBy(padding, 0), textFont, color);
        x += width + gap;
    }
}

} // namespace appkit
