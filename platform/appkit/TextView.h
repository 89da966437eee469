#pragma once

#include <appkit/TextSelection.h>
#include <appkit/View.h>

#include <foundation/Range.h>

#include <graphics/AttributedString.h>
#include <graphics/Color.h>
#include <graphics/Font.h>
#include <graphics/TextGeometry.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace foundation {
class Timer;
}

namespace appkit {

class TextViewPainter;

// What a text view tells its delegate (any object that also derives from this).
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual void textDidBeginEditing(TextView&) {}
    virtual void textDidChange(TextView&) {}
    virtual void textDidEndEditing(TextView&) {}
    // False refuses the edit.
    virtual bool textShouldChange(TextView&, foundation::Range, const std::string&) { return true; }
    // Why pasted text cannot take the place of the range (what the view edits could not hold it), as the
    // person is told; none lets it in.
    virtual std::optional<std::string> pasteRefusal(TextView&, foundation::Range, const std::string&) {
        return std::nullopt;
    }
    // A command (moveUp:, insertNewline:, ...) the delegate handled itself.
    virtual bool textViewDoCommand(TextView&, foundation::Selector) { return false; }
    // The undo manager the text view should use; none lets it use its own.
    virtual Ref<foundation::UndoManager> undoManagerForTextView(TextView&) { return nullptr; }
};

// Plain editable text with a selection (UTF-8 byte offsets), typing, deleting, undo and redo, and a
// placeholder shown while the text is empty. A window's field editor is a TextView that edits the text
// of one text field at a time and hands the result back to it; the field draws it, in the field's
// own text rectangle.
//
// The selection is a TextSelection, whose rules say how keys, clicks and drags move it; a
// TextViewPainter lays out and draws the text. The caret blinks on the main run loop's
// timers while the view edits in the key window, and stops blinking (shown) after a while without
// typing, so that an idle window costs nothing; setCaretsHidden() (or VL_HIDE_CARET=1 in the
// environment) never shows one, for pictures that must not depend on its phase.
class TextView : public View {
    VL_OBJECT(TextView, View)
public:
    static inline const std::string didChangeNotification{"NSTextDidChangeNotification"};
    static inline const std::string didBeginEditingNotification{"NSTextDidBeginEditingNotification"};
    static inline const std::string didEndEditingNotification{"NSTextDidEndEditingNotification"};
    static constexpr double caretBlinkInterval = 0.5;
    // Blinks (on and off again) before the caret stays on, as the desktop stops after ten seconds.
    static constexpr int caretBlinksBeforeResting = 10;

    // Where and how a text is laid out: the view that shows the text lays it out in this rectangle of
    // its own coordinates, with these attributes; one line is never wrapped and scrolls sideways.
    struct Layout {
        graphics::Rect rect;
        bool flipped{false};
        bool singleLine{true};
        graphics::TextAttributes attributes;
    };

    static void registerProperties(PropertyTable& table);
    static void registerOutlets(OutletTable& table);
    static bool caretsHidden();
    static void setCaretsHidden(bool hidden);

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

    foundation::Range selectedRange() const { return m_selection.range(); }
    // Also sets the anchor at the range's start.
    void setSelectedRange(foundation::Range range);
    std::string selectedText() const {
        return m_text.substr(m_selection.range().location, m_selection.range().length);
    }
    // Typing: replaces the selection (or the marked text) as the user does (delegate asked, undo
    // registered, change posted). An input method's committed text comes in here too.
    void insertText(const std::string& text) override;
    bool replaceCharacters(foundation::Range range, const std::string& text);

    // Marked text: what an input method is still composing, shown underlined where the selection is,
    // with its own caret. It is not part of the text until insertText commits it; an empty marked text
    // ends the composition, and unmarkText() keeps what was composed, as typed.
    void setMarkedText(const std::string& text, foundation::Range selectedRange);
    void unmarkText();
    bool hasMarkedText() const { return m_marked.has_value(); }
    const std::string& markedText() const;

