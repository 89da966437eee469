#pragma once

#include "graphics/AttributedString.h"
#include "graphics/Font.h"
#include "graphics/Geometry.h"

#include <cstddef>
#include <vector>

namespace graphics {

// Where the characters of a string laid out in a box sit, for a caret, a selection and a click: laid
// out once, by the routine that draws the string, so that a caret stands exactly between the glyphs
// drawn. Coordinates have the box's top-left at (0, 0) and y growing downward, as a flipped view's;
// indexes are UTF-8 byte offsets, and a caret stops only between whole clusters (a letter and its
// accents are one).
class TextGeometry {
public:
    struct Line {
        std::size_t start{0};
        // Past the line's last character; a line's end of paragraph is not part of it.
        std::size_t end{0};
        double top{0};
        double height{0};
        // Each place a caret may stand on the line, in order: its index and its x.
        std::vector<std::pair<std::size_t, double>> stops;
    };

    // The typing attributes (font and alignment) place the caret of an empty string.
    TextGeometry(const AttributedString& string, Size box,
                 DrawingOptions options = DrawingOptions::usesLineFragmentOrigin,
                 const TextAttributes& typingAttributes = {});

    const std::vector<Line>& lines() const { return m_lines; }
    // The line that shows the index; an index at a wrap shows at the start of the next line.
    std::size_t lineOf(std::size_t index) const;
    // A zero-width rectangle as high as the line, where the caret before the index stands.
    Rect caretRect(std::size_t index) const;
    // The nearest caret place to the point; above the first line is its start, below the last its end.
    std::size_t index(Point point) const;
    // The caret place on the line nearest to the x.
    std::size_t index(std::size_t line, double x) const;
    // One rectangle per line the range covers.
    std::vector<Rect> selectionRects(std::size_t location, std::size_t length) const;
    // The caret positions: every stop of every line, in order.
    std::vector<std::size_t> caretIndexes() const;

private:
    double xOf(const Line& line, std::size_t index) const;

    std::vector<Line> m_lines;
};

} // namespace graphics
