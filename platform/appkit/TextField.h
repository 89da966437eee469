#pragma once

#include <appkit/Control.h>
#include <appkit/TextView.h>

#include <graphics/AttributedString.h>
#include <graphics/Color.h>

#include <optional>
#include <string>

namespace appkit {

// How editing ended, with the platform's values (the "NSTextMovement" user-info key).
enum class TextMovement : int { other = 0, returnKey = 0x10, tab = 0x11, backtab = 0x12, cancel = 0x17 };

// What a text field tells its delegate while it is edited (any object that also derives from this).
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual void controlTextDidBeginEditing(TextField&) {}
    virtual void controlTextDidChange(TextField&) {}
    virtual void controlTextDidEndEditing(TextField&, TextMovement) {}
    // A command from the field editor (moveUp:, insertNewline:, ...) the delegate handled itself.
    virtual bool controlTextViewDoCommand(TextField&, TextView&, foundation::Selector) { return false; }
};

// A label or an editable field. Editing goes through the window's field editor: becoming first
// responder starts a session, typing changes the editor's text (controlTextDidChange each time), and
// the session ends by Return (which also sends the action), Tab, the window's endEditing(for:) or a
// change of first responder; the text is then committed to the field (through its formatter) and
// controlTextDidEndEditing is sent.
class TextField : public Control {
    VL_OBJECT(TextField, Control)
public:
    static inline const std::string textDidBeginEditingNotification{
        "NSControlTextDidBeginEditingNotification"};
    static inline const std::string textDidChangeNotification{"NSControlTextDidChangeNotification"};
    static inline const std::string textDidEndEditingNotification{"NSControlTextDidEndEditingNotification"};

    static void registerProperties(PropertyTable& table);
    static void registerOutlets(OutletTable& table);

    static Ref<TextField> labelWithString(std::string text);
    static Ref<TextField> textFieldWithString(std::string text);

    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    bool isSelectable() const { return m_selectable || m_editable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered) {
        m_bordered = bordered;
        setNeedsDisplay();
    }
    bool isBezeled() const { return m_bezeled; }
    void setBezeled(bool bezeled) {
        m_bezeled = bezeled;
        setNeedsDisplay();
    }
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool flag) {
        m_drawsBackground = flag;
        setNeedsDisplay();
    }
    const std::optional<graphics::Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<graphics::Color> color) {
        m_backgroundColor = std::move(color);
        setNeedsDisplay();
    }
    const std::optional<graphics::Color>& textColor() const { return m_textColor; }
    void setTextColor(std::optional<graphics::Color> color) {
        m_textColor = std::move(color);
        setNeedsDisplay();
    }
    const std::string& placeholderString() const { return m_placeholder; }
    void setPlaceholderString(std::string placeholder) {
        m_placeholder = std::move(placeholder);
        setNeedsDisplay();
    }
    const std::optional<graphics::AttributedString>& placeholderAttributedString() const {
        return m_placeholderAttributed;
    }
    void setPlaceholderAttributedString(std::optional<graphics::AttributedString> s) {
        m_placeholderAttributed = std::move(s);
    }
    // The string value with the field's font and colour, unless one was set.
    graphics::AttributedString attributedStringValue() const;
    void setAttributedStringValue(const graphics::AttributedString& value);
    int maximumNumberOfLines() const { return m_maximumLines; }
    void setMaximumNumberOfLines(int lines) {
        m_maximumLines = lines;
        setNeedsDisplay();
    }
    double preferredMaxLayoutWidth() const { return m_preferredMaxLayoutWidth; }
    void setPreferredMaxLayoutWidth(double width) { m_preferredMaxLayoutWidth = width; }
    bool usesSingleLineMode() const { return m_singleLine; }
    void setUsesSingleLineMode(bool flag) {
        m_singleLine = flag;
        setNeedsDisplay();
    }
    bool sendsActionOnEndEditing() const { return m_sendsActionOnEndEditing; }
    void setSendsActionOnEndEditing(bool flag) { m_sendsActionOnEndEditing = flag; }

    Ref<foundation::Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<foundation::Object>& delegate) { m_delegate = delegate; }

    // While a session runs, the value is the editor's text.
    std::any objectValue() const override;
    void setObjectValue(std::any value) override;
    bool isEditing() const { return currentEditor() != nullptr; }
    Ref<TextView> currentEditor() const;
    // Ends the session without committing.
    void abortEditing();
    // Starts a session as a click does.
    void selectText(const Ref<foundation::Object>& sender = nullptr);

    bool acceptsFirstResponder() const override { return isEnabled() && isSelectable(); }
    bool becomeFirstResponder() override;
    void performClick(const Ref<foundation::Object>& sender = nullptr) override;
    // A press places the field editor's caret (or selects a word or the line), a drag selects.
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    // The I-beam over a field one can type in.
    std::optional<Cursor> cursorAt(graphics::Point point) const override;
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;
    // Where the field's text is laid out and how; the field editor lays its text out the same way.
    virtual TextView::Layout editingLayout() const;
    // A field that keeps to one line is one line of its font high (with its bezel's padding when it
    // draws one), so that a stack view's alignment places it within a taller row; a wrapping field's
    // height depends on its width and stays its frame's.
    graphics::Size intrinsicContentSize() const override;
    // A label's text; an editable field scrolls its text, and a truncating label shows an ellipsis.
    graphics::Size wholeTitleSize() const override;

    // The field editor's calls into its client.
    void fieldEditorTextDidBegin();
    virtual void fieldEditorTextDidChange();
    void fieldEditorDidEnd(TextMovement movement);
    virtual void fieldEditorDidCancel() {}
    virtual bool fieldEditorDoCommand(TextView& editor, foundation::Selector selector);
    // Commits the editor's text and ends the session (endEditing(for:), a change of first responder).
    void commitFieldEditor();

protected:
    TextField() = default;
    explicit TextField(const graphics::Rect& frame) : Control(frame) {}
    TextFieldDelegate* textDelegate() const;
    // Called after Return committed the text, before the action goes out.
    virtual void didCommitByReturn() {}
    void endSession(TextMovement movement, bool commit);

    graphics::TextAttributes textAttributes() const;

private:
    bool keepsToOneLine() const;
    graphics::AttributedString onEmphasizedBackground(const graphics::AttributedString& text) const;
    bool drawsBezel() const { return drawsBackground() && (isBezeled() || isBordered()); }

    bool m_editable{true};
    bool m_selectable{true};
    bool m_bordered{false};
    bool m_bezeled{true};
    bool m_drawsBackground{true};
    std::optional<graphics::Color> m_backgroundColor;
    std::optional<graphics::Color> m_textColor;
    std::string m_placeholder;
    std::optional<graphics::AttributedString> m_placeholderAttributed;
    std::optional<graphics::AttributedString> m_attributedValue;
    int m_maximumLines{0};
    double m_preferredMaxLayoutWidth{0};
    bool m_singleLine{false};
    bool m_sendsActionOnEndEditing{false};
    // The text the session began with: ending with the same text writes no new value, so that leaving
    // or pressing Return in a field nobody typed in never rounds or reparses what it holds.
    std::string m_sessionText;
    Weak<foundation::Object> m_delegate;
    bool m_ending{false};
};

} // namespace appkit
