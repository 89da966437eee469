#pragma once

#include <appkit/Forward.h>

namespace appkit {

class Event;

// Which key goes where in a window, before the first responder reads it. A key press goes first to the
// focused view's own binding (Space presses the focused button), then to the buttons' key equivalents
// (Return, Escape, …), the standard key equivalents (Command-W, Q, A, C, X, V, Z and Shift-Z, F1: the
// bindings of KeyBindingScope::keyEquivalent, sent along the responder chain as a menu's items would)
// and those of the focused view's context menu or a menu of a view round it. Plain typing into a text
// keeps its characters: only Return, Escape, function and command keys are equivalents there, and a
// text of several lines takes Return as a new line. A disabled item answers its key with a beep.
class KeyEquivalents {
public:
    // True when one of them took the key.
    static bool perform(Window& window, const Event& event);
    // The key to the buttons of the view's tree, the first that answers it presses; true when one did.
    static bool offerToButtons(const Ref<View>& view, const Event& event);
    // The item of the menu (or of a submenu) whose key equivalent the key press is; none when none is.
    static Ref<MenuItem> itemFor(const Ref<Menu>& menu, const Event& event);

private:
    static bool performStandard(Window& window, const Event& event);
    static bool performMenu(Window& window, const Event& event);
};

} // namespace appkit
