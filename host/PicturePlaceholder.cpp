#include "host/PicturePlaceholder.h"

#include <graphics/AttributedString.h>
#include <graphics/CairoContext.h>
#include <graphics/Color.h>
#include <graphics/Font.h>

#include <algorithm>
#include <string>

namespace host {

namespace {

graphics::AttributedString centredLine(std::string_view text, const graphics::Font& font,
                                       const graphics::Color& color) {
    graphics::ParagraphStyle style;
    style.alignment = graphics::TextAlignment::center;
    graphics::TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = color;
    attributes.paragraphStyle = style;
    return graphics::AttributedString(text, attributes);
}

} // namespace

graphics::Image picturePlaceholder(int pixels, std::string_view reason) {
    // Sizes under 160, zero and negative ones included, are raised to 160 so the words keep some
    // room. For 800 pixels the field is 800 by 600, the unit 25 and the headline's font 32.5.
    const double width = std::max(pixels, 160), height = std::max(1.0, width * 3 / 4);
    auto context =
        graphics::CairoContext::createImageSurface(width, height, 1, graphics::CairoContext::Origin::topLeft);
    context->clear(graphics::Color::windowBackgroundColor());
    // The icon takes the upper half's middle, the words the band under it, each scaled to the field.
    const double iconSide = height * 0.36, unit = height / 24;
    // Without the symbol the words are still drawn, at the same place. The icon's bottom edge sits
    // at 0.42 of the height whatever its own size.
    if (auto icon = graphics::Image::systemSymbol("photo", iconSide)) {
        const graphics::Size size = icon->size();
        context->drawImage(*icon,
                           {(width - size.width) / 2, height * 0.42 - size.height, size.width, size.height},
                           1, graphics::Color::secondaryLabelColor());
    }
    const double margin = width * 0.06, textWidth = width - 2 * margin;
    auto headline = centredLine(kPicturePlaceholderHeadline, graphics::Font::boldSystemFont(unit * 1.3),
                                graphics::Color::labelColor());
    auto because =
        centredLine(reason, graphics::Font::systemFont(unit), graphics::Color::secondaryLabelColor());
    const double headlineTop = height * 0.52;
    const double headlineHeight =
        headline.boundingRect({textWidth, 0}, graphics::DrawingOptions::usesLineFragmentOrigin).height();
    context->drawString(headline, {margin, headlineTop, textWidth, headlineHeight + 1});
    const double reasonTop = headlineTop + headlineHeight + unit * 0.8;
    // The reason gets what is left above a bottom margin of one unit, and at least one pixel if a
    // tall headline has used it up.
    context->drawString(because, {margin, reasonTop, textWidth, std::max(1.0, height - reasonTop - unit)});
    return graphics::Image(context->bitmap());
}

} // namespace host
