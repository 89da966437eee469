#pragma once

#include <appkit/View.h>

#include <foundation/Range.h>

#include <graphics/AttributedString.h>
#include <graphics/Color.h>
#include <graphics/Font.h>

#include <optional>
#include <string>

namespace appkit {

// What a text view tells its delegate (any object that also derives from this).
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual void textDidBeginEditing(TextView&) {}
    virtual void textDidChange(TextView&) {}
    virtual void textDidEndEditing(TextView&) {}
    // False refuses the edit.
    virtual bool textShouldChange(TextView&, foundation::Range, const std::string&) { return true; }
    // A command (moveUp:, insertNewline:, ...) the delegate handled itself.
    virtual bool textViewDoCommand(TextView&, foundation::Selector) { return false; }
    // The undo manager the text view should use; none lets it use its own.
    virtual Ref<foundation::UndoManager> undoManagerForTextView(TextView&) { return nullptr; }
};

// Plain editable text with a selection (UTF-8 byte offsets), typing, deleting, undo and redo, and a
// placeholder shown while the text is empty. A window's field editor is a TextView that edits the text
// of one text field at a time and hands the result back to it.
class TextView : public View {
    VL_OBJECT(TextView, View)
public:
    static inline const std::string didChangeNotification{"NSTextDidChangeNotification"};
    static inline const std::string didBeginEditingNotification{"NSTextDidBeginEditingNotification"};
    static inline const std::string didEndEditingNotification{"NSTextDidEndEditingNotification"};

    static void registerProperties(PropertyTable& table);
    static void registerOutlets(OutletTable& table);

    const std::string& string() const { return m_text; }
    // Replaces the text without going through undo or the delegate, as code does.
    void setString(std::string text);
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    bool isSelectable() const { return m_selectable || m_editable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    bool isRichText() const { return m_richText; }
    void setRichText(bool rich) { m_richText = rich; }
    graphics::Font font() const { return m_font; }
    void setFont(const graphics::Font& font) { m_font = font; }
    const std::optional<graphics::Color>& textColor() const { return m_textColor; }
    void setTextColor(std::optional<graphics::Color> color) { m_textColor = std::move(color); }
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool flag) { m_drawsBackground = flag; }
    graphics::Size textContainerInset() const { return m_inset; }
    void setTextContainerInset(graphics::Size inset) { m_inset = inset; }
    // Shown while the text is empty; subclasses (a placeholder text view) override the pair.
    virtual std::optional<graphics::AttributedString> placeholderAttributedString() const {
        return std::nullopt;
    }
    virtual void setPlaceholderAttributedString(std::optional<graphics::AttributedString>) {}
    bool showsPlaceholder() const { return m_text.empty() && placeholderAttributedString().has_value(); }

    foundation::Range selectedRange() const { return m_selection; }
    void setSelectedRange(foundation::Range range);
    // Typing: replaces the selection as the user does (delegate asked, undo registered, change posted).
    void insertText(const std::string& text) override;
    bool replaceCharacters(foundation::Range range, const std::string& text);
    void selectAll(const Ref<foundation::Object>& sender = nullptr);
    void deleteBackward(const Ref<foundation::Object>& sender = nullptr);
    void deleteForward(const Ref<foundation::Object>& sender = nullptr);
    void insertNewline(const Ref<foundation::Object>& sender = nullptr);
    void insertTab(const Ref<foundation::Object>& sender = nullptr);
    void cancelOperation(const Ref<foundation::Object>& sender = nullptr);

    bool allowsUndo() const { return m_allowsUndo; }
    void setAllowsUndo(bool flag) { m_allowsUndo = flag; }
    // The delegate's, else the text view's own (made on first use when undo is allowed), else the chain's.
    Ref<foundation::UndoManager> undoManager() const override;
    void undo(const Ref<foundation::Object>& sender = nullptr);
    void redo(const Ref<foundation::Object>& sender = nullptr);
    bool canUndo() const;
    bool canRedo() const;

    Ref<foundation::Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<foundation::Object>& delegate) { m_delegate = delegate; }

    // Field editor
    bool isFieldEditor() const { return m_fieldEditor; }
    void setFieldEditor(bool flag) { m_fieldEditor = flag; }
    Ref<TextField> fieldEditorClient() const { return m_client.lock(); }
    void beginEditing(const Ref<TextField>& client, std::string text);
    void endEditingSession() { m_client.reset(); }

    bool acceptsFirstResponder() const override { return isSelectable(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void keyDown(const Event& event) override;
    void doCommand(foundation::Selector selector) override;
    bool isFlipped() const override { return true; }
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    TextView() = default;
    explicit TextView(const graphics::Rect& frame) : View(frame) {}
    static void registerActions(foundation::ActionTable& table);

private:
    TextViewDelegate* textDelegate() const;
    void didChangeText();

    std::string m_text;
    foundation::Range m_selection;
    bool m_editable{true};
    bool m_selectable{true};
    bool m_richText{false};
    graphics::Font m_font{graphics::Font::userFont(12)};
    std::optional<graphics::Color> m_textColor;
    bool m_drawsBackground{true};
    graphics::Size m_inset;
    bool m_allowsUndo{false};
    mutable Ref<foundation::UndoManager> m_undoManager;
    Weak<foundation::Object> m_delegate;
    bool m_fieldEditor{false};
    Weak<TextField> m_client;
    bool m_editingBegun{false};
};

} // namespace appkit
