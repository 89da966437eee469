#pragma once

#include <graphics/AttributedString.h>
#include <graphics/Color.h>
#include <graphics/Font.h>
#include <graphics/Geometry.h>
#include <graphics/GraphicsContext.h>
#include <graphics/Path.h>
#include <graphics/RichText.h>

#include <foundation/Data.h>

#include <algorithm>
#include <optional>
#include <string_view>

// Small drawing helpers shared by the system's views: attribute dictionaries, rectangle arithmetic in
// the unflipped convention (a rectangle's top is its maximum y), rounded paths and fills.
namespace quillet {

// The string carrying the attributes over its whole range.
inline graphics::AttributedString format(const graphics::TextAttributes& attributes,
                                         std::string_view string) {
    return graphics::AttributedString(string, attributes);
}

inline graphics::Font systemFont(graphics::ControlSize controlSize,
                                 graphics::FontWeight weight = graphics::FontWeight::regular) {
    return graphics::Font::systemFont(graphics::Font::systemFontSize(controlSize), weight);
}

// Edges moved inward by dx on the left and right and by dy at the top and bottom.
inline graphics::Rect shrunkBy(const graphics::Rect& rect, double dx, double dy) {
    return rect.insetBy(dx, dy);
}

inline graphics::Rect shrunkBy(const graphics::Rect& rect, double delta) {
    return rect.insetBy(delta, delta);
}

// The band of the given height along the top edge of an unflipped rectangle, full width.
inline graphics::Rect withTopHeight(const graphics::Rect& rect, double height) {
    return {rect.x(), rect.maxY() - height, rect.width(), height};
}

// The strip `th` points thick along the rectangle's minimum-y edge, full width: the top edge of a flipped
// view such as a table row, the bottom of an unflipped one.
inline graphics::Rect with(const graphics::Rect& rect, double th) {
    return {rect.x(), rect.y(), rect.width(), std::min(th, rect.height())};
}

// The paragraph style of wrapped labels: lines break between words.
inline graphics::ParagraphStyle wordWrappingStyle() {
    graphics::ParagraphStyle style;
    style.lineBreakMode = graphics::LineBreakMode::byWordWrapping;
    return style;
}

// The string as rich text, or none when it cannot be written as such.
inline std::optional<foundation::Data> rtf(const graphics::AttributedString& string) {
    return foundation::dataFromString(graphics::rtfDocument(string));
}

// A rectangle at the origin.
inline graphics::Rect rect(int width, int height) {
    return {0, 0, static_cast<double>(width), static_cast<double>(height)};
}

inline graphics::Path roundedPath(const graphics::Rect& rect, double radius) {
    return graphics::Path::roundedRect(rect, radius, radius);
}

// Into an empty path the rounded rectangle goes as a shape, so that a display list names it.
inline void addRoundedRect(graphics::Path& path, const graphics::Rect& rect, double corner) {
    if (path.isEmpty()) {
        auto windingRule = path.windingRule();
        path = graphics::Path::roundedRect(rect, corner, corner);
        path.setWindingRule(windingRule);
        return;
    }
    path.appendRoundedRect(rect, corner, corner);
}

inline void fill(graphics::GraphicsContext& context, const graphics::Rect& rect,
                 const graphics::Color& color) {
    context.setFillColor(color);
    context.fill(rect);
}

inline void fill(graphics::GraphicsContext& context, const graphics::Path& path,
                 const graphics::Color& color) {
    context.setFillColor(color);
    context.fillPath(path);
}

inline void stroke(graphics::GraphicsContext& context, const graphics::Path& path,
                   const graphics::Color& color, double lineWidth) {
    context.setStrokeColor(color);
    context.strokePath(path, lineWidth);
}

} // namespace quillet