    // Actions of the key bindings and the Edit menu.
    void selectAll(const Ref<foundation::Object>& sender = nullptr);
    void deleteBackward(const Ref<foundation::Object>& sender = nullptr);
    void deleteForward(const Ref<foundation::Object>& sender = nullptr);
    void deleteWordBackward(const Ref<foundation::Object>& sender = nullptr);
    void deleteWordForward(const Ref<foundation::Object>& sender = nullptr);
    void insertNewline(const Ref<foundation::Object>& sender = nullptr);
    void insertTab(const Ref<foundation::Object>& sender = nullptr);
    void insertBacktab(const Ref<foundation::Object>& sender = nullptr);
    void cancelOperation(const Ref<foundation::Object>& sender = nullptr);
    void copy(const Ref<foundation::Object>& sender = nullptr);
    void cut(const Ref<foundation::Object>& sender = nullptr);
    void paste(const Ref<foundation::Object>& sender = nullptr);
    bool canCopy() const { return m_selection.range().length > 0; }
    bool canCut() const { return m_editable && m_selection.range().length > 0; }
    bool canPaste() const;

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
    void endEditingSession();

    // The layout of the text: the client field's text rectangle for a field editor, the bounds less the
    // inset otherwise.
    Layout textLayout() const;
    // The caret place nearest to a point of the layout's view, and where the caret before an index
    // stands there (zero wide, as high as its line).
    std::size_t characterIndex(graphics::Point point) const;
    graphics::Rect caretRect(std::size_t index) const;
    // What a press of the mouse at the point does, with its click count and Shift: place the caret,
    // select the word or the line, or extend the selection; a drag then extends it by the same unit.
    void mouseDownAt(graphics::Point point, int clickCount, bool extend);
    void mouseDraggedTo(graphics::Point point);
    // Draws the text, the selection behind it, the marked text underlined and the caret when it shows,
    // as textLayout() lays them out. A field draws its field editor through this.
    void drawText(graphics::GraphicsContext& context) const;
    // Whether the caret is drawn now: editing in the key window, in the on phase of a blink.
    bool isCaretShown() const;

    bool acceptsFirstResponder() const override { return isSelectable(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void keyDown(const Event& event) override;
    void doCommand(foundation::Selector selector) override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    std::optional<Cursor> cursorAt(graphics::Point) const override {
        return isSelectable() ? std::optional<Cursor>(Cursor::iBeam) : std::nullopt;
    }
    bool isFlipped() const override { return true; }
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

    // What the painter reads of the text view as it lays the text out and draws it.
    class PainterKey {
        friend class TextViewPainter;
        PainterKey() = default;
    };
    std::uint64_t revisionFor(PainterKey) const { return m_revision; }
    const std::optional<std::pair<std::string, foundation::Range>>& markedFor(PainterKey) const {
        return m_marked;
    }
    std::size_t caretFor(PainterKey) const { return caret(); }
    bool isEditingHereFor(PainterKey) const { return isEditingHere(); }
    bool isActiveFor(PainterKey) const { return isActive(); }

    ~TextView() override;

protected:
    TextView();
    explicit TextView(const graphics::Rect& frame);
    static void registerActions(foundation::ActionTable& table);

private:
    static void registerMoves(foundation::ActionTable& table);
    void moveBy(TextSelection::Move move, bool extend);
    // Editing now: a field editor in a session, another text view as its window's first responder.
    bool isEditingHere() const;
    // The first responder of the key window.
    bool isActive() const;
    TextViewDelegate* textDelegate() const;
    void didChangeText();
    void selectionDidChange();
    void deleteRange(foundation::Range range);
    // The view that shows the text (the client field, or this view) and its window.
    Ref<View> displayView() const;
    Ref<Window> editingWindow() const;
    // Beeps and tells why in an alert on the window.
    void refusePaste(const std::string& reason);
    // The text and its lines, for the selection's moves by line.
    TextLines lines() const;
    // Where the caret stands: in the marked text while there is one, else at the selection's head.
    std::size_t caret() const;
    // Shows the caret and starts it blinking again after typing or a move.
    void restartCaretBlink();
    void startCaretBlink();
    void stopCaretBlink();
    void blink();

    std::string m_text;
    // Grows with every change of the text.
    std::uint64_t m_revision{0};
    std::unique_ptr<TextViewPainter> m_painter;
    TextSelection m_selection;
    std::optional<std::pair<std::string, foundation::Range>> m_marked;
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
    bool m_caretOn{true};
    int m_blinks{0};
    Ref<foundation::Timer> m_blinkTimer;
};

} // namespace appkit
