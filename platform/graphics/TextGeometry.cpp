#include "graphics/TextGeometry.h"

#include "graphics/TextLayout_p.h"

#include <algorithm>
#include <cmath>

namespace graphics {

TextGeometry::TextGeometry(const AttributedString& string, Size box, DrawingOptions options,
                           const TextAttributes& typingAttributes) {
    if (!string.isEmpty()) m_lines = TextLayout::lines(string, box, options);
    if (!m_lines.empty()) return;
    // Nothing laid out: one empty line of the typing font, where the alignment puts its start.
    Font font = typingAttributes.font.value_or(TextAttributes::defaultFont());
    double width = box.width > 0 && std::isfinite(box.width) ? box.width : 0;
    double x = 0;
    auto alignment =
        typingAttributes.paragraphStyle ? typingAttributes.paragraphStyle->alignment : TextAlignment::natural;
    if (alignment == TextAlignment::right)
        x = width;
    else if (alignment == TextAlignment::center)
        x = width / 2;
    auto metrics = font.metrics();
    double top = hasOption(options, DrawingOptions::usesLineFragmentOrigin) ? 0 : -metrics.ascender;
    m_lines.push_back({0, 0, top, metrics.ascender - metrics.descender, {{0, x}}});
}

std::size_t TextGeometry::lineOf(std::size_t index) const {
    for (std::size_t i = 0; i + 1 < m_lines.size(); ++i) {
        if (index < m_lines[i + 1].start) return i;
    }
    return m_lines.size() - 1;
}

double TextGeometry::xOf(const Line& line, std::size_t index) const {
    // The last stop at or before the index: an index inside a cluster stands before it.
    double x = line.stops.front().second;
    for (const auto& [stop, stopX] : line.stops) {
        if (stop > index) break;
        x = stopX;
    }
    return x;
}

Rect TextGeometry::caretRect(std::size_t index) const {
    const Line& line = m_lines[lineOf(index)];
    return {xOf(line, index), line.top, 0, line.height};
}

std::size_t TextGeometry::index(std::size_t lineNumber, double x) const {
    const Line& line = m_lines[std::min(lineNumber, m_lines.size() - 1)];
    std::size_t best = line.stops.front().first;
    double distance = std::abs(line.stops.front().second - x);
    for (const auto& [stop, stopX] : line.stops) {
        double d = std::abs(stopX - x);
        if (d < distance) {
            distance = d;
            best = stop;
        }
    }
    // A wrapped line's end is the next line's start, where the caret would show on the next line; the
    // place before its last character (its trailing space) keeps the caret on this line.
    if (lineNumber + 1 < m_lines.size() && best == line.end && line.stops.size() >= 2 &&
        m_lines[lineNumber + 1].start == line.end)
        best = line.stops[line.stops.size() - 2].first;
    return best;
}

std::size_t TextGeometry::index(Point point) const {
    std::size_t lineNumber = 0;
    while (lineNumber + 1 < m_lines.size() && point.y >= m_lines[lineNumber + 1].top)
        ++lineNumber;
    if (point.y < m_lines.front().top) return m_lines.front().start;
    const Line& last = m_lines.back();
    if (point.y >= last.top + last.height) return last.stops.back().first;
    return index(lineNumber, point.x);
}

std::vector<Rect> TextGeometry::selectionRects(std::size_t location, std::size_t length) const {
    std::vector<Rect> rects;
    const std::size_t end = location + length;
    if (length == 0) return rects;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        // What a line covers reaches to the next line's start, so a selected end of paragraph shows.
        std::size_t lineEnd = i + 1 < m_lines.size() ? m_lines[i + 1].start : line.end;
        if (end <= line.start || location >= lineEnd) continue;
        double left = xOf(line, std::max(location, line.start));
        double right = xOf(line, std::min(end, line.end));
        // A selected end of paragraph shows as a little room past the line's text.
        if (end > line.end && lineEnd > line.end) right += line.height / 4;
        if (right > left) rects.push_back({left, line.top, right - left, line.height});
    }
    return rects;
}

std::vector<std::size_t> TextGeometry::caretIndexes() const {
    std::vector<std::size_t> indexes;
    for (const auto& line : m_lines) {
        for (const auto& stop : line.stops) {
            if (indexes.empty() || indexes.back() < stop.first) indexes.push_back(stop.first);
        }
    }
    return indexes;
}

} // namespace graphics
