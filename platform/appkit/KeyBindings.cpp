/*
 * Turns a key press into the name of a command by searching a constant table, and offers
 * replacement commands from a second one. KeyBindings::find() tests the rows of the given scope
 * from the top with matches() and returns a pointer to the first that fits. standInsFor() is a
 * separate lookup by command name, for a command that finds no taker. Neither sends anything, and
 * both tables are constexpr, so the pointers and spans handed out stay valid.
 */
#include <appkit/KeyBindings.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace appkit {

namespace {

using Scope = KeyBindingScope;
// Zero in the held column demands that no counted modifier is down; it is not a wildcard. Freedom
// comes from the ignored column alone.
constexpr ModifierFlags none = 0;
constexpr ModifierFlags S = modifier::shift;
constexpr ModifierFlags C = modifier::command;
constexpr ModifierFlags O = modifier::option;
// The four modifiers that matches() looks at; other flags in an event make no difference. As a
// row's ignored value it leaves nothing to compare, so Escape gives cancelOperation: whatever is
// held.
constexpr ModifierFlags anyModifier =
    modifier::shift | modifier::control | modifier::option | modifier::command;
// Fills the key column of rows chosen by character. matches() goes by the character being
// non-empty and does not read the key code of such a row.
constexpr auto byCharacter = KeyBinding::noKeyCode;

// The platform's Command is Ctrl on this desktop and Option is Alt. Words move with either, as both the
// platform's and the desktop's users expect, and Ctrl with Home, End, Up or Down goes to the text's ends.
// Outside text, a command that nobody answers has its stand-ins (below).
constexpr KeyBinding bindings[] = {
    // scope              key                         char  held   ignored       command
    {Scope::focusedView, keycode::space, {}, none, 0, "performClick:"},

    {Scope::keyEquivalent, byCharacter, "w", C, 0, "performClose:"},
    {Scope::keyEquivalent, byCharacter, "q", C, 0, "terminate:"},
    {Scope::keyEquivalent, byCharacter, "a", C, 0, "selectAll:"},
    {Scope::keyEquivalent, byCharacter, "c", C, 0, "copy:"},
    {Scope::keyEquivalent, byCharacter, "x", C, 0, "cut:"},
    {Scope::keyEquivalent, byCharacter, "v", C, 0, "paste:"},
    {Scope::keyEquivalent, byCharacter, "z", C, 0, "undo:"},
    {Scope::keyEquivalent, byCharacter, "z", C | S, 0, "redo:"},
    // Help answers wherever someone offers it, whatever their validation says of other items.
    {Scope::keyEquivalent, keycode::f1, {}, none, 0, "showHelp:", KeyBindingValidation::none},

    {Scope::command, keycode::upArrow, {}, none, O, "moveUp:"},
    {Scope::command, keycode::upArrow, {}, S, O, "moveUpAndModifySelection:"},
    {Scope::command, keycode::upArrow, {}, C, 0, "moveToBeginningOfDocument:"},
    {Scope::command, keycode::upArrow, {}, C | S, 0, "moveToBeginningOfDocumentAndModifySelection:"},
    {Scope::command, keycode::downArrow, {}, none, O, "moveDown:"},
    {Scope::command, keycode::downArrow, {}, S, O, "moveDownAndModifySelection:"},
    {Scope::command, keycode::downArrow, {}, C, 0, "moveToEndOfDocument:"},
    {Scope::command, keycode::downArrow, {}, C | S, 0, "moveToEndOfDocumentAndModifySelection:"},
    {Scope::command, keycode::leftArrow, {}, none, 0, "moveLeft:"},
    {Scope::command, keycode::leftArrow, {}, S, 0, "moveLeftAndModifySelection:"},
    {Scope::command, keycode::leftArrow, {}, O, 0, "moveWordLeft:"},
    {Scope::command, keycode::leftArrow, {}, C, 0, "moveWordLeft:"},
    {Scope::command, keycode::leftArrow, {}, O | S, 0, "moveWordLeftAndModifySelection:"},
    {Scope::command, keycode::leftArrow, {}, C | S, 0, "moveWordLeftAndModifySelection:"},
    {Scope::command, keycode::rightArrow, {}, none, 0, "moveRight:"},
    {Scope::command, keycode::rightArrow, {}, S, 0, "moveRightAndModifySelection:"},
    {Scope::command, keycode::rightArrow, {}, O, 0, "moveWordRight:"},
    {Scope::command, keycode::rightArrow, {}, C, 0, "moveWordRight:"},
    {Scope::command, keycode::rightArrow, {}, O | S, 0, "moveWordRightAndModifySelection:"},
    {Scope::command, keycode::rightArrow, {}, C | S, 0, "moveWordRightAndModifySelection:"},
    {Scope::command, keycode::home, {}, none, O, "moveToBeginningOfLine:"},
    {Scope::command, keycode::home, {}, S, O, "moveToBeginningOfLineAndModifySelection:"},
    {Scope::command, keycode::home, {}, C, 0, "moveToBeginningOfDocument:"},
    {Scope::command, keycode::home, {}, C | S, 0, "moveToBeginningOfDocumentAndModifySelection:"},
    {Scope::command, keycode::end, {}, none, O, "moveToEndOfLine:"},
    {Scope::command, keycode::end, {}, S, O, "moveToEndOfLineAndModifySelection:"},
    {Scope::command, keycode::end, {}, C, 0, "moveToEndOfDocument:"},
    {Scope::command, keycode::end, {}, C | S, 0, "moveToEndOfDocumentAndModifySelection:"},
    {Scope::command, keycode::pageUp, {}, none, O | C, "scrollPageUp:"},
    {Scope::command, keycode::pageUp, {}, S, O | C, "pageUpAndModifySelection:"},
    {Scope::command, keycode::pageDown, {}, none, O | C, "scrollPageDown:"},
    {Scope::command, keycode::pageDown, {}, S, O | C, "pageDownAndModifySelection:"},
    {Scope::command, keycode::deleteBackward, {}, none, S, "deleteBackward:"},
    {Scope::command, keycode::deleteBackward, {}, O, S, "deleteWordBackward:"},
    {Scope::command, keycode::deleteBackward, {}, C, S, "deleteWordBackward:"},
    {Scope::command, keycode::deleteForward, {}, none, S, "deleteForward:"},
    {Scope::command, keycode::deleteForward, {}, O, S, "deleteWordForward:"},
    {Scope::command, keycode::deleteForward, {}, C, S, "deleteWordForward:"},
    {Scope::command, keycode::returnKey, {}, none, anyModifier, "insertNewline:"},
    {Scope::command, keycode::enter, {}, none, anyModifier, "insertNewline:"},
    {Scope::command, keycode::escape, {}, none, anyModifier, "cancelOperation:"},
    {Scope::command, keycode::tab, {}, none, O | modifier::control, "insertTab:"},
    {Scope::command, keycode::tab, {}, S, O | modifier::control, "insertBacktab:"},
    // Out of a text that takes Tab as a character.
    {Scope::command, keycode::tab, {}, C, O | modifier::control, "selectNextKeyView:"},
    {Scope::command, keycode::tab, {}, C | S, O | modifier::control, "selectPreviousKeyView:"},
};

struct StandIn {
    std::string_view command;
    std::array<std::string_view, 2> standIns;
    std::size_t count;
};

// Entries are not expanded through one another, so a command that falls back twice lists both
// steps: deleteWordForward: names deleteForward: and then deleteBackward:, although deleteForward:
// has its own entry. The lookup stops at the first entry for a command.
constexpr StandIn standIns[] = {
    {"moveUpAndModifySelection:", {"moveUp:"}, 1},
    {"moveDownAndModifySelection:", {"moveDown:"}, 1},
    {"moveLeftAndModifySelection:", {"moveLeft:"}, 1},
    {"moveRightAndModifySelection:", {"moveRight:"}, 1},
    {"moveWordLeft:", {"moveLeft:"}, 1},
    {"moveWordRight:", {"moveRight:"}, 1},
    {"moveWordLeftAndModifySelection:", {"moveLeft:"}, 1},
    {"moveWordRightAndModifySelection:", {"moveRight:"}, 1},
    {"moveToBeginningOfDocument:", {"moveUp:"}, 1},
    {"moveToEndOfDocument:", {"moveDown:"}, 1},
    {"moveToBeginningOfLine:", {"scrollToBeginningOfDocument:"}, 1},
    {"moveToEndOfLine:", {"scrollToEndOfDocument:"}, 1},
    {"moveToBeginningOfLineAndModifySelection:",
     {"moveToBeginningOfDocumentAndModifySelection:", "scrollToBeginningOfDocument:"},
     2},
    {"moveToEndOfLineAndModifySelection:",
     {"moveToEndOfDocumentAndModifySelection:", "scrollToEndOfDocument:"},
     2},
    {"moveToBeginningOfDocumentAndModifySelection:", {"scrollToBeginningOfDocument:"}, 1},
    {"moveToEndOfDocumentAndModifySelection:", {"scrollToEndOfDocument:"}, 1},
    {"pageUpAndModifySelection:", {"scrollPageUp:"}, 1},
    {"pageDownAndModifySelection:", {"scrollPageDown:"}, 1},
    {"deleteWordBackward:", {"deleteBackward:"}, 1},
    {"deleteWordForward:", {"deleteForward:", "deleteBackward:"}, 2},
    // Outside text, the Delete key removes the selection as Backspace does, as on the desktop.
    {"deleteForward:", {"deleteBackward:"}, 1},
};

bool matches(const KeyBinding& binding, const Event& event) {
    if (binding.character.empty()) {
        if (event.keyCode != binding.keyCode) return false;
    } else {
        if (KeyBindings::character(event) != binding.character) return false;
    }
    // Ignored modifiers are masked out of both sides, and the rest must be equal, not merely
    // include the row's. Up with option and shift: the row for shift ignores option, so shift is
    // left on both sides and moveUpAndModifySelection: fits. Left with command and option: the
    // Left rows ignore nothing, none asks for exactly that pair, and no binding results.
    const ModifierFlags counted = anyModifier & ~binding.ignored;
    return (event.modifierFlags & counted) == (binding.modifiers & counted);
}

} // namespace

std::span<const KeyBinding> KeyBindings::standard() {
    return bindings;
}

const KeyBinding* KeyBindings::find(const Event& event, KeyBindingScope scope) {
    if (event.type != EventType::keyDown) return nullptr;
    // By reference, because the address returned must be that of the table's row and not of a loop
    // copy. Order counts: a broad row placed above a narrower one for the same key and scope would
    // hide it.
    for (const auto& binding : bindings)
        if (binding.scope == scope && matches(binding, event)) return &binding;
    return nullptr;
}

// Lower-cased so that "Z" and "z" reach the same rows: with command and shift held, the shift bit
// then picks redo: over undo:. Characters in the table must therefore be written in lower case.
// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF.
std::string KeyBindings::character(const Event& event) {
    std::string key = event.charactersIgnoringModifiers;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

std::span<const std::string_view> KeyBindings::standInsFor(foundation::Selector command) {
    // The span covers count names in the order written, and is empty for a command with no entry.
    for (const auto& entry : standIns)
        if (command.name() == entry.command) return {entry.standIns.data(), entry.count};
    return {};
}

} // namespace appkit
