/*
 * Draws a balloon marker from its bounds, so the shape follows the frame size that both
 * constructors set. The tip sits at the bottom centre, which anchorPoint reports as the spot to
 * put on the coordinate. Tint, selection and glyph settings are read afresh at each draw.
 */
#include <mapkit/ui/MarkerAnnotationView.h>

#include <graphics/AttributedString.h>
#include <graphics/Font.h>
#include <graphics/GraphicsContext.h>
#include <graphics/Path.h>

namespace mapkit {

MarkerAnnotationView::MarkerAnnotationView() {
    setFrameSize({markerWidth, markerHeight});
}

MarkerAnnotationView::MarkerAnnotationView(const Ref<Annotation>& annotation, std::string reuseIdentifier)
    : AnnotationView(annotation, std::move(reuseIdentifier)) {
    setFrameSize({markerWidth, markerHeight});
}

graphics::Color MarkerAnnotationView::effectiveMarkerTintColor() const {
    return m_markerTintColor.value_or(graphics::Color::systemRedColor());
}

// In a flipped view y grows downwards, so the bottom edge is maxY there.
graphics::Point MarkerAnnotationView::anchorPoint() const {
    auto b = bounds();
    return {b.midX(), isFlipped() ? b.maxY() : b.minY()};
}

void MarkerAnnotationView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    // Drawn with y up: a round head over a point that stands on the coordinate.
    auto b = bounds();
    double radius = b.width() / 2;
    graphics::Point head{b.midX(), b.maxY() - radius};
    graphics::Path balloon;
    balloon.moveTo({b.midX(), b.minY()});
    // At the default 28 by 40 the radius is 14 and the head's centre (14, 26), so this edge ends
    // at (4.2, 16.2), close to where the arc starts.
    balloon.lineTo({head.x - radius * 0.7, head.y - radius * 0.7});
    // Sweeps 270 degrees over the top, from lower left to lower right; closing the path returns to
    // the tip.
    balloon.appendArc(head, radius, 225, -45, true);
    balloon.close();
    // Selection darkens the tint by a fifth; if blending gives no colour, the plain tint is used.
    context.setFillColor(isSelected() ? effectiveMarkerTintColor()
                                            .blended(0.2, graphics::Color::blackColor())
                                            .value_or(effectiveMarkerTintColor())
                                      : effectiveMarkerTintColor());
    context.fillPath(balloon);
    context.setStrokeColor(graphics::Color::whiteColor().withAlphaComponent(0.9));
    context.strokePath(balloon, 1);

    auto glyph = m_glyphTintColor.value_or(graphics::Color::whiteColor());
    // An empty text counts as none and falls through to the dot.
    if (m_glyphText && !m_glyphText->empty()) {
        graphics::TextAttributes attributes;
        attributes.font = graphics::Font::boldSystemFont(11);
        attributes.foregroundColor = glyph;
        graphics::AttributedString text(*m_glyphText, attributes);
        auto size = text.size();
        context.drawString(text, {head.x - size.width / 2, head.y - size.height / 2});
        return;
    }
    double dot = radius * 0.7;
    context.setFillColor(glyph);
    context.fillEllipse({head.x - dot / 2, head.y - dot / 2, dot, dot});
}

} // namespace mapkit
