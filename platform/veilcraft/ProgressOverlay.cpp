/*
 * Lays a veil with a centred panel over a window's content and holds the keys until it is hidden.
 * show() attaches the view and remembers the first responder it displaces; hide() detaches it and
 * hands that role back. The setters bring values into range and ask for a redraw. No geometry is
 * cached: draw() and panelRect() both call layoutFor(), so they agree for the same bounds, texts
 * and scale.
 */
#include <veilcraft/ProgressOverlay.h>

#include <appkit/Window.h>

#include <graphics/AttributedString.h>
#include <graphics/Color.h>
#include <graphics/Font.h>
#include <graphics/GraphicsContext.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veilcraft {

namespace {

// Sizes at scale 1; layoutFor() and draw() multiply them by m_scale. The one exception is the
// margin between the panel and the overlay's sides, which stays at the plain padding.
constexpr double indicatorSide = 32;
constexpr double padding = 20;
constexpr double gap = 10;
constexpr double maximumPanelWidth = 360;
constexpr double titleSize = 13;
constexpr double subtitleSize = 11;
constexpr int indicatorSpokes = 12;

// Used for measuring and for drawing alike, so that text wraps in draw() as it did when
// layoutFor() computed its height.
graphics::AttributedString text(const std::string& string, const graphics::Font& font,
                                const graphics::Color& color) {
    graphics::TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = color;
    graphics::ParagraphStyle paragraph;
    paragraph.alignment = graphics::TextAlignment::center;
    paragraph.lineBreakMode = graphics::LineBreakMode::byWordWrapping;
    attributes.paragraphStyle = paragraph;
    return graphics::AttributedString(string, attributes);
}

} // namespace

// The starting frame is a placeholder that show() replaces with the content's bounds; the mask
// then keeps the veil covering the content as it is resized.
ProgressOverlay::ProgressOverlay() : appkit::View(graphics::Rect(0, 0, 480, 320)) {
    setAutoresizingMask(appkit::autoresizing::widthSizable | appkit::autoresizing::heightSizable);
}

void ProgressOverlay::setScale(double scale) {
    // Finiteness is checked first because clamp would let NaN through. NaN and infinity become 1,
    // 0.1 becomes 0.25 and 10 becomes 4.
    m_scale = std::clamp(std::isfinite(scale) ? scale : 1.0, 0.25, 4.0);
    setNeedsDisplay();
}

void ProgressOverlay::setLineLimits(int titleLines, int subtitleLines) {
    m_titleLines = std::max(1, titleLines);
    m_subtitleLines = std::max(1, subtitleLines);
    setNeedsDisplay();
}

void ProgressOverlay::setCornerRadius(double radius) {
    // Negative and non-finite radii both give square corners.
    m_cornerRadius = std::isfinite(radius) ? std::max(0.0, radius) : 0;
    setNeedsDisplay();
}

void ProgressOverlay::setBackdropOpacity(double opacity) {
    // This is the alpha of the fill that draw() lays over the content: 0 leaves the content as it
    // is, 1 covers it. Non-finite input counts as 1.
    m_backdropOpacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1;
    setNeedsDisplay();
}

void ProgressOverlay::setTitle(std::string title) {
    m_title = std::move(title);
    setNeedsDisplay();
}

void ProgressOverlay::setSubtitle(std::string subtitle) {
    m_subtitle = std::move(subtitle);
    setNeedsDisplay();
}

// May be called again while shown: over the same content it only retakes the keys if they have
// moved and redraws. Without a window or content it returns early and leaves a veil shown
// elsewhere in place.
void ProgressOverlay::show(const foundation::Ref<appkit::Window>& window) {
    auto content = window ? window->contentView() : nullptr;
    if (!content) return;
    if (superview() != content) {
        // Leaves the old window first, so that its first responder is given back before
        // m_previousFirstResponder is overwritten for the new one.
        hide();
        setFrame(content->bounds());
        content->addSubview(selfRef<ProgressOverlay>());
    }
    // Without this check a second show() would record the veil as its own predecessor, and hide()
    // would have nothing useful to give back.
    if (window->firstResponder().get() != this) {
        m_previousFirstResponder = window->firstResponder();
        window->makeFirstResponder(selfRef<ProgressOverlay>());
    }
    setNeedsDisplay();
}

void ProgressOverlay::hide() {
    if (!isShown()) return;
    // Held in a local because the view no longer belongs to the window once it is removed, yet the
    // window is needed afterwards.
    auto shownIn = window();
    // Asked before leaving the window, which takes the first-responder role back from a view it loses.
    const bool hadTheKeys = shownIn && shownIn->firstResponder().get() == this;
    removeFromSuperview();
    // If another view took the keys meanwhile, it keeps them. The reference is weak, so a
    // predecessor that has since been destroyed comes back as null.
    if (hadTheKeys) shownIn->makeFirstResponder(m_previousFirstResponder.lock());
    m_previousFirstResponder.reset();
}

