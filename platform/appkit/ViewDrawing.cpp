#include <appkit/View.h>

#include "ControlDrawing_p.h"

#include <appkit/Button.h>
#include <appkit/ImageView.h>
#include <appkit/Layer.h>
#include <appkit/MenuItem.h>
#include <appkit/PopUpButton.h>
#include <appkit/Slider.h>
#include <appkit/TextField.h>
#include <appkit/TextView.h>

#include <graphics/GraphicsContext.h>

#include <algorithm>
#include <cmath>

namespace appkit {

namespace {

// Where a layer's contents go in its bounds, by its gravity.
graphics::Rect contentsRect(const Layer& layer, const graphics::Image& contents,
                            const graphics::Rect& bounds) {
    const auto& gravity = layer.contentsGravity();
    if (gravity == kCAGravityResizeAspect) return contents.size().fitting(bounds);
    if (gravity == kCAGravityResizeAspectFill) return contents.size().filling(bounds);
    if (gravity == kCAGravityCenter) return graphics::Rect({0, 0}, contents.size()).centered(bounds);
    return bounds;
}

// A layer and its sublayers, composited in its superlayer's space: background (through the mask's
// picture when it has one), contents, border, then the sublayers.
void drawLayer(graphics::GraphicsContext& context, const Layer& layer) {
    if (layer.isHidden() || layer.opacity() <= 0) return;
    const auto frame = layer.frame();
    if (frame.isNull() || frame.width() <= 0 || frame.height() <= 0) return;
    context.saveGState();
    context.translateBy(frame.x(), frame.y());
    if (layer.opacity() < 1) context.setAlpha(context.alpha() * layer.opacity());
    const graphics::Rect bounds{0, 0, frame.width(), frame.height()};
    const double radius = std::min(layer.cornerRadius(), std::min(bounds.width(), bounds.height()) / 2);
    if (layer.masksToBounds()) context.clip(bounds);
    if (const auto& background = layer.backgroundColor()) {
        auto mask = layer.mask();
        if (mask && mask->contents()) {
            context.drawImage(*mask->contents(), mask->frame(), 1, background);
        } else {
            context.setFillColor(*background);
            context.fillRoundedRect(bounds, radius, radius);
        }
    }
    if (const auto& contents = layer.contents(); contents && !contents->isEmpty())
        context.drawImage(*contents, contentsRect(layer, *contents, bounds));
    if (const auto& border = layer.borderColor(); border && layer.borderWidth() > 0) {
        const double width = layer.borderWidth();
        context.setStrokeColor(*border);
        context.setLineWidth(width);
        context.strokeRoundedRect(bounds.insetBy(width / 2, width / 2), radius, radius);
    }
    for (const auto& sublayer : layer.sublayers())
        drawLayer(context, *sublayer);
    context.restoreGState();
}

} // namespace

void View::displayHierarchy(graphics::GraphicsContext& context) {
    if (m_hidden) return;
    context.saveGState();
    context.beginGroup(className());
    if (m_alpha < 1) context.setAlpha(context.alpha() * m_alpha);
    context.clip(m_bounds);
    draw(context, m_bounds);
    // What the view's layer hosts draws over the view's own drawing.
    if (m_layer)
        for (const auto& sublayer : m_layer->sublayers())
            drawLayer(context, *sublayer);
    m_needsDisplay = false;
    for (auto& subview : m_subviews) {
        if (subview->isHidden()) continue;
        context.saveGState();
        // Into the subview's space: its frame in ours, its flipping against ours, then its bounds origin.
        auto f = subview->frame();
        auto b = subview->bounds();
        context.translateBy(f.origin.x, f.origin.y);
        if (subview->isFlipped() != isFlipped()) {
            context.translateBy(0, f.size.height);
            context.scaleBy(1, -1);
        }
        if (b.size.width > 0 && b.size.height > 0)
            context.scaleBy(f.size.width / b.size.width, f.size.height / b.size.height);
        context.translateBy(-b.origin.x, -b.origin.y);
        subview->displayHierarchy(context);
        context.restoreGState();
    }
    context.endGroup();
    context.restoreGState();
}

void TextField::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto b = bounds();
    if (drawsBezel()) {
        context.setFillColor(backgroundColor().value_or(graphics::Color::textBackgroundColor()));
        context.fill(b);
        // The field's edge, so that an empty field still shows where to type.
        context.setStrokeColor(drawing::bezelBorderColor());
        context.setLineWidth(1);
        context.stroke(b.insetBy(0.5, 0.5));
    }
    auto inner = b.insetBy(2, 1);
    // One line sits in the middle of a bezel taller than it, as the bezel's padding asks.
    if (drawsBezel() && keepsToOneLine()) {
        const double spare = inner.height() - std::ceil(font().lineHeight());
        if (spare > 0) inner = inner.insetBy(0, spare / 2);
    }
    auto text = stringValue();
    if (text.empty()) {
        if (m_placeholderAttributed) {
            context.drawString(*m_placeholderAttributed, inner);
        } else if (!m_placeholder.empty()) {
            graphics::TextAttributes attributes;
            attributes.font = font();
            attributes.foregroundColor = graphics::Color::placeholderTextColor();
            context.drawString(graphics::AttributedString(m_placeholder, attributes), inner);
        }
        return;
    }
    auto value = attributedStringValue();
    if (!m_textColor && !isEnabled()) {
        graphics::TextAttributes attributes;
        attributes.font = font();
        attributes.foregroundColor =
            graphics::Color::named("disabledControlTextColor").value_or(graphics::Color::grayColor());
        value = graphics::AttributedString(text, attributes);
    }
    context.drawString(value, inner);
}

