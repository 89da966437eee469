/*
 * Lays out, scrolls, hit-tests and paints the text of a text view, and blinks its caret. A query
 * or a drawing pass starts from textLayout(), which picks the rectangle and attributes, and passes
 * that to shownLayout(), which lays the text out or hands back the cached result. toView() and
 * fromView() then carry positions between the layout's space and the view's, both shifted by
 * m_scrollX. The caret has its own state, m_caretOn and m_blinks, which the timer changes and
 * isCaretShown() reads while drawing.
 */
#include <appkit/TextView.h>

#include <appkit/StylePainter.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <foundation/Timer.h>

#include <graphics/GraphicsContext.h>
#include <graphics/TextGeometry.h>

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

// Undoes toView() for a point, which has no height to take off.
graphics::Point fromView(const TextView::Layout& layout, graphics::Point p, double scrollX) {
    return {p.x - layout.rect.x() + scrollX,
            layout.flipped ? p.y - layout.rect.minY() : layout.rect.maxY() - p.y};
}

} // namespace

TextView::Layout TextView::textLayout() const {
    // A field editor with a client takes its whole layout from that client; the view's own bounds,
    // inset and font are then not used.
    if (auto client = fieldEditorClient()) return client->editingLayout();
    Layout layout;
    layout.rect = bounds().insetBy(m_inset.width, m_inset.height);
    layout.flipped = isFlipped();
    layout.singleLine = false;
    layout.attributes.font = m_font;
    layout.attributes.foregroundColor = m_textColor;
    return layout;
}

// Builds the text to show without touching m_text: marked text stands in for the selection only in
// this copy. With "hello", selection {1, 2} and marked "xyz", it gives "hxyzlo" with {1, 3}
// underlined, so offsets past the selection differ from those in m_text.
graphics::AttributedString TextView::shownText(const Layout& layout) const {
    auto attributes = layout.attributes;
    if (layout.singleLine) {
        // One line is never cut short or wrapped while it is edited: it scrolls instead.
        auto paragraph = attributes.paragraphStyle.value_or(graphics::ParagraphStyle{});
        paragraph.lineBreakMode = graphics::LineBreakMode::byClipping;
        attributes.paragraphStyle = paragraph;
    }
    if (!m_marked) return graphics::AttributedString(m_text, attributes);
    std::string text = m_text;
    text.replace(m_selection.location, m_selection.length, m_marked->first);
    graphics::AttributedString shown(text, attributes);
    graphics::TextAttributes underline;
    underline.underline = graphics::UnderlineStyle::single;
    shown.addAttributes(underline, {m_selection.location, m_marked->first.size()});
    return shown;
}

graphics::Size TextView::box(const Layout& layout, const graphics::AttributedString& text) const {
    if (!layout.singleLine) return layout.rect.size;
    // Room for the caret after the last character of a line longer than the rectangle.
    double needed = text.isEmpty() ? 0 : text.size().width + 2;
    return {std::max(layout.rect.width(), needed), layout.rect.height()};
}

// The reference points into m_shown, so it holds only until a later call lays the text out anew.
const TextView::ShownLayout& TextView::shownLayout(const Layout& layout) const {
    // The selection is part of the key only while there is marked text, since only then does it
    // change what is shown. Plain caret moves keep the cached layout.
    const auto marked = m_marked ? std::optional(std::pair(m_marked->first, m_selection)) : std::nullopt;
    if (m_shown && m_shown->revision == m_revision && m_shown->marked == marked &&
        m_shown->singleLine == layout.singleLine && m_shown->attributes == layout.attributes &&
        (layout.singleLine || m_shown->box == layout.rect.size))
        return *m_shown;
    ShownLayout shown;
    shown.revision = m_revision;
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
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves forward past
        // them and never splits one.
        while (end < length && (static_cast<unsigned char>(text.string()[end]) & 0xC0) == 0x80)
            ++end;
        shown.drawn = end < length ? text.substring({0, end}) : text;
        shown.lines.emplace(shown.drawn, shown.box, fragments, layout.attributes);
        const auto& lines = shown.lines->lines();
        // Stops when the whole text is laid out, when no line shows, or when the part is long
        // enough. If the lines in a first part of 16384 bytes end at 3000, then 6000 <= 16384 ends
        // the loop; if they end at 10000, 20000 is too much and 65536 bytes are tried next.
        if (end >= length || lines.empty() || lines.back().end * 2 <= end) break;
        part *= 4;
    }
    // Only the lines that show are drawn.
    const auto& lines = shown.lines->lines();
    // The trimmed text is a prefix of what was laid out, so the offsets in the geometry still fit
    // it.
    if (!layout.singleLine && !lines.empty() && lines.back().end < shown.drawn.string().size())
        shown.drawn = shown.drawn.substring({0, lines.back().end});
    m_shown = std::move(shown);
    return *m_shown;
}

const graphics::TextGeometry& TextView::geometry(const Layout& layout) const {
    return *shownLayout(layout).lines;
}

std::size_t TextView::characterIndex(graphics::Point point) const {
    auto layout = textLayout();
    const auto& lines = geometry(layout);
    auto local = fromView(layout, point, m_scrollX);
    // One line ignores y, so a point above or below it still finds a place by x. The cap matters
    // with marked text, when the shown text can be longer than m_text.
    return std::min(layout.singleLine ? lines.index(0, local.x) : lines.index(local), m_text.size());
}

