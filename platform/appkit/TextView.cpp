#include <appkit/TextView.h>

#include <appkit/Application.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/OutletTable.h>
#include <appkit/PropertyTable.h>
#include <appkit/StylePainter.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <foundation/NotificationCenter.h>
#include <foundation/UndoManager.h>

#include <graphics/GraphicsContext.h>

#include <algorithm>

namespace appkit {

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
    table.add<TextView>("insertNewline:", &TextView::insertNewline);
    table.add<TextView>("insertTab:", &TextView::insertTab);
    table.add<TextView>("cancelOperation:", &TextView::cancelOperation);
    table.add<TextView>("undo:", &TextView::undo, &TextView::canUndo);
    table.add<TextView>("redo:", &TextView::redo, &TextView::canRedo);
}

TextViewDelegate* TextView::textDelegate() const {
    return dynamic_cast<TextViewDelegate*>(m_delegate.lock().get());
}

void TextView::setString(std::string text) {
    m_text = std::move(text);
    m_selection = {m_text.size(), 0};
    setNeedsDisplay();
}

void TextView::setSelectedRange(foundation::Range range) {
    range.location = std::min(range.location, m_text.size());
    range.length = std::min(range.length, m_text.size() - range.location);
    m_selection = range;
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
    m_selection = {range.location + text.size(), 0};
    didChangeText();
    return true;
}

void TextView::didChangeText() {
    setNeedsDisplay();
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
    replaceCharacters(m_selection, text);
}

void TextView::selectAll(const Ref<foundation::Object>&) {
    m_selection = {0, m_text.size()};
}

namespace {

// The start of the UTF-8 character that ends at `offset`.
std::size_t previousCharacter(const std::string& text, std::size_t offset) {
    if (offset == 0) return 0;
    std::size_t i = offset - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

std::size_t nextCharacter(const std::string& text, std::size_t offset) {
    if (offset >= text.size()) return text.size();
    std::size_t i = offset + 1;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

} // namespace

void TextView::deleteBackward(const Ref<foundation::Object>&) {
    if (m_selection.length > 0) {
        replaceCharacters(m_selection, {});
        return;
    }
    if (m_selection.location == 0) {
        beep();
        return;
    }
    auto start = previousCharacter(m_text, m_selection.location);
    replaceCharacters({start, m_selection.location - start}, {});
}

void TextView::deleteForward(const Ref<foundation::Object>&) {
    if (m_selection.length > 0) {
        replaceCharacters(m_selection, {});
        return;
    }
    if (m_selection.location >= m_text.size()) {
        beep();
        return;
    }
    auto end = nextCharacter(m_text, m_selection.location);
    replaceCharacters({m_selection.location, end - m_selection.location}, {});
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

void TextView::cancelOperation(const Ref<foundation::Object>&) {
    if (auto client = fieldEditorClient()) client->fieldEditorDidCancel();
}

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

void TextView::beginEditing(const Ref<TextField>& client, std::string text) {
    m_client = client;
    setNextResponder(client);
    m_editingBegun = false;
    m_editable = client->isEditable();
    setString(std::move(text));
    selectAll();
}

bool TextView::becomeFirstResponder() {
    return isSelectable();
}

bool TextView::resignFirstResponder() {
    if (auto client = fieldEditorClient()) {
        client->commitFieldEditor();
        return true;
    }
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

void TextView::doCommand(foundation::Selector selector) {
    if (auto d = textDelegate(); d && d->textViewDoCommand(*this, selector)) return;
    if (auto client = fieldEditorClient(); client && client->fieldEditorDoCommand(*this, selector)) return;
    if (perform(selector, selfRef())) return;
    View::doCommand(selector);
}

void TextView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    if (m_drawsBackground && !m_fieldEditor) StylePainter::paintTextBackground(context, bounds());
    auto area = bounds().insetBy(m_inset.width, m_inset.height);
    if (m_text.empty()) {
        if (auto placeholder = placeholderAttributedString()) context.drawString(*placeholder, area);
        return;
    }
    graphics::TextAttributes attributes;
    attributes.font = m_font;
    attributes.foregroundColor = m_textColor;
    context.drawString(graphics::AttributedString(m_text, attributes), area);
}

} // namespace appkit