// Stacks indicator, title and subtitle downwards and centres the panel in the area. For 480 by 320
// at scale 1 with a title 16 high and no subtitle, the width is min(440, 360) = 360 and the height
// 40 + 32 + 10 + 16 = 98. The panel then starts at (60, 111), the indicator at (224, 131) and the
// title at y 173.
ProgressOverlay::Layout ProgressOverlay::layoutFor(const graphics::Rect& area) const {
    const auto titleFont = graphics::Font::boldSystemFont(titleSize * m_scale);
    const auto subtitleFont = graphics::Font::systemFont(subtitleSize * m_scale);
    // Clamped at zero because an area narrower than 40 would otherwise give a negative width.
    const double width = std::max(0.0, std::min(area.size.width - 2 * padding, maximumPanelWidth * m_scale));
    const double textWidth = std::max(0.0, width - 2 * padding * m_scale);
    // An empty text has height 0 and also loses its gap, so the panel shrinks around what is left.
    auto heightOf = [&](const std::string& string, const graphics::Font& font, int lines) {
        if (string.empty()) return 0.0;
        // The height offered is practically unlimited, so this is the full wrapped height; the
        // colour plays no part in it.
        const double needed =
            text(string, font, graphics::Color::labelColor())
                .boundingRect({textWidth, 1e6}, graphics::DrawingOptions::usesLineFragmentOrigin)
                .size.height;
        return std::min(std::ceil(needed), std::ceil(font.lineHeight() * lines));
    };
    const double titleHeight = heightOf(m_title, titleFont, m_titleLines);
    const double subtitleHeight = heightOf(m_subtitle, subtitleFont, m_subtitleLines);
    const double side = indicatorSide * m_scale;
    // The subtitle sits half a gap below whatever precedes it. These sums must match the steps of
    // y below, or the texts would drift from the panel's padding.
    const double height = 2 * padding * m_scale + side + (titleHeight > 0 ? gap * m_scale + titleHeight : 0) +
                          (subtitleHeight > 0 ? gap * m_scale / 2 + subtitleHeight : 0);

    Layout layout;
    layout.panel = graphics::Rect(area.origin.x + (area.size.width - width) / 2,
                                  area.origin.y + (area.size.height - height) / 2, width, height);
    // The view is flipped, so adding to y moves down the screen.
    double y = layout.panel.origin.y + padding * m_scale;
    layout.indicator = graphics::Rect(layout.panel.origin.x + (width - side) / 2, y, side, side);
    y += side;
    const double left = layout.panel.origin.x + padding * m_scale;
    if (titleHeight > 0) {
        y += gap * m_scale;
        layout.title = graphics::Rect(left, y, textWidth, titleHeight);
        y += titleHeight;
    }
    if (subtitleHeight > 0) {
        y += gap * m_scale / 2;
        layout.subtitle = graphics::Rect(left, y, textWidth, subtitleHeight);
    }
    return layout;
}

graphics::Rect ProgressOverlay::panelRect() const {
    return layoutFor(bounds()).panel;
}

// Paints back to front: veil, panel, spokes, texts. The dirty rectangle is ignored and the whole
// view is drawn.
void ProgressOverlay::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    const auto area = bounds();
    if (m_dimsContent) {
        context.setFillColor(graphics::Color::windowBackgroundColor().withAlphaComponent(m_backdropOpacity));
        context.fill(area);
    }
    const auto layout = layoutFor(area);

    // Saved and restored so that the shadow falls from the panel alone and not from the spokes and
    // texts.
    context.saveGState();
    if (m_showsShadow) context.setShadow(graphics::Shadow{{0, 2}, 12 * m_scale, std::nullopt});
    context.setFillColor(graphics::Color::controlBackgroundColor());
    context.fillRoundedRect(layout.panel, m_cornerRadius, m_cornerRadius);
    context.restoreGState();

    // The spokes of a spinning indicator, fading round the circle.
    const auto centre = graphics::Point{layout.indicator.origin.x + layout.indicator.size.width / 2,
                                        layout.indicator.origin.y + layout.indicator.size.height / 2};
    const double outer = layout.indicator.size.width / 2;
    context.saveGState();
    // Keeps the spokes at least 1 wide at small scales: 0.25 would give 0.75.
    context.setLineWidth(std::max(1.0, 3 * m_scale));
    for (int spoke = 0; spoke < indicatorSpokes; ++spoke) {
        // Spoke 0 points right and, with y growing downwards, the rest follow clockwise, so spoke
        // 3 points down.
        const double angle = 2 * std::numbers::pi * spoke / indicatorSpokes;
        // Falls evenly from 1 at spoke 0 through 0.625 at spoke 6 to 0.3125 at spoke 11, so no
        // spoke vanishes.
        const double alpha = 0.25 + 0.75 * (indicatorSpokes - spoke) / indicatorSpokes;
        context.setStrokeColor(graphics::Color::secondaryLabelColor().withAlphaComponent(alpha));
        context.strokeLine(
            {centre.x + std::cos(angle) * outer * 0.45, centre.y + std::sin(angle) * outer * 0.45},
            {centre.x + std::cos(angle) * outer, centre.y + std::sin(angle) * outer});
    }
    context.restoreGState();

    // layoutFor() may have capped the rectangle at the line limit, so the last line that fits has
    // to show the cut. The fonts below must stay the same as those it measured with.
    const auto options =
        graphics::DrawingOptions::usesLineFragmentOrigin | graphics::DrawingOptions::truncatesLastVisibleLine;
    if (!m_title.empty())
        context.drawString(
            text(m_title, graphics::Font::boldSystemFont(titleSize * m_scale), graphics::Color::labelColor()),
            layout.title, options);
    if (!m_subtitle.empty())
        context.drawString(text(m_subtitle, graphics::Font::systemFont(subtitleSize * m_scale),
                                graphics::Color::secondaryLabelColor()),
                           layout.subtitle, options);
}

// The empty bodies are deliberate: none calls the base class, so these events are not passed on
// from here.
void ProgressOverlay::mouseDown(const appkit::Event&) {}
void ProgressOverlay::mouseUp(const appkit::Event&) {}
void ProgressOverlay::rightMouseDown(const appkit::Event&) {}
void ProgressOverlay::scrollWheel(const appkit::Event&) {}
void ProgressOverlay::keyDown(const appkit::Event&) {}

} // namespace veilcraft
