#pragma once

#include <appkit/Control.h>

#include <foundation/Object.h>

#include <graphics/Font.h>

#include <any>
#include <string>

namespace appkit {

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

protected:
    TableCell() = default;

private:
    std::any m_objectValue;
    bool m_editable{true};
    TextAlignment m_alignment{TextAlignment::natural};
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

protected:
    TableTextFieldCell() = default;

private:
    graphics::Font m_font{graphics::Font::systemFont(13)};
    LineBreakMode m_lineBreakMode{LineBreakMode::byTruncatingTail};
    std::string m_placeholder;
};

} // namespace appkit