void Button::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto b = bounds();
    const bool enabled = isEnabled();
    if (m_type == ButtonType::switchButton) {
        // A check box: the box at the leading edge, ticked when on, and the title beside it.
        const double side = 14;
        const graphics::Rect box(b.origin.x + 1, b.origin.y + (b.size.height - side) / 2, side, side);
        const bool on = m_state == ControlStateValue::on;
        context.setFillColor(on ? graphics::Color::controlAccentColor()
                                : graphics::Color::controlBackgroundColor());
        context.fillRoundedRect(box, 3, 3);
        context.setStrokeColor(graphics::Color::separatorColor());
        context.strokeRoundedRect(box, 3, 3);
        if (on) {
            const double x = box.origin.x;
            const double mid = box.origin.y + side / 2;
            const double down = isFlipped() ? 1 : -1;
            context.setStrokeColor(graphics::Color::whiteColor());
            context.setLineWidth(2);
            context.strokeLine({x + 3, mid}, {x + 6, mid + 3 * down});
            context.strokeLine({x + 6, mid + 3 * down}, {x + 11, mid - 4 * down});
        }
        const double textLeft = side + 6;
        if (!m_title.empty())
            context.drawString(attributedTitle(),
                               graphics::Rect(b.origin.x + textLeft, b.origin.y + 2,
                                              std::max(0.0, b.size.width - textLeft), b.size.height - 4));
        return;
    }
    if (m_type == ButtonType::radio) {
        // The circle at the leading edge, the title after it.
        constexpr double side = 14;
        graphics::Rect box{b.x() + 1, b.midY() - side / 2, side, side};
        const bool on = m_state != ControlStateValue::off;
        const auto accent = graphics::Color::controlAccentColor();
        context.setFillColor(on ? accent : graphics::Color::controlColor());
        context.fillEllipse(box.insetBy(0.5, 0.5));
        context.setStrokeColor(drawing::bezelBorderColor());
        context.strokeEllipse(box.insetBy(0.5, 0.5));
        if (on) {
            context.setFillColor(graphics::Color::whiteColor());
            context.fillEllipse(box.insetBy(4.5, 4.5));
        }
        drawing::centredLine(context, m_title, {box.maxX() + 5, b.y(), b.maxX() - box.maxX() - 5, b.height()},
                             font(), drawing::textColor(enabled));
        return;
    }
    // A bordered push button: a rounded bezel, the accent for the default (Return) button.
    const bool bezeled = m_bordered && !m_transparent && m_imagePosition != ImagePosition::imageOnly;
    const bool isDefault = bezeled && m_keyEquivalent == "\r" && enabled;
    if (bezeled)
        drawing::bezel(context, b.insetBy(1, 2), 5,
                       isDefault ? graphics::Color::controlAccentColor() : graphics::Color::controlColor());
    if (m_image)
        context.drawImage(*m_image, graphics::Rect({0, 0}, m_image->size()).centered(b), enabled ? 1 : 0.5,
                          m_tintColor);
    if (m_title.empty() || m_imagePosition == ImagePosition::imageOnly) return;
    if (bezeled && !m_attributedTitle)
        drawing::centredLine(context, m_title, b.insetBy(6, 0), font(),
                             isDefault ? graphics::Color::whiteColor() : drawing::textColor(enabled),
                             graphics::TextAlignment::center);
    else
        context.drawString(attributedTitle(), b.insetBy(4, 2));
}

void ImageView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    if (m_frameStyle != ImageFrameStyle::none) {
        // A well the image sits in, shown also when there is none.
        auto well = bounds().insetBy(0.5, 0.5);
        context.setFillColor(graphics::Color::controlBackgroundColor());
        context.fill(well);
        context.setStrokeColor(drawing::bezelBorderColor());
        context.setLineWidth(1);
        context.stroke(well);
    }
    if (m_image) context.drawImage(*m_image, imageRect(), 1, m_tint);
}

