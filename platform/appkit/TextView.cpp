#include <appkit/TextView.h>

#include <appkit/Alert.h>
#include <appkit/Application.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/OutletTable.h>
#include <appkit/Pasteboard.h>
#include <appkit/PropertyTable.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <foundation/NotificationCenter.h>
#include <foundation/TextBoundaries.h>
#include <foundation/Timer.h>
#include <foundation/UndoManager.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace appkit {

using foundation::TextBoundaries;

void TextView::registerProperties(PropertyTable& table) {
    table.add("string", &TextView::setString);
    table.add("editable", &TextView::setEditable);
    table.add("selectable", &TextView::setSelectable);
    table.add("richText", &TextView::setRichText);
    table.add("allowsUndo", &TextView::setAllowsUndo);
    table.add("drawsBackground", &TextView::setDrawsBackground);
    table.add("textContainerInset", &TextView::setTextContainerInset);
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

bool g_caretsHiddenRead = false;
bool g_caretsHidden = false;

} // namespace

bool TextView::caretsHidden() {
    if (!g_caretsHiddenRead) {
        g_caretsHiddenRead = true;
        const char* value = std::getenv("VL_HIDE_CARET");
        if (value && std::string_view(value) != "" && std::string_view(value) != "0") g_caretsHidden = true;
    }
    return g_caretsHidden;
}

void TextView::setCaretsHidden(bool hidden) {
    g_caretsHiddenRead = true;
    g_caretsHidden = hidden;
}

TextViewDelegate* TextView::textDelegate() const {
    return dynamic_cast<TextViewDelegate*>(m_delegate.lock().get());
}

Ref<View> TextView::displayView() const {
    if (auto client = fieldEditorClient()) return client;
    return std::const_pointer_cast<View>(selfRef<const View>());
}

Ref<Window> TextView::editingWindow() const {
    if (auto client = fieldEditorClient()) return client->window();
    return window();
}

void TextView::setString(std::string text) {
    m_text = std::move(text);
    ++m_revision;
    m_selection = {m_text.size(), 0};
    m_anchor = m_text.size();
    m_marked.reset();
    m_scrollX = 0;
    displayView()->setNeedsDisplay();
}

void TextView::setSelectedRange(foundation::Range range) {
    range.location = std::min(range.location, m_text.size());
    range.length = std::min(range.length, m_text.size() - range.location);
    m_selection = range;
    m_anchor = range.location;
    selectionDidChange();
}

void TextView::selectionDidChange() {
    restartCaretBlink();
    scrollToCaret();
    displayView()->setNeedsDisplay();
}

bool TextView::replaceCharacters(foundation::Range range, const std::string& text) {
    if (!m_editable) return false;
    range.location = std::min(range.location, m_text.size());
    range.length = std::min(range.length, m_text.size() - range.location);
    if (auto d = textDelegate(); d && !d->textShouldChange(*this, range, text)) return false;
    std::string old = m_text.substr(range.location, range.length);
    if (auto undo = undoManager()) {
        foundation::Range inserted{range.location, text.size()};
        undo->registerUndo(selfRef(), [inserted, old](foundation::Object& target) {
            static_cast<TextView&>(target).replaceCharacters(inserted, old);
        });
    }
    m_text.replace(range.location, range.length, text);
    ++m_revision;
    m_selection = {range.location + text.size(), 0};
    m_anchor = m_selection.location;
    selectionDidChange();
    didChangeText();
    return true;
}

void TextView::didChangeText() {
    displayView()->setNeedsDisplay();
    auto& center = foundation::NotificationCenter::defaultCenter();
    if (!m_editingBegun) {
        m_editingBegun = true;
        if (auto d = textDelegate()) d->textDidBeginEditing(*this);
        center.post(didBeginEditingNotification, selfRef());
        if (auto client = fieldEditorClient()) client->fieldEditorTextDidBegin();
    }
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
    replaceCharacters(m_selection, text);
}

// MARK: Marked text

