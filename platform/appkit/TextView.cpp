/*
 * Edits and shows plain text, either as a view of its own or as a field editor working for one
 * text field. Typing, deleting, cutting, pasting, committing composed text and undoing all end in
 * replaceCharacters, which asks the delegate, records the inverse edit, changes the text and
 * announces it; setString bypasses that route. Moves and clicks change the selection instead, and
 * both paths then restart the caret and redraw. While a client field is set, layout, window and
 * redraws come from that field rather than from this view, so a session has to start with
 * beginEditing and finish with endEditingSession.
 */
#include <appkit/TextView.h>

#include <appkit/Alert.h>
#include <appkit/Application.h>
#include <appkit/Event.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/OutletTable.h>
#include <appkit/Pasteboard.h>
#include <appkit/PropertyTable.h>
#include <appkit/StylePainter.h>
#include <appkit/TextField.h>
#include <appkit/TextViewPainter.h>
#include <appkit/Window.h>

#include <foundation/NotificationCenter.h>
#include <foundation/TextBoundaries.h>
#include <foundation/Timer.h>
#include <foundation/UndoManager.h>

#include <graphics/GraphicsContext.h>
#include <graphics/TextGeometry.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace appkit {

using foundation::TextBoundaries;

// The painter receives this view while the members declared after m_painter (selection, font,
// flags) are not yet constructed, so its constructor may keep the reference but must not read
// them.
TextView::TextView() : m_painter(std::make_unique<TextViewPainter>(*this)) {}

TextView::TextView(const graphics::Rect& frame)
    : View(frame), m_painter(std::make_unique<TextViewPainter>(*this)) {}

// Defined here because the header only declares TextViewPainter, and unique_ptr needs the complete
// type to delete it.
TextView::~TextView() = default;

void TextView::registerProperties(PropertyTable& table) {
    table.add("string", &TextView::setString);
    table.add("editable", &TextView::setEditable);
    table.add("selectable", &TextView::setSelectable);
    table.add("richText", &TextView::setRichText);
    table.add("allowsUndo", &TextView::setAllowsUndo);
    table.add("drawsBackground", &TextView::setDrawsBackground);
    table.add("textContainerInset", &TextView::setTextContainerInset);
    // Changes only the size of the font the view has at that moment, so a font set afterwards
    // replaces this size too.
    table.add("fontSize", ValueKind::number,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext&) {
                  auto& view = static_cast<TextView&>(object);
                  view.setFont(view.font().withSize(interfaceValue<double>(value)));
              });
}

void TextView::registerOutlets(OutletTable& table) {
    table.addSetter<TextView>("delegate",
                              [](TextView& view, const Ref<foundation::Object>& d) { view.setDelegate(d); });
}

void TextView::registerActions(foundation::ActionTable& table) {
    table.add<TextView>("selectAll:", &TextView::selectAll);
    table.add<TextView>("deleteBackward:", &TextView::deleteBackward);
    table.add<TextView>("deleteForward:", &TextView::deleteForward);
    table.add<TextView>("deleteWordBackward:", &TextView::deleteWordBackward);
    table.add<TextView>("deleteWordForward:", &TextView::deleteWordForward);
    table.add<TextView>("insertNewline:", &TextView::insertNewline);
    table.add<TextView>("insertTab:", &TextView::insertTab);
    table.add<TextView>("insertBacktab:", &TextView::insertBacktab);
    table.add<TextView>("cancelOperation:", &TextView::cancelOperation);
    table.add<TextView>("copy:", &TextView::copy, &TextView::canCopy);
    table.add<TextView>("cut:", &TextView::cut, &TextView::canCut);
    table.add<TextView>("paste:", &TextView::paste, &TextView::canPaste);
    table.add<TextView>("undo:", &TextView::undo, &TextView::canUndo);
    table.add<TextView>("redo:", &TextView::redo, &TextView::canRedo);
    registerMoves(table);
}