void TextView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    if (m_drawsBackground && !m_fieldEditor) {
        context.setFillColor(graphics::Color::textBackgroundColor());
        context.fill(bounds());
    }
    auto area = bounds().insetBy(m_inset.width, m_inset.height);
    if (m_text.empty()) {
        if (auto placeholder = placeholderAttributedString()) context.drawString(*placeholder, area);
        return;
    }
    graphics::TextAttributes attributes;
    attributes.font = m_font;
    attributes.foregroundColor = m_textColor;
    context.drawString(graphics::AttributedString(m_text, attributes), area);
}

graphics::Rect Slider::knobRect() const {
    auto b = bounds();
    if (m_type == SliderType::circular) {
        double side = std::max(0.0, std::min(b.width(), b.height()) - 2);
        return graphics::Rect(0, 0, side, side).centered(b);
    }
    double across = m_vertical ? b.width() : b.height();
    double knob = std::clamp(across - 2, 0.0, 18.0);
    double fraction = m_max > m_min ? std::clamp((m_value - m_min) / (m_max - m_min), 0.0, 1.0) : 0.0;
    if (m_vertical) {
        // The least value is at the bottom, as the user sees it.
        double travel = std::max(0.0, b.height() - knob);
        double y = isFlipped() ? b.maxY() - knob - fraction * travel : b.minY() + fraction * travel;
        return {b.midX() - knob / 2, y, knob, knob};
    }
    double travel = std::max(0.0, b.width() - knob);
    return {b.minX() + fraction * travel, b.midY() - knob / 2, knob, knob};
}

void Slider::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto b = bounds();
    auto knob = knobRect();
    auto fill = isEnabled() ? graphics::Color::controlAccentColor() : drawing::bezelBorderColor();
    if (m_type == SliderType::circular) {
        context.setFillColor(graphics::Color::controlBackgroundColor());
        context.fillEllipse(knob);
        context.setStrokeColor(drawing::bezelBorderColor());
        context.setLineWidth(1);
        context.strokeEllipse(knob.insetBy(0.5, 0.5));
        // The dot stands at the value's angle, the least at the top, growing clockwise.
        double fraction = m_max > m_min ? std::clamp((m_value - m_min) / (m_max - m_min), 0.0, 1.0) : 0.0;
        double angle = fraction * 2 * M_PI;
        double radius = knob.width() / 2 - 4;
        double up = isFlipped() ? -1 : 1;
        graphics::Point centre{knob.midX() + radius * std::sin(angle),
                               knob.midY() + up * radius * std::cos(angle)};
        context.setFillColor(fill);
        context.fillEllipse({centre.x - 2, centre.y - 2, 4, 4});
        return;
    }
    constexpr double track = 4;
    graphics::Rect whole = m_vertical ? graphics::Rect{b.midX() - track / 2, b.minY() + knob.height() / 2,
                                                       track, std::max(0.0, b.height() - knob.height())}
                                      : graphics::Rect{b.minX() + knob.width() / 2, b.midY() - track / 2,
                                                       std::max(0.0, b.width() - knob.width()), track};
    context.setFillColor(drawing::bezelBorderColor());
    context.fillRoundedRect(whole, track / 2, track / 2);
    graphics::Rect done = whole;
    if (m_vertical) {
        bool fromTop = isFlipped();
        double edge = knob.midY();
        done = fromTop ? graphics::Rect{whole.x(), edge, track, whole.maxY() - edge}
                       : graphics::Rect{whole.x(), whole.minY(), track, edge - whole.minY()};
    } else {
        done = {whole.x(), whole.y(), knob.midX() - whole.minX(), track};
    }
    context.setFillColor(fill);
    context.fillRoundedRect(done, track / 2, track / 2);
    if (m_ticks > 1) {
        context.setFillColor(drawing::bezelBorderColor());
        for (long i = 0; i < m_ticks; ++i) {
            double at = static_cast<double>(i) / static_cast<double>(m_ticks - 1);
            graphics::Rect tick = m_vertical
                                      ? graphics::Rect{b.maxX() - 3, whole.minY() + at * whole.height(), 3, 1}
                                      : graphics::Rect{whole.minX() + at * whole.width(), b.maxY() - 3, 1, 3};
            context.fill(tick);
        }
    }
    context.setFillColor(graphics::Color::whiteColor());
    context.fillEllipse(knob);
    context.setStrokeColor(drawing::bezelBorderColor());
    context.setLineWidth(1);
    context.strokeEllipse(knob.insetBy(0.5, 0.5));
}

} // namespace appkit
