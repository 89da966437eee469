/*
 * Measures and draws the value column for the three kinds of item: wrapped text, an action box
 * with an optional heading band, and a box of word chips. contentSize and draw both switch on the
 * variant index and use the same attributed strings, and wordsFlow places the chips for both, so
 * measuring and drawing follow one layout. Assigning or modifying the value ends in
 * contentValueDidChange, which asks for a redraw and a new measurement. The y axis runs upward
 * here, so the top of a box is its maxY.
 */
#include <VelloranForPhotos/kit/ContentValueView.h>

#include "ShownText_p.h"

#include <quillet/ui/DrawingHelpers.h>

#include <graphics/GraphicsContext.h>

#include <algorithm>

namespace velloran {

using graphics::DrawingOptions;
using graphics::Rect;
using graphics::Size;

namespace {

// Makes text wrap over several lines inside its rectangle; measuring and drawing must pass the
// same option or their heights differ.
constexpr DrawingOptions lineFragments = DrawingOptions::usesLineFragmentOrigin;
constexpr double insetX = 8;
constexpr double insetY = 4;
constexpr double boxRadius = 4;
constexpr double chipRadius = 2;
constexpr double chipPadding = 4;
constexpr double chipGap = 8;
constexpr double lineGap = 2;

graphics::TextAttributes attributes(const graphics::Color& color, const graphics::Font& font,
                                    graphics::TextAlignment alignment,
                                    graphics::LineBreakMode lineBreakMode) {
    graphics::TextAttributes result;
    result.foregroundColor = color;
    result.font = font;
    result.paragraphStyle = graphics::ParagraphStyle{alignment, lineBreakMode};
    return result;
}

// Takes 8 points off the left and right and 4 off the top and bottom: a box of 200 by 50 leaves
// 184 by 42 for text.
Rect inset(const Rect& rect) {
    return quillet::shrunkBy(rect, insetX, insetY);
}

// Caps what is reported to the layout; the drawing methods use the actual bounds instead.
double limited(double height) {
    return std::min(height, ContentValueView::maximumHeight);
}

} // namespace

void ContentValueView::setContentValue(std::optional<ContentValue> value) {
    m_contentValue = std::move(value);
    contentValueDidChange();
}

void ContentValueView::modifyContentValue(const std::function<void(std::optional<ContentValue>&)>& change) {
    // The callback gets the stored optional itself, so it may fill, edit or clear it. The update
    // below runs even if nothing was changed.
    change(m_contentValue);
    contentValueDidChange();
}

// A new value can alter the height as well as the look, so both the drawing and the cached
// intrinsic size are marked stale.
void ContentValueView::contentValueDidChange() {
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
}

// Common style for headings, action text and chips. Only the size, weight and line breaking
// differ: chips truncate at the end of their line, the others wrap.
graphics::AttributedString ContentValueView::wordAttributedString(std::string_view string,
                                                                  graphics::ControlSize controlSize,
                                                                  graphics::FontWeight weight,
                                                                  graphics::LineBreakMode lineBreakMode) {
    auto font = quillet::systemFont(controlSize, weight).withTraits(graphics::FontTrait::none);
    return quillet::format(
        attributes(graphics::Color::labelColor(), font, graphics::TextAlignment::left, lineBreakMode),
        string);
}

std::optional<graphics::AttributedString> ContentValueView::textAttributedString() const {
    if (!m_contentValue) return std::nullopt;
    auto* item = std::get_if<ContentValue::TextItem>(&m_contentValue->item);
    // Empty only for a missing value or another kind of item. An empty text still gives a string,
    // which contentSize and draw rely on when they dereference the result for case 0.
    if (!item) return std::nullopt;
    const auto& mode = m_contentValue->mode;
    bool italic = mode.contains(ContentValue::Mode::italic);
    auto color = mode.contains(ContentValue::Mode::secondary) ? graphics::Color::secondaryLabelColor()
                                                              : graphics::Color::labelColor();
    auto font = quillet::systemFont(graphics::ControlSize::regular, graphics::FontWeight::regular)
                    .withTraits(italic ? graphics::FontTrait::italic : graphics::FontTrait::none);
    std::string shown = detail::shownText(item->text);
    // Italic text is also set between dashes: a shown text of "none" becomes "- none -", and the
    // added characters count in the measured width.
    std::string text = italic ? "- " + shown + " -" : shown;
    return quillet::format(
        attributes(color, font, graphics::TextAlignment::right, graphics::LineBreakMode::byWordWrapping),
        text);
}

std::optional<graphics::AttributedString> ContentValueView::actionTitleAttributedString() const {
    if (!m_contentValue) return std::nullopt;
    auto* item = std::get_if<ContentValue::ActionItem>(&m_contentValue->item);
    // An empty heading is treated like a missing one, so no band is measured or drawn for it.
    if (!item || !item->heading || item->heading->empty()) return std::nullopt;
    return wordAttributedString(detail::shownText(*item->heading), graphics::ControlSize::small,
                                graphics::FontWeight::semibold, graphics::LineBreakMode::byWordWrapping);
}

std::optional<graphics::AttributedString> ContentValueView::actionTextAttributedString() const {
    if (!m_contentValue) return std::nullopt;
    auto* item = std::get_if<ContentValue::ActionItem>(&m_contentValue->item);
    // Without text the box gets neither text height nor a body fill.
    if (!item || item->text.empty()) return std::nullopt;
    return wordAttributedString(detail::shownText(item->text), graphics::ControlSize::regular,
                                graphics::FontWeight::regular, graphics::LineBreakMode::byWordWrapping);
}

std::optional<graphics::AttributedString> ContentValueView::wordsTitleAttributedString() const {
    if (!m_contentValue) return std::nullopt;
    auto* item = std::get_if<ContentValue::WordsItem>(&m_contentValue->item);
    if (!item || !item->heading || item->heading->empty()) return std::nullopt;
    return wordAttributedString(detail::shownText(*item->heading), graphics::ControlSize::small,
                                graphics::FontWeight::semibold, graphics::LineBreakMode::byWordWrapping);
}

double ContentValueView::headerBandHeight(const graphics::AttributedString& heading,
                                          const Rect& bounds) const {
    // The text wraps at the inset width and the padding is added back: a heading 14 high gives a
    // band of 22.
    return heading.boundingRect(inset(bounds).size, lineFragments).height() + 2 * insetY;
}

// Places the chips from left to right and top to bottom and sums the height they need. The sum is
// not capped; wordsSize does that. Without a words item the flow comes back as constructed.
ContentValueView::Flow ContentValueView::wordsFlow(const Rect& bounds) const {
    Flow flow;
    auto* item = m_contentValue ? std::get_if<ContentValue::WordsItem>(&m_contentValue->item) : nullptr;
    if (!item) return flow;
    if (auto heading = wordsTitleAttributedString()) flow.bandHeight = headerBandHeight(*heading, bounds);
    // Keeping the origin and lowering the height cuts the band off the top, because y runs upward.
    Rect body(bounds.x(), bounds.y(), bounds.width(), bounds.height() - flow.bandHeight);
    Rect area = inset(body);
    double lineOffset = 0; // from the flow area's top to the current line's top
    double lineHeight = 0; // the tallest word on the current line
    double remaining = area.width();
    bool lineIsEmpty = true;
    // Beyond the words a row shows, one chip of an ellipsis says there are more.
    const std::size_t shown = std::min(item->words.size(), detail::shownWordsLimit);
    // Runs one extra pass when words are left out: with 5 words and a limit of 3 there are 4
    // passes, the last one for the ellipsis.
    for (std::size_t index = 0; index < shown + (shown < item->words.size() ? 1 : 0); ++index) {
        const std::string word =
            index < shown ? detail::shownText(item->words[index]) : std::string(detail::ellipsis);
        auto string =
            wordAttributedString(word, graphics::ControlSize::regular, graphics::FontWeight::regular,
                                 graphics::LineBreakMode::byTruncatingTail);
        Size natural = string.size();
        // In an area 100 wide, a word of 40 uses 48 plus the gap of 8 and leaves 44, so a second
        // word of 40, needing 48, moves down. The first word on a line is never moved, so one too
        // wide for the area stays and is truncated instead of wrapping forever.
        if (!lineIsEmpty && remaining < natural.width + 2 * chipPadding) {
            lineOffset += natural.height + lineGap;
            lineHeight = 0;
            remaining = area.width();
            lineIsEmpty = true;
        }
        lineHeight = std::max(lineHeight, natural.height);
        double used = area.width() - remaining;
        double top = area.maxY() - lineOffset;
        // Reaches down to the bottom of the area, but at least one word high, so lines past the
        // bottom still get a usable rectangle.
        double height = std::max(area.height() - lineOffset, natural.height);
        // Starts 4 points left of the text, since drawWords shifts the text right by the same
        // padding: the first word lands exactly on area.x(). The width is all that remains of the
        // line, so the text ends at the area's right edge at the latest.
        flow.chips.push_back(
            {std::move(string), Rect(area.x() - chipPadding + used, top - height, remaining, height)});
        // May go below zero after a wide word, which makes the next word wrap.
        remaining -= natural.width + 2 * chipPadding + chipGap;
        lineIsEmpty = false;
    }
    // lineOffset covers the finished lines and lineHeight the last one: two lines of 16 without a
    // heading give 8 + 18 + 16 = 42.
    flow.height = flow.bandHeight + 2 * insetY + (flow.chips.empty() ? 0 : lineOffset + lineHeight);
    return flow;
}

Size ContentValueView::wordsSize(const Rect& bounds) const {
    if (!m_contentValue) return {};
    // Another kind of item gets only the vertical padding.
    if (!std::holds_alternative<ContentValue::WordsItem>(m_contentValue->item))
        return {bounds.width(), 2 * insetY};
    return {bounds.width(), limited(wordsFlow(bounds).height)};
}

// Only the width of the rectangle shapes the result for text and actions. Plain text reports its
// measured width, boxes the full width offered; a missing value gives a zero size.
Size ContentValueView::contentSize(const Rect& bounds) const {
    if (!m_contentValue) return {};
    switch (m_contentValue->item.index()) {
    case 0: {
        auto text = textAttributedString();
        Rect measured = text->boundingRect(bounds.size, lineFragments);
        return {measured.width(), limited(measured.height())};
    }
    case 1: {
        double height = 2 * insetY;
        // The band's own padding plus that of the body below it: a heading 14 high gives 30, and a
        // text 16 high then adds 18 for a total of 48.
        if (auto heading = actionTitleAttributedString())
            height = heading->boundingRect(inset(bounds).size, lineFragments).height() + 4 * insetY;
        if (auto text = actionTextAttributedString())
            height += text->boundingRect(inset(bounds).size, lineFragments).height() + lineGap;
        return {bounds.width(), limited(height)};
    }
    default:
        return wordsSize(bounds);
    }
}

Size ContentValueView::intrinsicContentSize() const {
    // Wraps at the current bounds, so the view needs its width before this height means anything.
    return contentSize(bounds());
}

void ContentValueView::draw(graphics::GraphicsContext& context, const Rect&) {
    if (!m_contentValue) return;
    switch (m_contentValue->item.index()) {
    case 0:
        // The string exists because index 0 is the text item.
        context.drawString(*textAttributedString(), bounds(), lineFragments);
        break;
    case 1:
        drawAction(context);
        break;
    default:
        drawWords(context);
        break;
    }
}

void ContentValueView::drawHeaderBand(graphics::GraphicsContext& context,
                                      const graphics::AttributedString& heading, const Rect& bounds,
                                      double bandHeight) const {
    quillet::fill(context, quillet::withTopHeight(bounds, bandHeight),
                  graphics::Color::windowBackgroundColor());
    // Drawn from the top of the whole box, not of the band; the text fits the band because its
    // height was measured at the same inset width.
    context.drawString(heading, inset(bounds), lineFragments);
    // The lower edge of the band, where the separator goes.
    double y = bounds.maxY() - bandHeight;
    auto separator = graphics::Path::line({bounds.minX(), y}, {bounds.maxX(), y});
    quillet::stroke(context, separator, graphics::Color::separatorColor(), 0.5);
}

void ContentValueView::drawBorder(graphics::GraphicsContext& context, const Rect& bounds) const {
    // Moved in by half the line width, so the stroke stays within the box and the clip does not
    // cut it in half.
    quillet::stroke(context, quillet::roundedPath(quillet::shrunkBy(bounds, 0.5), boxRadius),
                    graphics::Color::separatorColor(), 1);
}

void ContentValueView::drawAction(graphics::GraphicsContext& context) const {
    Rect box = bounds();
    context.saveGState();
    // The band and body are filled as plain rectangles; the clip gives them the rounded corners.
    // The border comes last so that no fill covers it, and the restore ends the clip.
    context.clip(quillet::roundedPath(box, boxRadius));
    Rect body = box;
    if (auto heading = actionTitleAttributedString()) {
        double band = headerBandHeight(*heading, box);
        drawHeaderBand(context, *heading, box, band);
        body = Rect(box.x(), box.y(), box.width(), box.height() - band);
    }
    if (auto text = actionTextAttributedString()) {
        quillet::fill(context, body, graphics::Color::controlBackgroundColor());
        context.drawString(*text, inset(body), lineFragments);
    }
    drawBorder(context, box);
    context.restoreGState();
}

void ContentValueView::drawWords(graphics::GraphicsContext& context) const {
    Rect box = bounds();
    context.saveGState();
    context.clip(quillet::roundedPath(box, boxRadius));
    // Computed anew for the actual bounds, which may be lower than the flow's full height; chips
    // beyond the edge are clipped.
    Flow flow = wordsFlow(box);
    if (auto heading = wordsTitleAttributedString()) drawHeaderBand(context, *heading, box, flow.bandHeight);
    for (const auto& chip : flow.chips) {
        Rect measured = chip.string.boundingRect(chip.layoutRect.size, lineFragments);
        // The layout rectangle spans the rest of the line, so the background is cut down to the
        // measured text: a word 40 by 16 gets 48 by 16, aligned to the rectangle's top.
        Rect background(chip.layoutRect.x(), chip.layoutRect.maxY() - measured.height(),
                        measured.width() + 2 * chipPadding, measured.height());
        quillet::fill(context, quillet::roundedPath(background, chipRadius),
                      graphics::Color::selectedControlColor());
        // The shift leaves 4 points of background to the left of the text, matching the padding on
        // its right.
        context.drawString(chip.string, chip.layoutRect.offsetBy(chipPadding, 0), lineFragments);
    }
    drawBorder(context, box);
    context.restoreGState();
}

} // namespace velloran