namespace {

// Tells "not looked up yet" apart from "looked up, and carets are shown", so the environment is
// read at most once.
bool g_caretsHiddenRead = false;
bool g_caretsHidden = false;

} // namespace

// The environment is consulted on the first call and the answer is kept for the whole process,
// shared by all text views: with VL_HIDE_CARET=1 carets are hidden, with 0 or no variable they
// show. Changing the variable later has no effect.
bool TextView::caretsHidden() {
    if (!g_caretsHiddenRead) {
        g_caretsHiddenRead = true;
        const char* value = std::getenv("VL_HIDE_CARET");
        if (value && std::string_view(value) != "" && std::string_view(value) != "0") g_caretsHidden = true;
    }
    return g_caretsHidden;
}

void TextView::setCaretsHidden(bool hidden) {
    // Counts as having read the environment, so a later caretsHidden() cannot override the choice
    // made here.
    g_caretsHiddenRead = true;
    g_caretsHidden = hidden;
}

// Null when there is no delegate, when it has gone away, or when the object does not derive from
// TextViewDelegate; callers test for it each time. The pointer owns nothing, as the reference
// taken by lock() ends with this statement.
TextViewDelegate* TextView::textDelegate() const {
    return dynamic_cast<TextViewDelegate*>(m_delegate.lock().get());
}

Ref<View> TextView::displayView() const {
    if (auto client = fieldEditorClient()) return client;
    // The cast lets const methods hand out a view that can be marked for redrawing.
    return std::const_pointer_cast<View>(selfRef<const View>());
}

Ref<Window> TextView::editingWindow() const {
    if (auto client = fieldEditorClient()) return client->window();
    return window();
}

void TextView::setString(std::string text) {
    m_text = std::move(text);
    ++m_revision;
    // The old selection may lie beyond the new text, so the caret goes to its end; any composition
    // is dropped with the text it belonged to.
    m_selection.setRange({m_text.size(), 0});
    m_marked.reset();
    m_painter->resetScroll();
    displayView()->setNeedsDisplay();
}

void TextView::setSelectedRange(foundation::Range range) {
    // The location is clamped first, because the unsigned subtraction on the next line would wrap
    // around if it lay past the end. In a text of 5 bytes, {3, 10} becomes {3, 2} and {9, 4}
    // becomes {5, 0}.
    range.location = std::min(range.location, m_text.size());
    range.length = std::min(range.length, m_text.size() - range.location);
    m_selection.setRange(range);
    selectionDidChange();
}

// Runs after each change of the selection by keys, mouse or edits: the caret is shown solid at
// once, scrolled into sight and redrawn. setString does not come through here.
void TextView::selectionDidChange() {
    restartCaretBlink();
    m_painter->scrollToCaret();
    displayView()->setNeedsDisplay();
}

// Returns false, with the text, selection and undo stack untouched, when the view is not editable
// or the delegate refuses. Callers may pass a range that reaches past the end, as it is clamped
// before anyone sees it.
bool TextView::replaceCharacters(foundation::Range range, const std::string& text) {
    if (!m_editable) return false;
    range.location = std::min(range.location, m_text.size());
    range.length = std::min(range.length, m_text.size() - range.location);
    if (auto d = textDelegate(); d && !d->textShouldChange(*this, range, text)) return false;
    // Copied before the change, since the undo step needs the bytes that are about to be
    // overwritten.
    std::string old = m_text.substr(range.location, range.length);
    if (auto undo = undoManager()) {
        foundation::Range inserted{range.location, text.size()};
        // The inverse covers the new text's length and puts the old bytes back. Replacing {1, 3}
        // of "hello" with "a" gives "hao" and records {1, 1} with "ell", which restores "hello".
        // It runs through replaceCharacters again, so it registers its own inverse for redo, and
        // the delegate can refuse it like any edit.
        undo->registerUndo(selfRef(), [inserted, old](foundation::Object& target) {
            static_cast<TextView&>(target).replaceCharacters(inserted, old);
        });
    }
    m_text.replace(range.location, range.length, text);
    // Has to move with each change of m_text, since the painter reads this number to learn which
    // text it is dealing with.
    ++m_revision;
    m_selection.setRange({range.location + text.size(), 0});
    selectionDidChange();
    didChangeText();
    return true;
}

