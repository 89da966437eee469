#pragma once

#include <appkit/Event.h>
#include <appkit/Forward.h>
#include <appkit/NibObject.h>

#include <foundation/Object.h>
#include <foundation/Selector.h>

#include <vector>

namespace foundation {
class UndoManager;
}

namespace appkit {

// Base of everything in the responder chain: views, view and window controllers, windows and the
// application. Events that a responder does not handle go to its next responder; actions with no target
// go to the first responder that answers them (see Application::sendAction).
class Responder : public foundation::Object, public NibObject {
    VL_OBJECT(Responder, foundation::Object)
public:
    // Views answer their controller or superview, windows their controller; others what was set.
    virtual Ref<Responder> nextResponder() const { return m_nextResponder.lock(); }
    void setNextResponder(const Ref<Responder>& next) { m_nextResponder = next; }

    virtual bool acceptsFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

    // Unhandled events travel to the next responder; a key press nobody takes beeps.
    virtual void mouseDown(const Event& event);
    virtual void mouseUp(const Event& event);
    virtual void mouseDragged(const Event& event);
    virtual void rightMouseDown(const Event& event);
    virtual void rightMouseUp(const Event& event);
    virtual void scrollWheel(const Event& event);
    // A pinch or a turn on a touchpad, and the pointer moved with no button down.
    virtual void magnify(const Event& event);
    virtual void rotate(const Event& event);
    virtual void mouseMoved(const Event& event);
    virtual void keyDown(const Event& event);
    virtual void keyUp(const Event& event);

    // Turns key presses into commands (arrows to moveUp:/moveDown:/moveLeft:/moveRight:, delete to
    // deleteBackward:, Return to insertNewline:, Escape to cancelOperation:, Tab to insertTab:) and
    // hands each to doCommand; plain characters go to insertText.
    virtual void interpretKeyEvents(const std::vector<Event>& events);
    // Performs the command along the chain from this responder; nobody answering it beeps.
    virtual void doCommand(foundation::Selector selector);
    virtual void insertText(const std::string& text);
    // Runs the action on the first responder from here on that answers it.
    bool tryToPerform(foundation::Selector action, const Ref<foundation::Object>& sender);

    // Interface validation follows the action's row in the action table, and only it: its predicate,
    // always on or always off. An action the table does not list is disabled.
    bool validateUserInterfaceItem(const Ref<UserInterfaceItem>& item) const;
    bool validateMenuItem(const Ref<MenuItem>& item) const;

    virtual Ref<Menu> menu() const { return m_menu; }
    virtual void setMenu(const Ref<Menu>& menu) { m_menu = menu; }

    // The touch bar is made on first use by makeTouchBar(); setting none makes the next read ask again.
    Ref<TouchBar> touchBar();
    void setTouchBar(const Ref<TouchBar>& touchBar) { m_touchBar = touchBar; }
    virtual Ref<TouchBar> makeTouchBar() { return nullptr; }

    // The undo manager of the nearest responder up the chain that has one.
    virtual Ref<foundation::UndoManager> undoManager() const;

protected:
    Responder() = default;

private:
    Weak<Responder> m_nextResponder;
    Ref<Menu> m_menu;
    Ref<TouchBar> m_touchBar;
};

} // namespace appkit
