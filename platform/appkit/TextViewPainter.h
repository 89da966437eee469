#pragma once

#include <appkit/TextView.h>

#include <foundation/Range.h>

#include <graphics/AttributedString.h>
#include <graphics/Forward.h>
#include <graphics/Geometry.h>
#include <graphics/TextGeometry.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace appkit {

// How a text view's text shows in its layout (TextView::Layout): the lines of the shown text (the text
// with the marked text in place of the selection) laid out once for each text, box and attributes, and
// of a long text only as far as fills the box and a little more; the selection behind them, the marked
// text underlined and the caret; and where a point of the layout's view falls in the text. One line is
// never wrapped and scrolls sideways to keep the caret in sight.
class TextViewPainter {
public:
    explicit TextViewPainter(const TextView& view) : m_view(view) {}

    // The lines of the text as laid out now.
    const graphics::TextGeometry& geometry(const TextView::Layout& layout) const;
    // The caret place nearest to a point of the layout's view, and where the caret before an index stands
    // there (zero wide, as high as its line).
    std::size_t characterIndex(graphics::Point point) const;
    graphics::Rect caretRect(std::size_t index) const;
    void scrollToCaret();
    void resetScroll() { m_scrollX = 0; }
    void drawText(graphics::GraphicsContext& context) const;

private:
    // What was laid out, and for what: the text (by its revision, and the marked text in it), the box and
    // the attributes. `drawn` is the part of the laid-out text whose lines show in the box.
    struct ShownLayout {
        std::uint64_t revision{0};
        std::optional<std::pair<std::string, foundation::Range>> marked;
        graphics::Size box;
        bool singleLine{true};
        graphics::TextAttributes attributes;
        graphics::AttributedString drawn;
        std::optional<graphics::TextGeometry> lines;
    };
    using Layout = TextView::Layout;
    const ShownLayout& shownLayout(const Layout& layout) const;
    graphics::AttributedString shownText(const Layout& layout) const;
    graphics::Size box(const Layout& layout, const graphics::AttributedString& text) const;

    const TextView& m_view;
    mutable std::optional<ShownLayout> m_shown;
    // Sideways scroll of one line that is longer than its rectangle.
    double m_scrollX{0};
};

} // namespace appkit