void TextView::didChangeText() {
    displayView()->setNeedsDisplay();
    auto& center = foundation::NotificationCenter::defaultCenter();
    if (!m_editingBegun) {
        // Set before the calls below, so that an edit made from within one of them does not
        // announce the beginning a second time.
        m_editingBegun = true;
        if (auto d = textDelegate()) d->textDidBeginEditing(*this);
        center.post(didBeginEditingNotification, selfRef());
        if (auto client = fieldEditorClient()) client->fieldEditorTextDidBegin();
    }
    // Listeners hear of the beginning before the first change, and each time in the same order:
    // the delegate, the notification's observers, then the client field.
    if (auto d = textDelegate()) d->textDidChange(*this);
    center.post(didChangeNotification, selfRef());
    if (auto client = fieldEditorClient()) client->fieldEditorTextDidChange();
}

void TextView::insertText(const std::string& text) {
    if (!m_editable) {
        View::insertText(text);
        return;
    }
    // Committed text takes the place of what was being composed, which was never part of the text.
    m_marked.reset();
    replaceCharacters(m_selection.range(), text);
}

// MARK: Marked text

void TextView::setMarkedText(const std::string& text, foundation::Range selectedRange) {
    if (!m_editable) return;
    if (text.empty()) {
        m_marked.reset();
    } else {
        // This range counts bytes within the marked text, not within m_text, so it is clamped to
        // the composed string.
        selectedRange.location = std::min(selectedRange.location, text.size());
        selectedRange.length = std::min(selectedRange.length, text.size() - selectedRange.location);
        // Neither m_text nor m_revision changes here, so a layout remembered by revision alone
        // would miss the composition; the marked text has to be compared as well.
        m_marked.emplace(text, selectedRange);
    }
    restartCaretBlink();
    m_painter->scrollToCaret();
    displayView()->setNeedsDisplay();
}

void TextView::unmarkText() {
    if (!m_marked) return;
    // Moved out and cleared before the edit, so that the delegate and the caret no longer see a
    // composition while the text changes. If the edit is refused, the composed text is gone.
    auto composed = std::move(m_marked->first);
    m_marked.reset();
    replaceCharacters(m_selection.range(), composed);
}

const std::string& TextView::markedText() const {
    // Gives the returned reference something lasting to point to when nothing is marked.
    static const std::string none;
    return m_marked ? m_marked->first : none;
}

// MARK: Deleting and the field editor's keys

void TextView::selectAll(const Ref<foundation::Object>&) {
    m_selection.setRange({0, m_text.size()});
    selectionDidChange();
}

void TextView::deleteRange(foundation::Range range) {
    // A zero length means the deletion found nothing to remove, such as deleting backward at the
    // start of the text.
    if (range.length == 0) {
        beep();
        return;
    }
    replaceCharacters(range, {});
}

void TextView::deleteBackward(const Ref<foundation::Object>&) {
    const auto selection = m_selection.range();
    if (selection.length > 0) return deleteRange(selection);
    // Offsets are bytes but deletion goes by character: in "né" with the caret at 3, the boundary
    // before it is 1, so the range is {1, 2} and both bytes of the accented letter go.
    auto start = TextBoundaries::previousCharacter(m_text, selection.location);
    deleteRange({start, selection.location - start});
}

void TextView::deleteForward(const Ref<foundation::Object>&) {
    const auto selection = m_selection.range();
    if (selection.length > 0) return deleteRange(selection);
    auto end = TextBoundaries::nextCharacter(m_text, selection.location);
    deleteRange({selection.location, end - selection.location});
}

