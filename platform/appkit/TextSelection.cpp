/*
 * Keeps a selection as a byte range plus an anchor, and turns key moves, clicks and drags into new
 * ranges. Key moves work out a target offset, through the laid-out lines when they go by line, and
 * hand it to moveTo(). A press records the unit clicked and its range, and dragTo() builds on
 * both, so a press has to come before its drags. The anchor sits at one end of the range, which
 * head() relies on to find the other.
 */
#include <appkit/TextSelection.h>

#include <foundation/TextBoundaries.h>

#include <graphics/TextGeometry.h>

#include <algorithm>

namespace appkit {

using foundation::TextBoundaries;

std::size_t TextLines::lineStart(std::size_t offset) const {
    if (isSingleLine()) return 0;
    const auto& lines = geometry();
    return lines.lines()[lines.lineOf(offset)].start;
}

std::size_t TextLines::lineEnd(std::size_t offset) const {
    if (isSingleLine()) return text.size();
    const auto& lines = geometry();
    auto number = lines.lineOf(offset);
    const auto& line = lines.lines()[number];
    // A next line that starts exactly where this one ends means no line break lies between them,
    // so the line wrapped.
    bool wraps = number + 1 < lines.lines().size() && lines.lines()[number + 1].start == line.end;
    // An empty line has no character to step back over; doing so would leave the line.
    if (wraps && line.end > line.start) return TextBoundaries::previousCharacter(text, line.end);
    return line.end;
}

std::size_t TextLines::verticalMove(std::size_t offset, int lines) const {
    if (isSingleLine()) return lines < 0 ? 0 : text.size();
    const auto& laidOut = geometry();
    auto number = static_cast<long>(laidOut.lineOf(offset)) + lines;
    if (number < 0) return 0;
    if (number >= static_cast<long>(laidOut.lines().size())) return text.size();
    return laidOut.index(static_cast<std::size_t>(number), laidOut.caretRect(offset).x());
}

void TextSelection::setRange(foundation::Range range) {
    m_range = range;
    m_anchor = range.location;
}

void TextSelection::moveTo(std::size_t offset, bool extend, std::size_t length) {
    offset = std::min(offset, length);
    if (extend) {
        // With the anchor at 5, offset 2 gives {2, 3} and offset 8 gives {5, 3}; the anchor itself
        // stays.
        m_range = {std::min(m_anchor, offset), std::max(m_anchor, offset) - std::min(m_anchor, offset)};
    } else {
        m_range = {offset, 0};
        m_anchor = offset;
    }
}

void TextSelection::moveBy(Move move, bool extend, const TextLines& lines) {
    const auto& text = lines.text;
    const bool backward = move == Move::left || move == Move::wordLeft || move == Move::lineStart ||
                          move == Move::documentStart || move == Move::up;
    // A plain left or right only drops the selection: from {3, 4} the caret lands at 3 or 7. The
    // other moves go on from that edge.
    const bool collapsing = !extend && m_range.length > 0;
    const std::size_t from = extend ? head() : backward ? m_range.location : m_range.end();
    std::size_t to = from;
    switch (move) {
    case Move::left:
        to = collapsing ? from : TextBoundaries::previousCharacter(text, from);
        break;
    case Move::right:
        to = collapsing ? from : TextBoundaries::nextCharacter(text, from);
        break;
    case Move::wordLeft:
        to = TextBoundaries::previousWordStart(text, from);
        break;
    case Move::wordRight:
        to = TextBoundaries::nextWordEnd(text, from);
        break;
    case Move::lineStart:
        to = lines.lineStart(from);
        break;
    case Move::lineEnd:
        to = lines.lineEnd(from);
        break;
    case Move::documentStart:
        to = 0;
        break;
    case Move::documentEnd:
        to = text.size();
        break;
    case Move::up:
        to = lines.verticalMove(from, -1);
        break;
    case Move::down:
        to = lines.verticalMove(from, 1);
        break;
    }
    moveTo(to, extend, text.size());
}

foundation::Range TextSelection::unitRange(std::size_t offset, Unit unit, const TextLines& lines) {
    const auto& text = lines.text;
    switch (unit) {
    case Unit::character:
        return {offset, 0};
    case Unit::word:
        return TextBoundaries::wordRange(text, offset);
    case Unit::line: {
        if (lines.isSingleLine()) return {0, text.size()};
        // Searching from offset - 1 keeps an offset on a line break in the paragraph it ends. In
        // "ab\ncd", offset 2 gives {0, 3} and offset 3 gives {3, 2}. Offset 0 is kept apart
        // because the subtraction would wrap.
        auto start = offset == 0 ? 0 : text.rfind('\n', offset - 1);
        start = start == std::string::npos || offset == 0 ? 0 : start + 1;
        auto end = text.find('\n', offset);
        end = end == std::string::npos ? text.size() : end + 1;
        return {start, end - start};
    }
    }
    return {offset, 0};
}

void TextSelection::press(std::size_t offset, int clickCount, bool extend, const TextLines& lines) {
    if (extend && clickCount <= 1) {
        moveTo(offset, true, lines.text.size());
        m_dragUnit = Unit::character;
        // An empty origin at the anchor makes a following drag pivot there.
        m_dragOrigin = {m_anchor, 0};
        return;
    }
    m_dragUnit = clickCount >= 3 ? Unit::line : clickCount == 2 ? Unit::word : Unit::character;
    m_dragOrigin = unitRange(offset, m_dragUnit, lines);
    m_range = m_dragOrigin;
    m_anchor = m_dragOrigin.location;
}

void TextSelection::dragTo(std::size_t offset, const TextLines& lines) {
    auto reached = unitRange(offset, m_dragUnit, lines);
    // The anchor changes sides so that the unit clicked stays selected: from {4, 3}, reaching {0,
    // 3} gives {0, 7} with the anchor at 7.
    if (reached.location < m_dragOrigin.location) {
        m_range = {reached.location, m_dragOrigin.end() - reached.location};
        m_anchor = m_dragOrigin.end();
    } else {
        auto end = std::max(reached.end(), m_dragOrigin.end());
        m_range = {m_dragOrigin.location, end - m_dragOrigin.location};
        m_anchor = m_dragOrigin.location;
    }
}

} // namespace appkit
