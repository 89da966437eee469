#pragma once

#include <appkit/Event.h>

#include <foundation/Selector.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace appkit {

// Who a bound key goes to, in the order a window offers a key press.
enum class KeyBindingScope {
    // The focused view alone, before anything else: Space presses the focused button. A view that does
    // not answer the command gets the key as typing.
    focusedView,
    // The window's key equivalents, as the items of a menu bar take theirs: the command travels the
    // responder chain from the first responder, before the first responder sees the key.
    keyEquivalent,
    // The first responder's own reading of its keys (interpretKeyEvents): arrows, pages, Escape, Tab.
    command,
};

// Whether a key equivalent asks its target's validation first, as the menu item it stands for would.
enum class KeyBindingValidation { asMenuItem, none };

// One standard key binding: a key, the modifiers held with it, and the command it sends up the responder
// chain as a selector. A view answers the command, never the key.
struct KeyBinding {
    KeyBindingScope scope{KeyBindingScope::command};
    // The platform's key code, or noKeyCode when the key is known by its character.
    std::uint16_t keyCode{0};
    // The key's character without modifiers, in lower case, for character keys.
    std::string_view character;
    // The modifiers that must be held (Shift, Control, Option, Command); the others must not be, but
    // those in `ignored`, which may be either.
    ModifierFlags modifiers{0};
    ModifierFlags ignored{0};
    std::string_view command;
    KeyBindingValidation validation{KeyBindingValidation::asMenuItem};

    static constexpr std::uint16_t noKeyCode = 0xFFFF;
};

// The platform's standard key bindings, as data, for every window.
class KeyBindings {
public:
    static std::span<const KeyBinding> standard();
    // The binding of the scope that the key press matches; none when the key has none there.
    static const KeyBinding* find(const Event& event, KeyBindingScope scope);
    // What stands in for a command that no responder answers, tried in order: Shift-Up in a list that
    // selects one row moves it as Up does; Home outside text scrolls to the top.
    static std::span<const std::string_view> standInsFor(foundation::Selector command);
    // The key's character without modifiers, in lower case, as character keys are bound.
    static std::string character(const Event& event);
};

} // namespace appkit
