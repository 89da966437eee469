#pragma once

#include <appkit/Event.h>

#include <cstdint>
#include <string>

namespace screen {

// A desktop key press in the platform's terms: its virtual key code, what it types with and without
// the modifiers, and the modifiers (Ctrl is the platform's Command, Alt its Option). Not named KeyPress,
// which the X11 headers that GDK's X11 backend brings in define as a macro.
struct DesktopKey {
    std::uint16_t keyCode{0};
    std::string characters;
    std::string charactersIgnoringModifiers;
    appkit::ModifierFlags modifiers{0};
    // A key that moves, deletes or confirms rather than types (Return, Tab, the arrows, Backspace, …).
    bool isFunctionKey{false};
};

// From GDK's key value and modifier state.
DesktopKey translateKey(unsigned keyval, unsigned gdkState);
appkit::ModifierFlags translateModifiers(unsigned gdkState);

} // namespace screen