void TextView::deleteWordBackward(const Ref<foundation::Object>&) {
    const auto selection = m_selection.range();
    if (selection.length > 0) return deleteRange(selection);
    auto start = TextBoundaries::previousWordStart(m_text, selection.location);
    deleteRange({start, selection.location - start});
}

void TextView::deleteWordForward(const Ref<foundation::Object>&) {
    const auto selection = m_selection.range();
    if (selection.length > 0) return deleteRange(selection);
    auto end = TextBoundaries::nextWordEnd(m_text, selection.location);
    deleteRange({selection.location, end - selection.location});
}

void TextView::insertNewline(const Ref<foundation::Object>&) {
    if (auto client = fieldEditorClient()) {
        // In a field, Return ends the session instead of adding a line break; the movement tells
        // the field which key ended it.
        client->fieldEditorDidEnd(TextMovement::returnKey);
        return;
    }
    insertText("\n");
}

void TextView::insertTab(const Ref<foundation::Object>&) {
    if (auto client = fieldEditorClient()) {
        client->fieldEditorDidEnd(TextMovement::tab);
        return;
    }
    insertText("\t");
}

void TextView::insertBacktab(const Ref<foundation::Object>&) {
    if (auto client = fieldEditorClient()) client->fieldEditorDidEnd(TextMovement::backtab);
}

void TextView::cancelOperation(const Ref<foundation::Object>&) {
    if (auto client = fieldEditorClient()) client->fieldEditorDidCancel();
}

// MARK: The pasteboard

void TextView::copy(const Ref<foundation::Object>&) {
    // With nothing selected the pasteboard keeps what it holds, as the clearing below is not
    // reached.
    if (!canCopy()) return;
    auto pasteboard = Pasteboard::general();
    pasteboard->clearContents();
    pasteboard->setString(selectedText(), PasteboardTypes::plainText);
}

void TextView::cut(const Ref<foundation::Object>& sender) {
    if (!canCut()) return;
    // Copied first, while the selection still covers the text. If the delegate then refuses the
    // removal, the text stays and the pasteboard holds the copy.
    copy(sender);
    replaceCharacters(m_selection.range(), {});
}

// Refused text also enables the command, so that paste() gets the chance to tell the person why it
// cannot be pasted.
bool TextView::canPaste() const {
    return m_editable &&
           Pasteboard::general()->canReadItem({PasteboardTypes::plainText, PasteboardTypes::refusedText});
}

