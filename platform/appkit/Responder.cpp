/*
 * Passes input along the responder chain and turns key presses into commands. Mouse, scroll,
 * gesture and key-up events go to the next responder and are dropped when there is none, while a
 * key press that reaches the end is looked up in KeyBindings and sent from the window's first
 * responder. Commands go through doCommand() to tryToPerform(), which walks the chain. A subclass
 * overrides a handler to take an event, and calls the base version to let it travel on.
 */
#include <appkit/Responder.h>

#include <appkit/Application.h>
#include <appkit/KeyBindings.h>
#include <appkit/MenuItem.h>
#include <appkit/TouchBar.h>
#include <appkit/Window.h>

#include <foundation/UndoManager.h>

#include <utility>

namespace appkit {

void Responder::mouseDown(const Event& event) {
    if (auto next = nextResponder()) next->mouseDown(event);
}

void Responder::mouseUp(const Event& event) {
    if (auto next = nextResponder()) next->mouseUp(event);
}

void Responder::mouseDragged(const Event& event) {
    if (auto next = nextResponder()) next->mouseDragged(event);
}

void Responder::rightMouseDown(const Event& event) {
    if (auto next = nextResponder()) next->rightMouseDown(event);
}

void Responder::rightMouseUp(const Event& event) {
    if (auto next = nextResponder()) next->rightMouseUp(event);
}

void Responder::scrollWheel(const Event& event) {
    if (auto next = nextResponder()) next->scrollWheel(event);
}

void Responder::magnify(const Event& event) {
    if (auto next = nextResponder()) next->magnify(event);
}

void Responder::rotate(const Event& event) {
    if (auto next = nextResponder()) next->rotate(event);
}

void Responder::mouseMoved(const Event& event) {
    if (auto next = nextResponder()) next->mouseMoved(event);
}

void Responder::keyDown(const Event& event) {
    if (auto next = nextResponder()) {
        next->keyDown(event);
        return;
    }
    // The end of the chain: the key's standard command goes up the chain from the focused view, so that
    // Escape, Tab or Page Down reach whoever answers them whatever view has the focus.
    auto window = event.window.lock();
    // An event without a live window falls back on the key window, so that the command still has a
    // focused view to start from.
    if (!window) window = Application::shared()->keyWindow();
    auto* binding = KeyBindings::find(event, KeyBindingScope::command);
    if (!window || !binding) {
        beep();
        return;
    }
    window->firstResponder()->doCommand(foundation::Selector(binding->command));
}

void Responder::keyUp(const Event& event) {
    if (auto next = nextResponder()) next->keyUp(event);
}

void Responder::interpretKeyEvents(const std::vector<Event>& events) {
    for (auto& event : events) {
        // Other event types in the list are skipped without a beep.
        if (event.type != EventType::keyDown) continue;
        if (auto* binding = KeyBindings::find(event, KeyBindingScope::command))
            doCommand(foundation::Selector(binding->command));
        // A key with Ctrl (the platform's Command), Control or Alt that no binding takes types nothing.
        else if (event.has(modifier::command) || event.has(modifier::control) || event.has(modifier::option))
            beep();
        else if (!event.characters.empty())
            insertText(event.characters);
    }
}

void Responder::doCommand(foundation::Selector selector) {
    if (tryToPerform(selector, selfRef())) return;
    for (auto standIn : KeyBindings::standInsFor(selector))
        if (tryToPerform(foundation::Selector(standIn), selfRef())) return;
    beep();
}

void Responder::insertText(const std::string& text) {
    if (auto next = nextResponder())
        next->insertText(text);
    else
        beep();
}

// The walk starts with this responder and stops at the first whose perform() answers true. The Ref
// keeps the current responder alive while its action runs.
bool Responder::tryToPerform(foundation::Selector action, const Ref<foundation::Object>& sender) {
    for (Ref<Responder> responder = selfRef<Responder>(); responder; responder = responder->nextResponder()) {
        if (responder->perform(action, sender)) return true;
    }
    return false;
}

bool Responder::validateUserInterfaceItem(const Ref<UserInterfaceItem>& item) const {
    return item && validateAction(item->action(), item);
}

bool Responder::validateMenuItem(const Ref<MenuItem>& item) const {
    return validateUserInterfaceItem(item);
}

Ref<TouchBar> Responder::touchBar() {
    // A null result is not remembered, so a class without a touch bar has makeTouchBar() called at
    // each read.
    if (!m_touchBar) m_touchBar = makeTouchBar();
    return m_touchBar;
}

// The base has no undo manager of its own, so a chain where nobody overrides this gives null.
Ref<foundation::UndoManager> Responder::undoManager() const {
    if (auto next = nextResponder()) return next->undoManager();
    return nullptr;
}

} // namespace appkit
