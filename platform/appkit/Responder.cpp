#include <appkit/Responder.h>

#include <appkit/Application.h>
#include <appkit/MenuItem.h>
#include <appkit/TouchBar.h>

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
    if (auto next = nextResponder())
        next->keyDown(event);
    else
        beep();
}

void Responder::keyUp(const Event& event) {
    if (auto next = nextResponder()) next->keyUp(event);
}

namespace {

// The key bindings. The platform's Command is Ctrl on this desktop and Option is Alt; words move with
// either, as both the platform's and the desktop's users expect, and Ctrl with Home, End, Up or Down
// goes to the text's ends.
foundation::Selector commandForKey(const Event& event) {
    const bool shift = event.has(modifier::shift);
    const bool word = event.has(modifier::option) || event.has(modifier::command);
    const bool document = event.has(modifier::command);
    auto extended = [shift](const char* plain, const char* extending) {
        return foundation::Selector(shift ? extending : plain);
    };
    switch (event.keyCode) {
    case keycode::upArrow:
        return document
                   ? extended("moveToBeginningOfDocument:", "moveToBeginningOfDocumentAndModifySelection:")
                   : extended("moveUp:", "moveUpAndModifySelection:");
    case keycode::downArrow:
        return document ? extended("moveToEndOfDocument:", "moveToEndOfDocumentAndModifySelection:")
                        : extended("moveDown:", "moveDownAndModifySelection:");
    case keycode::leftArrow:
        return word ? extended("moveWordLeft:", "moveWordLeftAndModifySelection:")
                    : extended("moveLeft:", "moveLeftAndModifySelection:");
    case keycode::rightArrow:
        return word ? extended("moveWordRight:", "moveWordRightAndModifySelection:")
                    : extended("moveRight:", "moveRightAndModifySelection:");
    case keycode::home:
        return document
                   ? extended("moveToBeginningOfDocument:", "moveToBeginningOfDocumentAndModifySelection:")
                   : extended("moveToBeginningOfLine:", "moveToBeginningOfLineAndModifySelection:");
    case keycode::end:
        return document ? extended("moveToEndOfDocument:", "moveToEndOfDocumentAndModifySelection:")
                        : extended("moveToEndOfLine:", "moveToEndOfLineAndModifySelection:");
    case keycode::deleteBackward:
        return word ? "deleteWordBackward:" : "deleteBackward:";
    case keycode::deleteForward:
        return word ? "deleteWordForward:" : "deleteForward:";
    case keycode::returnKey:
    case keycode::enter:
        return "insertNewline:";
    case keycode::escape:
        return "cancelOperation:";
    case keycode::tab:
        return shift ? "insertBacktab:" : "insertTab:";
    default:
        return {};
    }
}

// What a modified command falls back to when nothing answers it, so that Shift-Up in a list still
// moves, as it did before text took the extending commands.
foundation::Selector plainCommand(foundation::Selector selector) {
    static const std::pair<const char*, const char*> fallbacks[] = {
        {"moveUpAndModifySelection:", "moveUp:"},
        {"moveDownAndModifySelection:", "moveDown:"},
        {"moveLeftAndModifySelection:", "moveLeft:"},
        {"moveRightAndModifySelection:", "moveRight:"},
        {"moveWordLeft:", "moveLeft:"},
        {"moveWordRight:", "moveRight:"},
        {"moveWordLeftAndModifySelection:", "moveLeft:"},
        {"moveWordRightAndModifySelection:", "moveRight:"},
        {"moveToBeginningOfDocument:", "moveUp:"},
        {"moveToEndOfDocument:", "moveDown:"},
        {"deleteWordBackward:", "deleteBackward:"},
        {"deleteWordForward:", "deleteForward:"},
        // Outside text, the Delete key removes the selection as Backspace does, as on the desktop.
        {"deleteForward:", "deleteBackward:"},
    };
    for (const auto& [modified, plain] : fallbacks)
        if (selector == foundation::Selector(modified)) return plain;
    return {};
}

} // namespace

void Responder::interpretKeyEvents(const std::vector<Event>& events) {
    for (auto& event : events) {
        if (event.type != EventType::keyDown) continue;
        if (auto command = commandForKey(event)) doCommand(command);
        // A key with Ctrl (the platform's Command), Control or Alt that no binding takes types nothing.
        else if (event.has(modifier::command) || event.has(modifier::control) || event.has(modifier::option))
            beep();
        else if (!event.characters.empty())
            insertText(event.characters);
    }
}

void Responder::doCommand(foundation::Selector selector) {
    if (tryToPerform(selector, selfRef())) return;
    if (auto plain = plainCommand(selector); plain && tryToPerform(plain, selfRef())) return;
    beep();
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