void TextView::paste(const Ref<foundation::Object>&) {
    if (!m_editable) return;
    auto pasteboard = Pasteboard::general();
    auto text = pasteboard->string(PasteboardTypes::plainText);
    if (!text) {
        // For this type the string on the pasteboard is the reason itself, shown as it stands in
        // the alert.
        if (auto refused = pasteboard->string(PasteboardTypes::refusedText))
            refusePaste(*refused);
        else
            beep();
        return;
    }
    // One line takes no line breaks: they become spaces, as pasting into the platform's fields does.
    if (m_fieldEditor)
        std::replace_if(
            text->begin(), text->end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    // Asked after the line breaks were replaced, so the delegate judges the very text that would
    // go in. Passing here is not the last word: insertText still leads to textShouldChange.
    if (auto d = textDelegate())
        if (auto refusal = d->pasteRefusal(*this, m_selection.range(), *text)) {
            refusePaste(*refusal);
            return;
        }
    insertText(*text);
}

void TextView::refusePaste(const std::string& reason) {
    beep();
    auto owner = editingWindow();
    // Without a window there is nothing to attach the sheet to, so the beep is the only answer.
    if (!owner) return;
    auto alert = foundation::make<Alert>();
    alert->setMessageText("The text cannot be pasted.");
    alert->setInformativeText(reason);
    alert->beginSheetModal(owner);
}

// MARK: Undo

Ref<foundation::UndoManager> TextView::undoManager() const {
    if (auto d = textDelegate()) {
        if (auto manager = d->undoManagerForTextView(const_cast<TextView&>(*this))) return manager;
    }
    if (m_allowsUndo) {
        // Made on first need, even from a const query such as canUndo(), which is why the member
        // is mutable. Once made it is kept, though it is passed over while undo is not allowed.
        if (!m_undoManager) m_undoManager = foundation::make<foundation::UndoManager>();
        return m_undoManager;
    }
    return View::undoManager();
}

void TextView::undo(const Ref<foundation::Object>&) {
    if (auto manager = undoManager()) manager->undo();
}

void TextView::redo(const Ref<foundation::Object>&) {
    if (auto manager = undoManager()) manager->redo();
}

bool TextView::canUndo() const {
    auto manager = undoManager();
    return manager && manager->canUndo();
}

bool TextView::canRedo() const {
    auto manager = undoManager();
    return manager && manager->canRedo();
}

// MARK: The field editor's session and the first responder

void TextView::beginEditing(const Ref<TextField>& client, std::string text) {
    // The client comes first because setString and selectAll redraw through displayView(), which
    // must already be the field.
    m_client = client;
    setNextResponder(client);
    // Each session announces its own beginning at the first change, whatever the previous session
    // did.
    m_editingBegun = false;
    // Must precede startCaretBlink(), which starts no timer for a view that is not editable.
    m_editable = client->isEditable();
    setString(std::move(text));
    // The whole text is selected, so the first key typed replaces it.
    selectAll();
    startCaretBlink();
}

void TextView::endEditingSession() {
    // Held before m_client is cleared, so the field can still be redrawn afterwards without the
    // editor's caret and selection. The text is not handed over here.
    auto client = m_client.lock();
    stopCaretBlink();
    m_marked.reset();
    m_client.reset();
    if (client) client->setNeedsDisplay();
}

bool TextView::becomeFirstResponder() {
    if (!isSelectable()) return false;
    startCaretBlink();
    setNeedsDisplay();
    return true;
}

bool TextView::resignFirstResponder() {
    if (auto client = fieldEditorClient()) {
        // The field finishes its own editing, so the end of editing is not announced from here.
        client->commitFieldEditor();
        return true;
    }
    stopCaretBlink();
    setNeedsDisplay();
    // Only a view whose text was changed since editing began announces an end, which keeps
    // beginnings and ends in pairs.
    if (m_editingBegun) {
        m_editingBegun = false;
        if (auto d = textDelegate()) d->textDidEndEditing(*this);
        foundation::NotificationCenter::defaultCenter().post(didEndEditingNotification, selfRef());
    }
    return true;
}

void TextView::keyDown(const Event& event) {
    interpretKeyEvents({event});
}

namespace {

// Up and down leave a field of one line: the window's controller moves through its list with them.
bool leavesFieldEditor(foundation::Selector selector) {
    static const foundation::Selector vertical[] = {
        "moveUp:", "moveDown:", "moveUpAndModifySelection:", "moveDownAndModifySelection:"};
    return std::find(std::begin(vertical), std::end(vertical), selector) != std::end(vertical);
}

} // namespace

// Offers the command in order to the delegate, the client field, the responder chain for vertical
// moves in a field, this view's registered actions, and last the superclass. The first taker ends
// the search.
void TextView::doCommand(foundation::Selector selector) {
    if (auto d = textDelegate(); d && d->textViewDoCommand(*this, selector)) return;
    if (auto client = fieldEditorClient(); client && client->fieldEditorDoCommand(*this, selector)) return;
    // Has to come before perform(), because registerMoves also registers these selectors and the
    // field editor would otherwise handle them itself.
    if (m_fieldEditor && leavesFieldEditor(selector)) {
        if (auto next = nextResponder())
            next->doCommand(selector);
        else
            beep();
        return;
    }
    if (perform(selector, selfRef())) return;
    View::doCommand(selector);
}

// MARK: The selection's moves and the mouse

void TextView::registerMoves(foundation::ActionTable& table) {
    struct Row {
        const char* selector;
        TextSelection::Move move;
        bool extend;
    };
    // Each move is listed twice, plain and extending, so a new move needs both rows to work with
    // Shift as well.
    static const Row rows[] = {
        {"moveLeft:", TextSelection::Move::left, false},
        {"moveLeftAndModifySelection:", TextSelection::Move::left, true},
        {"moveRight:", TextSelection::Move::right, false},
        {"moveRightAndModifySelection:", TextSelection::Move::right, true},
        {"moveWordLeft:", TextSelection::Move::wordLeft, false},
        {"moveWordLeftAndModifySelection:", TextSelection::Move::wordLeft, true},
        {"moveWordRight:", TextSelection::Move::wordRight, false},
        {"moveWordRightAndModifySelection:", TextSelection::Move::wordRight, true},
        {"moveToBeginningOfLine:", TextSelection::Move::lineStart, false},
        {"moveToBeginningOfLineAndModifySelection:", TextSelection::Move::lineStart, true},
        {"moveToEndOfLine:", TextSelection::Move::lineEnd, false},
        {"moveToEndOfLineAndModifySelection:", TextSelection::Move::lineEnd, true},
        {"moveToBeginningOfDocument:", TextSelection::Move::documentStart, false},
        {"moveToBeginningOfDocumentAndModifySelection:", TextSelection::Move::documentStart, true},
        {"moveToEndOfDocument:", TextSelection::Move::documentEnd, false},
        {"moveToEndOfDocumentAndModifySelection:", TextSelection::Move::documentEnd, true},
        {"moveUp:", TextSelection::Move::up, false},
        {"moveUpAndModifySelection:", TextSelection::Move::up, true},
        {"moveDown:", TextSelection::Move::down, false},
        {"moveDownAndModifySelection:", TextSelection::Move::down, true},
    };
    for (const auto& row : rows) {
        auto move = row.move;
        auto extend = row.extend;
        // The actions capture the move and the flag by value, so one closure per row replaces a
        // method for each selector.
        table.add(
            row.selector,
            [move, extend](foundation::Object& target, const Ref<foundation::Object>&) {
                static_cast<TextView&>(target).moveBy(move, extend);
            },
            foundation::ActionTable::Validation::alwaysOn);
    }
}

void TextView::moveBy(TextSelection::Move move, bool extend) {
    m_selection.moveBy(move, extend, lines());
    selectionDidChange();
}

// The one-line flag and the geometry are passed as functions, so that layout is done only for
// moves that ask for it. They capture this view, so the result must not outlive it.
TextLines TextView::lines() const {
    return {m_text, [this] { return textLayout().singleLine; },
            [this]() -> const graphics::TextGeometry& { return m_painter->geometry(textLayout()); }};
}

std::size_t TextView::caret() const {
    // With marked text the result is an offset into the text as displayed, with the composition at
    // the selection's start: a selection at 4 and a composition caret at 2 give 6.
    return m_marked ? m_selection.range().location + m_marked->second.location : m_selection.head();
}

void TextView::mouseDownAt(graphics::Point point, int clickCount, bool extend) {
    // Dropped before the point is turned into an index, since the layout would otherwise include
    // the composition's bytes and the index would not fit m_text.
    m_marked.reset();
    m_selection.press(characterIndex(point), clickCount, extend, lines());
    selectionDidChange();
}

void TextView::mouseDraggedTo(graphics::Point point) {
    // The unit of extension is not passed here; it comes from the press the selection saw before,
    // so a drag must follow mouseDownAt().
    m_selection.dragTo(characterIndex(point), lines());
    selectionDidChange();
}

void TextView::mouseDown(const Event& event) {
    mouseDownAt(convertPointFrom(event.locationInWindow, nullptr), event.clickCount,
                event.has(modifier::shift));
}

void TextView::mouseDragged(const Event& event) {
    mouseDraggedTo(convertPointFrom(event.locationInWindow, nullptr));
}

// MARK: Layout and drawing

TextView::Layout TextView::textLayout() const {
    if (auto client = fieldEditorClient()) return client->editingLayout();
    Layout layout;
    layout.rect = bounds().insetBy(m_inset.width, m_inset.height);
    layout.flipped = isFlipped();
    // A Layout starts out as a single line, which suits a field; a view of its own has to turn
    // that off to wrap its text.
    layout.singleLine = false;
    layout.attributes.font = m_font;
    layout.attributes.foregroundColor = m_textColor;
    return layout;
}

std::size_t TextView::characterIndex(graphics::Point point) const {
    return m_painter->characterIndex(point);
}

graphics::Rect TextView::caretRect(std::size_t index) const {
    return m_painter->caretRect(index);
}

void TextView::drawText(graphics::GraphicsContext& context) const {
    m_painter->drawText(context);
}

void TextView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    // A field editor leaves the background alone.
    if (m_drawsBackground && !m_fieldEditor) StylePainter::paintTextBackground(context, bounds());
    // Marked text hides the placeholder although m_text is still empty, as the composition is
    // drawn in the same place. drawText runs in either case, so an empty view still gets its
    // caret.
    if (m_text.empty() && !m_marked) {
        if (auto placeholder = placeholderAttributedString())
            context.drawString(*placeholder, bounds().insetBy(m_inset.width, m_inset.height));
    }
    drawText(context);
}

