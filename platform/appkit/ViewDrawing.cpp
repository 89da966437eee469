#include <appkit/View.h>

#include "ControlDrawing_p.h"

#include <appkit/Button.h>
#include <appkit/ImageView.h>
#include <appkit/TextField.h>
#include <appkit/TextView.h>

#include <graphics/GraphicsContext.h>

namespace appkit {

void View::displayHierarchy(graphics::GraphicsContext& context) {
    if (m_hidden) return;
    context.saveGState();
    context.beginGroup(className());
    if (m_alpha < 1) context.setAlpha(context.alpha() * m_alpha);
    context.clip(m_bounds);
    draw(context, m_bounds);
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
    if (drawsBackground() && (isBezeled() || isBordered())) {
        context.setFillColor(backgroundColor().value_or(graphics::Color::textBackgroundColor()));
        context.fill(b);
        // The field's edge, so that an empty field still shows where to type.
        context.setStrokeColor(drawing::bezelBorderColor());
        context.setLineWidth(1);
        context.stroke(b.insetBy(0.5, 0.5));
    }
    auto inner = b.insetBy(2, 1);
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
    if (m_type == ButtonType::switchButton || m_type == ButtonType::radio) {
        // The box (or circle) at the leading edge, the title after it.
        constexpr double side = 14;
        graphics::Rect box{b.x() + 1, b.midY() - side / 2, side, side};
        const bool on = m_state != ControlStateValue::off;
        const auto accent = graphics::Color::controlAccentColor();
        if (m_type == ButtonType::radio) {
            context.setFillColor(on ? accent : graphics::Color::controlColor());
            context.fillEllipse(box.insetBy(0.5, 0.5));
            context.setStrokeColor(drawing::bezelBorderColor());
            context.strokeEllipse(box.insetBy(0.5, 0.5));
            if (on) {
                context.setFillColor(graphics::Color::whiteColor());
                context.fillEllipse(box.insetBy(4.5, 4.5));
            }
        } else if (on) {
            context.setFillColor(enabled ? accent : graphics::Color::lightGrayColor());
            context.fillRoundedRect(box, 3, 3);
            graphics::Path mark;
            bool up = !context.isFlipped();
            auto y = [&](double fromTop) { return up ? box.maxY() - fromTop : box.minY() + fromTop; };
            if (m_state == ControlStateValue::mixed) {
                mark.moveTo({box.minX() + 3.5, y(7)});
                mark.lineTo({box.maxX() - 3.5, y(7)});
            } else {
                mark.moveTo({box.minX() + 3, y(7.5)});
                mark.lineTo({box.minX() + 6, y(10.5)});
                mark.lineTo({box.maxX() - 3, y(3.5)});
            }
            context.setStrokeColor(graphics::Color::whiteColor());
            context.strokePath(mark, 2);
        } else {
            drawing::bezel(context, box, 3);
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

} // namespace appkit
