#include <appkit/Responder.h>

#include <appkit/Application.h>
#include <appkit/MenuItem.h>
#include <appkit/TouchBar.h>

#include <foundation/UndoManager.h>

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

void Responder::keyDown(const Event& event) {
    if (auto next = nextResponder())
        next->keyDown(event);
    else
        beep();
}

void Responder::keyUp(const Event& event) {
    if (auto next = nextResponder()) next->keyUp(event);
}

namespace {

foundation::Selector commandForKey(const Event& event) {
    switch (event.keyCode) {
    case keycode::upArrow:
        return "moveUp:";
    case keycode::downArrow:
        return "moveDown:";
    case keycode::leftArrow:
        return "moveLeft:";
    case keycode::rightArrow:
        return "moveRight:";
    case keycode::deleteBackward:
        return "deleteBackward:";
    case keycode::deleteForward:
        return "deleteForward:";
    case keycode::returnKey:
    case keycode::enter:
        return "insertNewline:";
    case keycode::escape:
        return "cancelOperation:";
    case keycode::tab:
        return event.has(modifier::shift) ? "insertBacktab:" : "insertTab:";
    default:
        return {};
    }
}

} // namespace

void Responder::interpretKeyEvents(const std::vector<Event>& events) {
    for (auto& event : events) {
        if (event.type != EventType::keyDown) continue;
        if (auto command = commandForKey(event))
            doCommand(command);
        else if (!event.characters.empty())
            insertText(event.characters);
    }
}

void Responder::doCommand(foundation::Selector selector) {
    if (!tryToPerform(selector, selfRef())) beep();
}

void Responder::insertText(const std::string& text) {
    if (auto next = nextResponder())
        next->insertText(text);
    else
        beep();
}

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
    if (!m_touchBar) m_touchBar = makeTouchBar();
    return m_touchBar;
}

Ref<foundation::UndoManager> Responder::undoManager() const {
    if (auto next = nextResponder()) return next->undoManager();
    return nullptr;
}

} // namespace appkit
