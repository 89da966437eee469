#pragma once

#include <appkit/Control.h>

#include <foundation/Object.h>

#include <graphics/Font.h>
#include <graphics/Forward.h>

#include <any>
#include <string>

namespace appkit {

enum class BackgroundStyle : int;

// The cell of a cell-based table column: it holds the value of the row being drawn or edited, and how
// to show it. The table prepares it for a row (the data source's value, then the delegate's
// willDisplayCell) before drawing or editing that row.
class TableCell : public foundation::Object {
    VL_OBJECT(TableCell, foundation::Object)
public:
    const std::any& objectValue() const { return m_objectValue; }
    void setObjectValue(std::any value) { m_objectValue = std::move(value); }
    // A string value as is; numbers written out; anything else empty.
    std::string stringValue() const;

    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment alignment) { m_alignment = alignment; }
    // What the cell is drawn over: emphasized under the selection of the table that has the focus. The
    // table sets it before drawing each row.
    BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    void setBackgroundStyle(BackgroundStyle style) { m_backgroundStyle = style; }

    // Draws the value the cell holds now into its frame in the table.
    virtual void drawWithFrame(graphics::GraphicsContext& context, const graphics::Rect& cellFrame) const;

protected:
    TableCell() = default;
    // What drawText() shows: the value, or the placeholder of an empty one (in the placeholder colour).
    enum class Shown { value, placeholder };
    // The text laid out on one line, centred in the frame's height and inset from its sides.
    void drawText(graphics::GraphicsContext& context, const graphics::Rect& cellFrame,
                  const std::string& text, const graphics::Font& font, LineBreakMode mode, Shown shown) const;

private:
    std::any m_objectValue;
    bool m_editable{true};
    TextAlignment m_alignment{TextAlignment::natural};
    BackgroundStyle m_backgroundStyle{};
};

// The text cell that cell-based columns use unless told otherwise.
class TableTextFieldCell : public TableCell {
    VL_OBJECT(TableTextFieldCell, TableCell)
public:
    const graphics::Font& font() const { return m_font; }
    void setFont(const graphics::Font& font) { m_font = font; }
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode) { m_lineBreakMode = mode; }
    const std::string& placeholderString() const { return m_placeholder; }
    void setPlaceholderString(std::string placeholder) { m_placeholder = std::move(placeholder); }

    void drawWithFrame(graphics::GraphicsContext& context, const graphics::Rect& cellFrame) const override;

protected:
    TableTextFieldCell() = default;

private:
    graphics::Font m_font{graphics::Font::systemFont(13)};
    LineBreakMode m_lineBreakMode{LineBreakMode::byTruncatingTail};
    std::string m_placeholder;
};

} // namespace appkit