graphics::Rect TextView::caretRect(std::size_t index) const {
    auto layout = textLayout();
    return toView(layout, geometry(layout).caretRect(std::min(index, m_text.size())), m_scrollX);
}

void TextView::scrollToCaret() {
    auto layout = textLayout();
    if (!layout.singleLine) return;
    const auto& shown = shownLayout(layout);
    const auto& size = shown.box;
    const auto& lines = *shown.lines;
    // Marked text carries its own caret, counted from where the marked text starts; adding the
    // selection's location makes it an offset in the shown text.
    std::size_t caret = m_marked ? m_selection.location + m_marked->second.location : head();
    double x = lines.caretRect(caret).x();
    double width = layout.rect.width();
    if (x < m_scrollX) m_scrollX = x;
    // Leaves one unit for the caret itself: with width 200 and the caret at 250, the scroll
    // becomes 51 and the caret stands at 199.
    if (x > m_scrollX + width - 1) m_scrollX = x - width + 1;
    // After the text gets shorter this pulls the scroll back, so no gap stays open on the right; a
    // line that fits goes back to 0.
    m_scrollX = std::clamp(m_scrollX, 0.0, std::max(0.0, size.width - width));
}

// Paints in layers: the selection first, so that the text lies over it, and the caret last. The
// clip keeps a scrolled line, whose box is wider than the rectangle, from painting outside it.
void TextView::drawText(graphics::GraphicsContext& context) const {
    auto layout = textLayout();
    const auto& shown = shownLayout(layout);
    const auto& text = shown.drawn;
    const auto& size = shown.box;
    const auto& lines = *shown.lines;
    context.saveGState();
    context.clip(layout.rect);
    if (!m_marked && m_selection.length > 0 && isEditingHere()) {
        // The selection of a window that is not the key window shows, greyed.
        context.setFillColor(isActive() ? graphics::Color::selectedTextBackgroundColor()
                                        : graphics::Color::unemphasizedSelectedTextBackgroundColor());
        for (const auto& rect : lines.selectionRects(m_selection.location, m_selection.length))
            context.fill(toView(layout, rect, m_scrollX));
    }
    if (!text.isEmpty()) {
        auto origin = toView(layout, {0, 0, size.width, layout.rect.height()}, m_scrollX);
        context.drawString(text, origin);
    }
    if (isCaretShown()) {
        std::size_t caret = m_marked ? m_selection.location + m_marked->second.location : head();
        auto rect = toView(layout, lines.caretRect(caret), m_scrollX);
        context.setFillColor(layout.attributes.foregroundColor.value_or(graphics::Color::textColor()));
        context.fill({std::floor(rect.x()), rect.y(), 1, rect.height()});
    }
    context.restoreGState();
}

void TextView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    if (m_drawsBackground && !m_fieldEditor) StylePainter::paintTextBackground(context, bounds());
    // Marked text hides the placeholder even while m_text is still empty. drawText() runs in
    // either case, as it also draws the caret.
    if (m_text.empty() && !m_marked) {
        if (auto placeholder = placeholderAttributedString())
            context.drawString(*placeholder, bounds().insetBy(m_inset.width, m_inset.height));
    }
    drawText(context);
}

// MARK: The caret

bool TextView::isEditingHere() const {
    if (m_fieldEditor) return fieldEditorClient() != nullptr;
    auto owner = window();
    return owner && owner->firstResponder().get() == this;
}

bool TextView::isActive() const {
    auto owner = editingWindow();
    return owner && owner->isKeyWindow() && owner->firstResponder().get() == this;
}

bool TextView::isCaretShown() const {
    // A selection normally hides the caret, but marked text takes the selection's place on screen
    // and so keeps its caret.
    return !caretsHidden() && m_editable && m_caretOn && (m_selection.length == 0 || m_marked) && isActive();
}

// Turns the caret on and restarts the count even if a timer is already running; a valid timer is
// kept, so there are never two.
void TextView::startCaretBlink() {
    m_caretOn = true;
    m_blinks = 0;
    if (caretsHidden() || !m_editable || (m_blinkTimer && m_blinkTimer->isValid())) return;
    // The timer's callback holds the view weakly, so a running timer does not keep it alive.
    Weak<TextView> weak = weakSelf<TextView>();
    m_blinkTimer = foundation::Timer::scheduledTimer(caretBlinkInterval, true, [weak](foundation::Timer&) {
        if (auto self = weak.lock()) self->blink();
    });
}

void TextView::restartCaretBlink() {
    m_caretOn = true;
    m_blinks = 0;
    if (isEditingHere()) startCaretBlink();
}

void TextView::stopCaretBlink() {
    if (m_blinkTimer) m_blinkTimer->invalidate();
    m_blinkTimer = nullptr;
    m_caretOn = true;
}

void TextView::blink() {
    // The timer ends itself here once editing has moved elsewhere, even if nobody called
    // stopCaretBlink().
    if (!isEditingHere()) {
        stopCaretBlink();
        return;
    }
    m_caretOn = !m_caretOn;
    // Only ticks that turn the caret back on are counted: with a limit of 3, the sixth tick after
    // a start is the one that rests.
    if (m_caretOn && ++m_blinks >= caretBlinksBeforeResting) {
        // Resting: the caret stays on and nothing wakes the loop until the next key or click.
        m_blinkTimer->invalidate();
        m_blinkTimer = nullptr;
    }
    displayView()->setNeedsDisplay();
}

} // namespace appkit
