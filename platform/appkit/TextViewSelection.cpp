/*
 * Moves the caret and the selection in answer to action selectors and the mouse. Key moves go from
 * the action table through moveBy(), which works out a target offset, to moveTo(), which sets the
 * selection; a mouse press or drag mostly sets it directly from whole units of text. Both paths
 * keep m_anchor at the end that stays put, from which head() finds the end that moves, and both
 * finish with selectionDidChange(). Offsets count bytes of m_text, and moves by line depend on the
 * current layout.
 */
#include <appkit/TextView.h>

#include <appkit/Event.h>

#include <foundation/TextBoundaries.h>

#include <graphics/TextGeometry.h>

#include <algorithm>

namespace appkit {

using foundation::TextBoundaries;

void TextView::registerMoves(foundation::ActionTable& table) {
    struct Row {
        const char* selector;
        Move move;
        bool extend;
    };
    static const Row rows[] = {
        {"moveLeft:", Move::left, false},
        {"moveLeftAndModifySelection:", Move::left, true},
        {"moveRight:", Move::right, false},
        {"moveRightAndModifySelection:", Move::right, true},
        {"moveWordLeft:", Move::wordLeft, false},
        {"moveWordLeftAndModifySelection:", Move::wordLeft, true},
        {"moveWordRight:", Move::wordRight, false},
        {"moveWordRightAndModifySelection:", Move::wordRight, true},
        {"moveToBeginningOfLine:", Move::lineStart, false},
        {"moveToBeginningOfLineAndModifySelection:", Move::lineStart, true},
        {"moveToEndOfLine:", Move::lineEnd, false},
        {"moveToEndOfLineAndModifySelection:", Move::lineEnd, true},
        {"moveToBeginningOfDocument:", Move::documentStart, false},
        {"moveToBeginningOfDocumentAndModifySelection:", Move::documentStart, true},
        {"moveToEndOfDocument:", Move::documentEnd, false},
        {"moveToEndOfDocumentAndModifySelection:", Move::documentEnd, true},
        {"moveUp:", Move::up, false},
        {"moveUpAndModifySelection:", Move::up, true},
        {"moveDown:", Move::down, false},
        {"moveDownAndModifySelection:", Move::down, true},
    };
    for (const auto& row : rows) {
        auto move = row.move;
        auto extend = row.extend;
        table.add(
            row.selector,
            [move, extend](foundation::Object& target, const Ref<foundation::Object>&) {
                // The cast is unchecked, so this table must only be used with targets that are
                // text views.
                static_cast<TextView&>(target).moveBy(move, extend);
            },
            foundation::ActionTable::Validation::alwaysOn);
    }
}

// The end of the selection opposite the anchor: for {2, 3} it is 5 with the anchor at 2, and 2
// with the anchor at 5. With nothing selected both ends are the same.
std::size_t TextView::head() const {
    return m_anchor == m_selection.location ? m_selection.end() : m_selection.location;
}

void TextView::moveTo(std::size_t offset, bool extend) {
    offset = std::min(offset, m_text.size());
    if (extend) {
        // The anchor is left alone, so the selection can turn over it: with the anchor at 5,
        // moving to 8 gives {5, 3} and then moving to 2 gives {2, 3}.
        m_selection = {std::min(m_anchor, offset), std::max(m_anchor, offset) - std::min(m_anchor, offset)};
    } else {
        m_selection = {offset, 0};
        m_anchor = offset;
    }
    selectionDidChange();
}

void TextView::moveBy(Move move, bool extend) {
    const bool backward = move == Move::left || move == Move::wordLeft || move == Move::lineStart ||
                          move == Move::documentStart || move == Move::up;
    // A plain move from a selection starts at the selection's edge on the side it goes to.
    const bool collapsing = !extend && m_selection.length > 0;
    const std::size_t from = extend ? head() : backward ? m_selection.location : m_selection.end();
    std::size_t to = from;
    switch (move) {
    case Move::left:
        // Collapsing is the whole move here: left from {2, 3} lands on 2, not 1. Word and line
        // moves go on from that edge instead.
        to = collapsing ? from : TextBoundaries::previousCharacter(m_text, from);
        break;
    case Move::right:
        to = collapsing ? from : TextBoundaries::nextCharacter(m_text, from);
        break;
    case Move::wordLeft:
        to = TextBoundaries::previousWordStart(m_text, from);
        break;
    case Move::wordRight:
        to = TextBoundaries::nextWordEnd(m_text, from);
        break;
    case Move::lineStart:
        to = lineStart(from);
        break;
    case Move::lineEnd:
        to = lineEnd(from);
        break;
    case Move::documentStart:
        to = 0;
        break;
    case Move::documentEnd:
        to = m_text.size();
        break;
    case Move::up:
        to = verticalMove(from, -1);
        break;
    case Move::down:
        to = verticalMove(from, 1);
        break;
    }
    moveTo(to, extend);
}

std::size_t TextView::lineStart(std::size_t offset) const {
    auto layout = textLayout();
    if (layout.singleLine) return 0;
    const auto& lines = geometry(layout);
    // This is a line as laid out, so its start may come from wrapping and not from a line break.
    return lines.lines()[lines.lineOf(offset)].start;
}

std::size_t TextView::lineEnd(std::size_t offset) const {
    auto layout = textLayout();
    if (layout.singleLine) return m_text.size();
    const auto& lines = geometry(layout);
    auto number = lines.lineOf(offset);
    const auto& line = lines.lines()[number];
    // A wrapped line ends before the space it wrapped at, so that the caret stays on it.
    bool wraps = number + 1 < lines.lines().size() && lines.lines()[number + 1].start == line.end;
    // If "aaa bbb" wraps into 0-4 and 4-7, offset 4 already belongs to the second line, so the end
    // of the first is given as 3. An empty line is left out, since stepping back from it would
    // leave the line.
    if (wraps && line.end > line.start) return TextBoundaries::previousCharacter(m_text, line.end);
    return line.end;
}

std::size_t TextView::verticalMove(std::size_t offset, int lines) const {
    auto layout = textLayout();
    if (layout.singleLine) return lines < 0 ? 0 : m_text.size();
    const auto& geometry = this->geometry(layout);
    // Signed, so that going up from the first line gives -1 and not a huge number. Past either end
    // the caret goes to the start or end of the text.
    auto number = static_cast<long>(geometry.lineOf(offset)) + lines;
    if (number < 0) return 0;
    if (number >= static_cast<long>(geometry.lines().size())) return m_text.size();
    // Keeps the sideways place by looking up the caret's x in the target line, measured afresh
    // from the given offset.
    return geometry.index(static_cast<std::size_t>(number), geometry.caretRect(offset).x());
}

foundation::Range TextView::unitRange(std::size_t offset, Unit unit) const {
    switch (unit) {
    case Unit::character:
        return {offset, 0};
    case Unit::word:
        return TextBoundaries::wordRange(m_text, offset);
    case Unit::line: {
        if (textLayout().singleLine) return {0, m_text.size()};
        // The paragraph, with its line break.
        auto start = offset == 0 ? 0 : m_text.rfind('\n', offset - 1);
        // The search backwards began one byte before the offset, so a break at the offset itself
        // ends this paragraph and does not start the next. In "ab\ncd", offset 2 gives {0, 3} and
        // offset 4 gives {3, 2}.
        start = start == std::string::npos || offset == 0 ? 0 : start + 1;
        auto end = m_text.find('\n', offset);
        end = end == std::string::npos ? m_text.size() : end + 1;
        return {start, end - start};
    }
    }
    return {offset, 0};
}

void TextView::mouseDownAt(graphics::Point point, int clickCount, bool extend) {
    // Must come before characterIndex(), so that the point is looked up in m_text alone and not in
    // a layout that still holds the marked text.
    m_marked.reset();
    auto offset = characterIndex(point);
    if (extend && clickCount <= 1) {
        moveTo(offset, true);
        m_dragUnit = Unit::character;
        // A drag after a shift-click goes on from the old anchor, character by character, and not
        // from the place clicked.
        m_dragOrigin = {m_anchor, 0};
        return;
    }
    m_dragUnit = clickCount >= 3 ? Unit::line : clickCount == 2 ? Unit::word : Unit::character;
    m_dragOrigin = unitRange(offset, m_dragUnit);
    m_selection = m_dragOrigin;
    m_anchor = m_dragOrigin.location;
    selectionDidChange();
}

void TextView::mouseDraggedTo(graphics::Point point) {
    auto reached = unitRange(characterIndex(point), m_dragUnit);
    // The selection runs from the unit first clicked to the unit under the mouse, either way.
    if (reached.location < m_dragOrigin.location) {
        m_selection = {reached.location, m_dragOrigin.end() - reached.location};
        // Dragging back puts the anchor at the far end of the first unit, so that unit stays
        // selected: from word {4, 3} back to word {0, 3} gives {0, 7} with the anchor at 7.
        m_anchor = m_dragOrigin.end();
    } else {
        // The larger end keeps the first unit whole when the mouse reaches less than its end.
        auto end = std::max(reached.end(), m_dragOrigin.end());
        m_selection = {m_dragOrigin.location, end - m_dragOrigin.location};
        m_anchor = m_dragOrigin.location;
    }
    selectionDidChange();
}

void TextView::mouseDown(const Event& event) {
    mouseDownAt(convertPointFrom(event.locationInWindow, nullptr), event.clickCount,
                event.has(modifier::shift));
}

void TextView::mouseDragged(const Event& event) {
    mouseDraggedTo(convertPointFrom(event.locationInWindow, nullptr));
}

} // namespace appkit
