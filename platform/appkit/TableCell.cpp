/*
 * Turns a table cell's stored value into text and draws it as a single line, vertically centred in
 * the cell's frame. Both drawWithFrame methods get their text from stringValue and pass it to
 * drawText, which picks the colour and clips. The text field variant draws its placeholder instead
 * when that text is empty.
 */
#include <appkit/TableCell.h>

#include <appkit/TableCellView.h>

#include <graphics/AttributedString.h>
#include <graphics/Color.h>
#include <graphics/GraphicsContext.h>
#include <graphics/ParagraphStyle.h>

#include <cmath>
#include <cstdint>
#include <sstream>

namespace appkit {

std::string TableCell::stringValue() const {
    // The pointer form of any_cast gives null on a mismatch instead of throwing, and it matches
    // the exact type only, so a float or a const char* falls through to the empty string.
    if (auto text = std::any_cast<std::string>(&m_objectValue)) return *text;
    if (auto number = std::any_cast<std::int64_t>(&m_objectValue)) return std::to_string(*number);
    if (auto number = std::any_cast<int>(&m_objectValue)) return std::to_string(*number);
    if (auto number = std::any_cast<double>(&m_objectValue)) {
        std::ostringstream out;
        // Default stream formatting keeps six significant digits: 2.50 reads "2.5" and 1234567.0
        // reads "1.23457e+06".
        out << *number;
        return out.str();
    }
    return {};
}

void TableCell::drawWithFrame(graphics::GraphicsContext& context, const graphics::Rect& cellFrame) const {
    drawText(context, cellFrame, stringValue(), graphics::Font::systemFont(13),
             LineBreakMode::byTruncatingTail, Shown::value);
}

void TableCell::drawText(graphics::GraphicsContext& context, const graphics::Rect& cellFrame,
                         const std::string& text, const graphics::Font& font, LineBreakMode mode,
                         Shown shown) const {
    if (text.empty()) return;
    // The text field's insets, so that a cell-based column reads like a view-based one.
    auto inner = cellFrame.insetBy(2, 1);
    // With an inner height of 22 and a line height of 15.6, spare is 22 - 16 = 6, so 3 comes off
    // the top and bottom. A line too tall for the cell keeps the full inner height.
    const double spare = inner.height() - std::ceil(font.lineHeight());
    if (spare > 0) inner = inner.insetBy(0, spare / 2);
    if (inner.isEmpty()) return;
    graphics::TextAttributes attributes;
    attributes.font = font;
    // The placeholder test comes first, so a placeholder keeps its colour even on an emphasized
    // row.
    attributes.foregroundColor = shown == Shown::placeholder ? graphics::Color::placeholderTextColor()
                                 : m_backgroundStyle == BackgroundStyle::emphasized
                                     ? graphics::Color::alternateSelectedControlTextColor()
                                     : graphics::Color::controlTextColor();
    graphics::ParagraphStyle style;
    style.alignment = m_alignment;
    // A cell keeps to its row: a wrapping mode would spill into the next one.
    style.lineBreakMode = graphics::isWrapping(mode) ? LineBreakMode::byTruncatingTail : mode;
    attributes.paragraphStyle = style;
    // The saved state confines the clip to this cell; without the restore, later drawing in the
    // context would stay clipped to it.
    context.saveGState();
    context.clip(cellFrame);
    context.drawString(graphics::AttributedString(text, attributes), inner);
    context.restoreGState();
}

void TableTextFieldCell::drawWithFrame(graphics::GraphicsContext& context,
                                       const graphics::Rect& cellFrame) const {
    auto text = stringValue();
    if (text.empty()) {
        drawText(context, cellFrame, m_placeholder, m_font, m_lineBreakMode, Shown::placeholder);
        return;
    }
    drawText(context, cellFrame, text, m_font, m_lineBreakMode, Shown::value);
}

} // namespace appkit