void TextView::setMarkedText(const std::string& text, foundation::Range selectedRange) {
    if (!m_editable) return;
    if (text.empty()) {
        m_marked.reset();
    } else {
        selectedRange.location = std::min(selectedRange.location, text.size());
        selectedRange.length = std::min(selectedRange.length, text.size() - selectedRange.location);
        m_marked.emplace(text, selectedRange);
    }
    restartCaretBlink();
    scrollToCaret();
    displayView()->setNeedsDisplay();
}

void TextView::unmarkText() {
    if (!m_marked) return;
    auto composed = std::move(m_marked->first);
    m_marked.reset();
    replaceCharacters(m_selection, composed);
}

const std::string& TextView::markedText() const {
    static const std::string none;
    return m_marked ? m_marked->first : none;
}

// MARK: Deleting and the field editor's keys

void TextView::selectAll(const Ref<foundation::Object>&) {
    m_selection = {0, m_text.size()};
    m_anchor = 0;
    selectionDidChange();
}

void TextView::deleteRange(foundation::Range range) {
    if (range.length == 0) {
        beep();
        return;
    }
    replaceCharacters(range, {});
}

void TextView::deleteBackward(const Ref<foundation::Object>&) {
    if (m_selection.length > 0) return deleteRange(m_selection);
    auto start = TextBoundaries::previousCharacter(m_text, m_selection.location);
    deleteRange({start, m_selection.location - start});
}

void TextView::deleteForward(const Ref<foundation::Object>&) {
    if (m_selection.length > 0) return deleteRange(m_selection);
    auto end = TextBoundaries::nextCharacter(m_text, m_selection.location);
    deleteRange({m_selection.location, end - m_selection.location});
}

void TextView::deleteWordBackward(const Ref<foundation::Object>&) {
    if (m_selection.length > 0) return deleteRange(m_selection);
    auto start = TextBoundaries::previousWordStart(m_text, m_selection.location);
    deleteRange({start, m_selection.location - start});
}

void TextView::deleteWordForward(const Ref<foundation::Object>&) {
    if (m_selection.length > 0) return deleteRange(m_selection);
    auto end = TextBoundaries::nextWordEnd(m_text, m_selection.location);
    deleteRange({m_selection.location, end - m_selection.location});
}

void TextView::insertNewline(const Ref<foundation::Object>&) {
    if (auto client = fieldEditorClient()) {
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
    if (!canCopy()) return;
    auto pasteboard = Pasteboard::general();
    pasteboard->clearContents();
    pasteboard->setString(selectedText(), PasteboardTypes::plainText);
}

void TextView::cut(const Ref<foundation::Object>& sender) {
    if (!canCut()) return;
    copy(sender);
    replaceCharacters(m_selection, {});
}

bool TextView::canPaste() const {
    return m_editable &&
           Pasteboard::general()->canReadItem({PasteboardTypes::plainText, PasteboardTypes::refusedText});
}

void TextView::paste(const Ref<foundation::Object>&) {
    if (!m_editable) return;
    auto pasteboard = Pasteboard::general();
    auto text = pasteboard->string(PasteboardTypes::plainText);
    if (!text) {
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
    if (auto d = textDelegate())
        if (auto refusal = d->pasteRefusal(*this, m_selection, *text)) {
            refusePaste(*refusal);
            return;
        }
    insertText(*text);
}

void TextView::refusePaste(const std::string& reason) {
    beep();
    auto owner = editingWindow();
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
    m_client = client;
    setNextResponder(client);
    m_editingBegun = false;
    m_editable = client->isEditable();
    setString(std::move(text));
    selectAll();
    startCaretBlink();
}

void TextView::endEditingSession() {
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
        client->commitFieldEditor();
        return true;
    }
    stopCaretBlink();
    setNeedsDisplay();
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

void TextView::doCommand(foundation::Selector selector) {
    if (auto d = textDelegate(); d && d->textViewDoCommand(*this, selector)) return;
    if (auto client = fieldEditorClient(); client && client->fieldEditorDoCommand(*this, selector)) return;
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

} // namespace appkit
