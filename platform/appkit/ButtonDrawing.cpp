/*
 * Paints a button in one of three forms picked by its type: check box, radio button, or a push
 * button layered from bezel, image and title. The first two return early, so the bezel and image
 * settings matter only to the remaining types.
 */
#include <appkit/Button.h>

#include <appkit/StylePainter.h>

#include <graphics/GraphicsContext.h>

namespace appkit {

void Button::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto b = bounds();
    const bool enabled = isEnabled();
    if (m_type == ButtonType::switchButton) {
        auto titleRect =
            StylePainter::paintCheckBox(context, b, m_state == ControlStateValue::on, isFlipped());
        if (!m_title.empty()) context.drawString(attributedTitle(), titleRect);
        return;
    }
    if (m_type == ButtonType::radio) {
        // Here any state but off counts as chosen, while the check box above is passed true for on
        // alone.
        auto titleRect = StylePainter::paintRadioButton(context, b, m_state != ControlStateValue::off);
        StylePainter::paintCentredLine(context, m_title, titleRect, font(), StylePainter::textColor(enabled));
        return;
    }
    const bool bezeled = m_bordered && !m_transparent && m_imagePosition != ImagePosition::imageOnly;
    // Return as key equivalent marks the default button, but only with a bezel and while enabled;
    // its plain title is then drawn white.
    const bool isDefault = bezeled && m_keyEquivalent == "\r" && enabled;
    if (bezeled) StylePainter::paintPushButton(context, b, isDefault);
    if (m_image)
        context.drawImage(*m_image, graphics::Rect({0, 0}, m_image->size()).centered(b), enabled ? 1 : 0.5,
                          m_image->isTemplate() ? colorOnBackground(m_tintColor) : m_tintColor);
    if (m_title.empty() || m_imagePosition == ImagePosition::imageOnly) return;
    if (bezeled && !m_attributedTitle)
        StylePainter::paintCentredLine(context, m_title, b.insetBy(6, 0), font(),
                                       isDefault ? graphics::Color::whiteColor()
                                                 : StylePainter::textColor(enabled),
                                       graphics::TextAlignment::center);
    else
        context.drawString(attributedTitle(), b.insetBy(4, 2));
}

} // namespace appkit
