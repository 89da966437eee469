#pragma once

#include <graphics/AttributedString.h>
#include <graphics/Color.h>
#include <graphics/Font.h>
#include <graphics/Geometry.h>
#include <graphics/GraphicsContext.h>
#include <graphics/Path.h>

#include <string_view>

// How the controls look: one small set of shapes shared by the buttons, fields, pickers and steppers, so
// that a rendered window reads as the platform's at a glance.
namespace appkit::drawing {

inline graphics::Color bezelBorderColor() {
    return graphics::Color::rgb(0, 0, 0, 0.22);
}

// A control's rounded, lightly bordered well.
inline void bezel(graphics::GraphicsContext& context, const graphics::Rect& rect, double radius,
                  const graphics::Color& fill = graphics::Color::controlColor()) {
    auto inner = rect.insetBy(0.5, 0.5);
    context.setFillColor(fill);
    context.fillRoundedRect(inner, radius, radius);
    context.setStrokeColor(bezelBorderColor());
    context.setLineWidth(1);
    context.strokeRoundedRect(inner, radius, radius);
}

// A small solid triangle pointing up or down, centred on the point.
inline void triangle(graphics::GraphicsContext& context, graphics::Point centre, double width, bool up,
                     const graphics::Color& color) {
    double half = width / 2;
    double height = width * 0.55;
    // In either direction of the y axis, "up" points to the larger y of an unflipped view.
    double tip = up ? height / 2 : -height / 2;
    if (context.isFlipped()) tip = -tip;
    graphics::Path path;
    path.moveTo({centre.x - half, centre.y - tip});
    path.lineTo({centre.x + half, centre.y - tip});
    path.lineTo({centre.x, centre.y + tip});
    path.close();
    context.setFillColor(color);
    context.fillPath(path);
}

// One line of text in the font and colour, vertically centred in the rectangle, with the alignment.
inline void centredLine(graphics::GraphicsContext& context, std::string_view text, const graphics::Rect& rect,
                        const graphics::Font& font, const graphics::Color& color,
                        graphics::TextAlignment alignment = graphics::TextAlignment::natural) {
    if (text.empty()) return;
    graphics::TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = color;
    graphics::ParagraphStyle paragraph;
    paragraph.alignment = alignment;
    paragraph.lineBreakMode = graphics::LineBreakMode::byTruncatingTail;
    attributes.paragraphStyle = paragraph;
    graphics::AttributedString string(text, attributes);
    double height = string.size().height;
    graphics::Rect line{rect.x(), rect.midY() - height / 2, rect.width(), height};
    context.drawString(string, line);
}

inline graphics::Color textColor(bool enabled) {
    return enabled ? graphics::Color::controlTextColor() : graphics::Color::disabledControlTextColor();
}

} // namespace appkit::drawing
