/*
 * Draws a title with an optional subtitle below it and reports the size they need at a given
 * layout width. Every change of the value passes through contentValueDidChange(), which renews the
 * tooltip, the drawing and the intrinsic size. Measuring and drawing build their strings with the
 * same two methods, so style changes reach both. The layout width has to be set for the intrinsic
 * height to reflect wrapping, since the view's own bounds aren't consulted for it.
 */
#include <VelloranForPhotos/kit/ContentLabelView.h>

#include "ShownText_p.h"

#include <quillet/ui/DrawingHelpers.h>

#include <graphics/GraphicsContext.h>

#include <algorithm>

namespace velloran {

using graphics::DrawingOptions;
using graphics::Rect;
using graphics::Size;

namespace {

constexpr DrawingOptions measuringOptions =
    DrawingOptions::usesLineFragmentOrigin | DrawingOptions::usesFontLeading;
constexpr DrawingOptions drawingOptions = DrawingOptions::usesLineFragmentOrigin;
constexpr double subtitleGap = 2;
// Tall enough in practice that the height doesn't limit the wrapped text being measured.
constexpr double measuringHeight = 1000000;

graphics::TextAttributes labelAttributes(const graphics::Color& color, const graphics::Font& font) {
    graphics::TextAttributes attributes;
    attributes.foregroundColor = color;
    attributes.font = font.withTraits(graphics::FontTrait::none);
    attributes.paragraphStyle =
        graphics::ParagraphStyle{graphics::TextAlignment::left, graphics::LineBreakMode::byWordWrapping};
    return attributes;
}

} // namespace

void ContentLabelView::setContentValue(std::optional<ContentValue> value) {
    m_contentValue = std::move(value);
    contentValueDidChange();
}

void ContentLabelView::modifyContentValue(const std::function<void(std::optional<ContentValue>&)>& change) {
    // The callback gets the optional itself, so it may edit, replace or clear the value; however
    // many fields it changes, one update follows.
    change(m_contentValue);
    contentValueDidChange();
}

void ContentLabelView::contentValueDidChange() {
    // Without an alternate title an empty string is set, so the tooltip of the previous value
    // doesn't linger.
    setToolTip(m_contentValue && m_contentValue->alternateTitle ? *m_contentValue->alternateTitle
                                                                : std::string());
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
}

void ContentLabelView::setLayoutWidth(double width) {
    // Setting the same width again, as repeated layout passes may do, doesn't invalidate the size
    // and so can't set off another pass.
    if (m_layoutWidth == width) return;
    m_layoutWidth = width;
    invalidateIntrinsicContentSize();
}

std::optional<graphics::AttributedString> ContentLabelView::titleAttributedString() const {
    if (!m_contentValue) return std::nullopt;
    bool edited = m_contentValue->mode.contains(ContentValue::Mode::edited);
    auto color = edited ? graphics::Color::controlAccentColor() : graphics::Color::labelColor();
    auto font = quillet::systemFont(graphics::ControlSize::regular,
                                    edited ? graphics::FontWeight::medium : graphics::FontWeight::regular);
    return quillet::format(labelAttributes(color, font), detail::shownText(m_contentValue->title));
}

std::optional<graphics::AttributedString> ContentLabelView::subtitleAttributedString() const {
    // A subtitle exists only along with a value, and a value always yields a title, so no subtitle
    // is measured or drawn alone.
    if (!m_contentValue || !m_contentValue->subtitle) return std::nullopt;
    bool edited = m_contentValue->mode.contains(ContentValue::Mode::edited);
    auto color = edited ? graphics::Color::controlAccentColor() : graphics::Color::secondaryLabelColor();
    auto font = quillet::systemFont(graphics::ControlSize::small, graphics::FontWeight::regular);
    return quillet::format(labelAttributes(color, font), detail::shownText(*m_contentValue->subtitle));
}

Size ContentLabelView::contentSize(const Rect& bounds) const {
    Size result{bounds.width() - 12, bounds.height()};
    if (auto title = titleAttributedString()) {
        Rect measured = title->boundingRect(bounds.size, measuringOptions);
        // The title's measured size replaces the starting size entirely.
        result = measured.size;
    }
    if (auto subtitle = subtitleAttributedString()) {
        Rect measured = subtitle->boundingRect(bounds.size, measuringOptions);
        // Heights add up and the wider text sets the width: a title of 100 by 17 and a subtitle of
        // 120 by 14 give 120 by 17 + 2 + 14 = 33.
        result.height += subtitleGap + measured.height();
        result.width = std::max(result.width, measured.width());
    }
    return result.ceiled();
}

Size ContentLabelView::intrinsicContentSize() const {
    // Uses the layout width rather than the current bounds, so the answer doesn't depend on the
    // frame the view has at the moment.
    return contentSize(Rect(0, 0, m_layoutWidth, measuringHeight));
}

void ContentLabelView::resizeSubviews(Size oldSize) {
    View::resizeSubviews(oldSize);
    invalidateIntrinsicContentSize();
}

// Works down from the top edge in coordinates that grow upwards, with height holding the space
// still free. In bounds 50 high starting at 0, a title 17 high whose measured rectangle starts at
// 0 is drawn at 50 - 17 = 33; a subtitle 14 high then has its top at 33 - 2 = 31 and is drawn at
// 17.
void ContentLabelView::draw(graphics::GraphicsContext& context, const Rect&) {
    Rect frame = bounds();
    double width = frame.width();
    double height = frame.height();
    if (auto title = titleAttributedString()) {
        Rect measured = title->boundingRect(frame.size, drawingOptions);
        context.drawString(*title,
                           Rect(frame.x() + measured.x(), frame.y() + height - measured.maxY(),
                                measured.width(), measured.height()),
                           drawingOptions);
        // Has to follow the title's drawing, which still needs the full height; the subtitle
        // starts from what is left.
        height -= measured.height();
    }
    if (auto subtitle = subtitleAttributedString()) {
        double top = height - subtitleGap;
        // Measured against the remaining height, not the full bounds, since the title has used its
        // part.
        Rect measured = subtitle->boundingRect(Size{width, top}, drawingOptions);
        context.drawString(*subtitle,
                           Rect(frame.x() + measured.x(), frame.y() + top - measured.maxY(), measured.width(),
                                measured.height()),
                           drawingOptions);
    }
}

} // namespace velloran