// MARK: The caret

bool TextView::isEditingHere() const {
    // The client is held weakly, so this turns false by itself if the field goes away in the
    // middle of a session.
    if (m_fieldEditor) return fieldEditorClient() != nullptr;
    auto owner = window();
    return owner && owner->firstResponder().get() == this;
}

bool TextView::isActive() const {
    auto owner = editingWindow();
    // For a field editor the window is the client's, but the first responder compared is still
    // this view and not the field.
    return owner && owner->isKeyWindow() && owner->firstResponder().get() == this;
}

bool TextView::isCaretShown() const {
    // A selected range hides the caret unless text is being composed, as the composition has a
    // caret of its own.
    return !caretsHidden() && m_editable && m_caretOn && (m_selection.range().length == 0 || m_marked) &&
           isActive();
}

void TextView::startCaretBlink() {
    m_caretOn = true;
    m_blinks = 0;
    // A running timer is kept, so repeated calls from typing never stack up several timers.
    if (caretsHidden() || !m_editable || (m_blinkTimer && m_blinkTimer->isValid())) return;
    // The view owns the timer, so a strong reference in the timer's closure would keep both alive.
    Weak<TextView> weak = weakSelf<TextView>();
    m_blinkTimer = foundation::Timer::scheduledTimer(caretBlinkInterval, true, [weak](foundation::Timer&) {
        if (auto self = weak.lock()) self->blink();
    });
}

void TextView::restartCaretBlink() {
    m_caretOn = true;
    m_blinks = 0;
    if (isEditingHere()) startCaretBlink();
}

void TextView::stopCaretBlink() {
    if (m_blinkTimer) m_blinkTimer->invalidate();
    m_blinkTimer = nullptr;
    // Leaves the caret in its on phase, so that it is visible at once when editing starts again.
    m_caretOn = true;
}

void TextView::blink() {
    // Ends the timer on its own if the view stopped editing without a call to stopCaretBlink().
    if (!isEditingHere()) {
        stopCaretBlink();
        return;
    }
    m_caretOn = !m_caretOn;
    // Counted only when the caret comes back on, so one blink takes two ticks: 10 blinks at 0.5
    // seconds a tick make 20 ticks, or 10 seconds. The count is thus reached with the caret
    // showing.
    if (m_caretOn && ++m_blinks >= caretBlinksBeforeResting) {
        // Resting: the caret stays on and nothing wakes the loop until the next key or click.
        m_blinkTimer->invalidate();
        m_blinkTimer = nullptr;
    }
    displayView()->setNeedsDisplay();
}

} // namespace appkit
