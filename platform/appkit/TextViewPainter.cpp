#include <appkit/TextViewPainter.h>

#include <graphics/Color.h>
#include <graphics/GraphicsContext.h>

#include <algorithm>
#include <cmath>

namespace appkit {

namespace {

constexpr auto fragments = graphics::DrawingOptions::usesLineFragmentOrigin;
// Bytes of a long text laid out first: many more lines than any box shows.
constexpr std::size_t kFirstLaidOutPart = 16 * 1024;

// A layout rectangle's own space (top-left origin, y down) in the view's.
graphics::Rect toView(const TextView::Layout& layout, const graphics::Rect& r, double scrollX) {
    double x = layout.rect.x() + r.x() - scrollX;
    double y = layout.flipped ? layout.rect.minY() + r.y() : layout.rect.maxY() - r.y() - r.height();
    return {x, y, r.width(), r.height()};
}

graphics::Point fromView(const TextView::Layout& layout, graphics::Point p, double scrollX) {
    return {p.x - layout.rect.x() + scrollX,
            layout.flipped ? p.y - layout.rect.minY() : layout.rect.maxY() - p.y};
}

} // namespace

graphics::AttributedString TextViewPainter::shownText(const Layout& layout) const {
    auto attributes = layout.attributes;
    if (layout.singleLine) {
        // One line is never cut short or wrapped while it is edited: it scrolls instead.
        auto paragraph = attributes.paragraphStyle.value_or(graphics::ParagraphStyle{});
        paragraph.lineBreakMode = graphics::LineBreakMode::byClipping;
        attributes.paragraphStyle = paragraph;
    }
    const auto& marked = m_view.markedFor({});
    if (!marked) return graphics::AttributedString(m_view.string(), attributes);
    const auto selection = m_view.selectedRange();
    std::string text = m_view.string();
    text.replace(selection.location, selection.length, marked->first);
    graphics::AttributedString shown(text, attributes);
    graphics::TextAttributes underline;
    underline.underline = graphics::UnderlineStyle::single;
    shown.addAttributes(underline, {selection.location, marked->first.size()});
    return shown;
}

graphics::Size TextViewPainter::box(const Layout& layout, const graphics::AttributedString& text) const {
    if (!layout.singleLine) return layout.rect.size;
    // Room for the caret after the last character of a line longer than the rectangle.
    double needed = text.isEmpty() ? 0 : text.size().width + 2;
    return {std::max(layout.rect.width(), needed), layout.rect.height()};
}

const TextViewPainter::ShownLayout& TextViewPainter::shownLayout(const Layout& layout) const {
    const auto& viewMarked = m_view.markedFor({});
    const auto marked =
        viewMarked ? std::optional(std::pair(viewMarked->first, m_view.selectedRange())) : std::nullopt;
    const auto revision = m_view.revisionFor({});
    if (m_shown && m_shown->revision == revision && m_shown->marked == marked &&
        m_shown->singleLine == layout.singleLine && m_shown->attributes == layout.attributes &&
        (layout.singleLine || m_shown->box == layout.rect.size))
        return *m_shown;
    ShownLayout shown;
    shown.revision = revision;
    shown.marked = marked;
    shown.singleLine = layout.singleLine;
    shown.attributes = layout.attributes;
    auto text = shownText(layout);
    shown.box = box(layout, text);
    const std::size_t length = text.string().size();
    // Lines wrap one after the other, so those that show in the box are the same in a part of the text
    // that runs on well past them: a long text is laid out a part at a time, each four times the last,
    // until the part holds twice what shows. The geometry holds the lines that show.
    std::size_t part = layout.singleLine || shown.box.height <= 0 ? length : kFirstLaidOutPart;
    for (;;) {
        std::size_t end = std::min(part, length);
        while (end < length && (static_cast<unsigned char>(text.string()[end]) & 0xC0) == 0x80)
            ++end;
        shown.drawn = end < length ? text.substring({0, end}) : text;
        shown.lines.emplace(shown.drawn, shown.box, fragments, layout.attributes);
        const auto& lines = shown.lines->lines();
        if (end >= length || lines.empty() || lines.back().end * 2 <= end) break;
        part *= 4;
    }
    // Only the lines that show are drawn.
    const auto& lines = shown.lines->lines();
    if (!layout.singleLine && !lines.empty() && lines.back().end < shown.drawn.string().size())
        shown.drawn = shown.drawn.substring({0, lines.back().end});
    m_shown = std::move(shown);
    return *m_shown;
}

const graphics::TextGeometry& TextViewPainter::geometry(const Layout& layout) const {
    return *shownLayout(layout).lines;
}

std::size_t TextViewPainter::characterIndex(graphics::Point point) const {
    auto layout = m_view.textLayout();
    const auto& lines = geometry(layout);
    auto local = fromView(layout, point, m_scrollX);
    return std::min(layout.singleLine ? lines.index(0, local.x) : lines.index(local), m_view.string().size());
}

graphics::Rect TextViewPainter::caretRect(std::size_t index) const {
    auto layout = m_view.textLayout();
    return toView(layout, geometry(layout).caretRect(std::min(index, m_view.string().size())), m_scrollX);
}

void TextViewPainter::scrollToCaret() {
    auto layout = m_view.textLayout();
    if (!layout.singleLine) return;
    const auto& shown = shownLayout(layout);
    const auto& size = shown.box;
    const auto& lines = *shown.lines;
    double x = lines.caretRect(m_view.caretFor({})).x();
    double width = layout.rect.width();
    if (x < m_scrollX) m_scrollX = x;
    if (x > m_scrollX + width - 1) m_scrollX = x - width + 1;
    m_scrollX = std::clamp(m_scrollX, 0.0, std::max(0.0, size.width - width));
}

void TextViewPainter::drawText(graphics::GraphicsContext& context) const {
    auto layout = m_view.textLayout();
    const auto& shown = shownLayout(layout);
    const auto& text = shown.drawn;
    const auto& size = shown.box;
    const auto& lines = *shown.lines;
    const auto selection = m_view.selectedRange();
    context.saveGState();
    context.clip(layout.rect);
    if (!m_view.hasMarkedText() && selection.length > 0 && m_view.isEditingHereFor({})) {
        // The selection of a window that is not the key window shows, greyed.
        context.setFillColor(m_view.isActiveFor({})
                                 ? graphics::Color::selectedTextBackgroundColor()
                                 : graphics::Color::unemphasizedSelectedTextBackgroundColor());
        for (const auto& rect : lines.selectionRects(selection.location, selection.length))
            context.fill(toView(layout, rect, m_scrollX));
    }
    if (!text.isEmpty()) {
        auto origin = toView(layout, {0, 0, size.width, layout.rect.height()}, m_scrollX);
        context.drawString(text, origin);
    }
    if (m_view.isCaretShown()) {
        auto rect = toView(layout, lines.caretRect(m_view.caretFor({})), m_scrollX);
        context.setFillColor(layout.attributes.foregroundColor.value_or(graphics::Color::textColor()));
        context.fill({std::floor(rect.x()), rect.y(), 1, rect.height()});
    }
    context.restoreGState();
}

} // namespace appkit
