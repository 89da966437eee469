#pragma once

#include <foundation/Range.h>

#include <cstddef>
#include <functional>
#include <string>

namespace graphics {
class TextGeometry;
}

namespace appkit {

// What the selection's moves and units by line ask of a text: its bytes, whether it shows on one line,
// and else the lines its layout made. The layout is asked for only by what goes by line.
struct TextLines {
    const std::string& text;
    std::function<bool()> isSingleLine;
    std::function<const graphics::TextGeometry&()> geometry;

    // Where the line of the offset starts and ends (a wrapped line before the space it wrapped at, so that
    // the caret stays on it), and the offset as many lines up (negative) or down, nearest its x.
    std::size_t lineStart(std::size_t offset) const;
    std::size_t lineEnd(std::size_t offset) const;
    std::size_t verticalMove(std::size_t offset, int lines) const;
};

// A text's selection, in UTF-8 byte offsets, with its anchor: a click or a plain move sets the anchor,
// and Shift (the "AndModifySelection" commands, a Shift-click, a drag) moves only the other end, the head.
// Moves go by character (a whole cluster), by word and by line, as the platform's key bindings ask. A
// drag extends by the unit of the click that began it (a character, a word, a line), from the unit
// clicked, either way.
class TextSelection {
public:
    enum class Unit { character, word, line };
    enum class Move {
        left,
        right,
        wordLeft,
        wordRight,
        lineStart,
        lineEnd,
        documentStart,
        documentEnd,
        up,
        down
    };

    foundation::Range range() const { return m_range; }
    std::size_t anchor() const { return m_anchor; }
    // The end away from the anchor.
    std::size_t head() const { return m_anchor == m_range.location ? m_range.end() : m_range.location; }

    // The range as code sets it, with the anchor at its start.
    void setRange(foundation::Range range);
    // The caret at the offset (within the text's length), or, extending, the head there.
    void moveTo(std::size_t offset, bool extend, std::size_t length);
    // A key's move: a plain one from a selection starts at the selection's edge on the side it goes to.
    void moveBy(Move move, bool extend, const TextLines& lines);
    // A press at the offset with its click count and Shift: the caret, the word or the line, or (with
    // Shift, once) the selection extended; a drag to another offset then extends by the same unit.
    void press(std::size_t offset, int clickCount, bool extend, const TextLines& lines);
    void dragTo(std::size_t offset, const TextLines& lines);

    // The unit round the offset: none for a character, the word, or the paragraph with its line break
    // (all of a text on one line).
    static foundation::Range unitRange(std::size_t offset, Unit unit, const TextLines& lines);

    bool operator==(const TextSelection&) const = default;

private:
    foundation::Range m_range;
    std::size_t m_anchor{0};
    Unit m_dragUnit{Unit::character};
    foundation::Range m_dragOrigin;
};

} // namespace appkit
