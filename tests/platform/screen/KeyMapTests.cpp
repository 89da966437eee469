/*
 * Checks how a GDK key value and modifier state turn into the platform's key event: key code,
 * characters, modifier flags and whether the key counts as a function key. Two tables, one for
 * keys that act and one for keys that type, go row by row through expectKey, which calls
 * translateKey and compares the results. The last test calls translateModifiers directly with
 * combined masks. No state passes from one row or test to the next.
 */
#include <screen/KeyMap.h>

#include <gdk/gdk.h>

#include <gtest/gtest.h>

#include <string>

namespace key_map_tests {

namespace modifier = appkit::modifier;
namespace keycode = appkit::keycode;

// keyval and state are what GDK reports; the last three fields are what must come out. A keyCode
// of 0 is a real code, the one the letter a has, so a key without a platform code is written
// 0xFFFF.
struct KeyCase {
    const char* what;
    unsigned keyval;
    unsigned state;
    std::uint16_t keyCode;
    std::string characters;
    appkit::ModifierFlags modifiers;
};

// Both character fields are held to the same string, so modifiers must leave the characters alone:
// Ctrl-C has to give "c" in both and not the control character U+0003.
void expectKey(const KeyCase& c, bool function) {
    SCOPED_TRACE(c.what);
    const auto key = screen::translateKey(c.keyval, c.state);
    EXPECT_EQ(key.keyCode, c.keyCode);
    EXPECT_EQ(key.characters, c.characters);
    EXPECT_EQ(key.charactersIgnoringModifiers, c.characters);
    EXPECT_EQ(key.modifiers, c.modifiers);
    EXPECT_EQ(key.isFunctionKey, function);
}

TEST(KeyMap, keysThatMoveDeleteOrConfirmCarryThePlatformsCodeAndCharacterOnBothKeyboards) {
    // The key bindings answer these by their platform character, so that the keypad's keys do what the
    // main block's do and Shift-Tab goes back.
    const std::string up = "\xEF\x9C\x80";      // U+F700
    // UTF-8 splits the code point's bits 4, 6 and 6: U+F701 is 1111, 011100, 000001, which gives
    // the bytes EF, 9C, 81.
    const std::string down = "\xEF\x9C\x81";    // U+F701
    const std::string left = "\xEF\x9C\x82";    // U+F702
    const std::string right = "\xEF\x9C\x83";   // U+F703
    const std::string forward = "\xEF\x9C\xA8"; // U+F728
    const std::string home = "\xEF\x9C\xA9";    // U+F729
    const std::string end = "\xEF\x9C\xAB";     // U+F72B
    const std::string pageUp = "\xEF\x9C\xAC";  // U+F72C
    // U+F72D, the code point right after Page Up's.
    const std::string pageDown = "\xEF\x9C\xAD";
    // Main-block keys and their keypad twins share code and character, except Return and Enter,
    // which differ in both. Shift-Tab arrives under a key value of its own, yet must come back
    // with Tab's code and shift still set; its character \x19 tells it from a plain Tab.
    const KeyCase cases[] = {
        {"Return", GDK_KEY_Return, 0, keycode::returnKey, "\r", 0},
        {"the keypad's Enter", GDK_KEY_KP_Enter, 0, keycode::enter, "\x03", 0},
        {"Tab", GDK_KEY_Tab, 0, keycode::tab, "\t", 0},
        {"Shift-Tab, which X gives as a left tab", GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK, keycode::tab, "\x19",
         modifier::shift},
        {"Backspace", GDK_KEY_BackSpace, 0, keycode::deleteBackward, "\x7F", 0},
        {"Escape", GDK_KEY_Escape, 0, keycode::escape, "\x1B", 0},
        {"Delete", GDK_KEY_Delete, 0, keycode::deleteForward, forward, 0},
        {"the keypad's Delete", GDK_KEY_KP_Delete, 0, keycode::deleteForward, forward, 0},
        {"Home", GDK_KEY_Home, 0, keycode::home, home, 0},
        {"the keypad's Home", GDK_KEY_KP_Home, 0, keycode::home, home, 0},
        {"End", GDK_KEY_End, 0, keycode::end, end, 0},
        {"the keypad's End", GDK_KEY_KP_End, 0, keycode::end, end, 0},
        {"Page Up", GDK_KEY_Page_Up, 0, keycode::pageUp, pageUp, 0},
        {"the keypad's Page Up", GDK_KEY_KP_Page_Up, 0, keycode::pageUp, pageUp, 0},
        {"Page Down", GDK_KEY_Page_Down, 0, keycode::pageDown, pageDown, 0},
        {"the keypad's Page Down", GDK_KEY_KP_Page_Down, 0, keycode::pageDown, pageDown, 0},
        {"Up", GDK_KEY_Up, 0, keycode::upArrow, up, 0},
        {"the keypad's Up", GDK_KEY_KP_Up, 0, keycode::upArrow, up, 0},
        {"Down", GDK_KEY_Down, 0, keycode::downArrow, down, 0},
        {"the keypad's Down", GDK_KEY_KP_Down, 0, keycode::downArrow, down, 0},
        {"Left", GDK_KEY_Left, 0, keycode::leftArrow, left, 0},
        {"the keypad's Left", GDK_KEY_KP_Left, 0, keycode::leftArrow, left, 0},
        {"Right", GDK_KEY_Right, 0, keycode::rightArrow, right, 0},
        {"the keypad's Right", GDK_KEY_KP_Right, 0, keycode::rightArrow, right, 0},
        {"F1", GDK_KEY_F1, 0, keycode::f1, "\xEF\x9C\x84", 0},
        {"Shift-Down, which extends a selection", GDK_KEY_Down, GDK_SHIFT_MASK, keycode::downArrow, down,
         modifier::shift},
        {"Ctrl-Left, the platform's Command-Left", GDK_KEY_Left, GDK_CONTROL_MASK, keycode::leftArrow, left,
         modifier::command},
    };
    // Return, Tab and Escape have to count as function keys just as the arrows do, since the whole
    // table runs with function set to true.
    for (const auto& c : cases)
        expectKey(c, true);
}

TEST(KeyMap, characterKeysTypeTheirCharacterWithTheAnsiKeyCodeAndCtrlAsCommand) {
    // Command keys are matched by the character they carry, as the platform's are, and Shift is
    // already in GDK's key value.
    const KeyCase cases[] = {
        {"a", GDK_KEY_a, 0, 0, "a", 0},
        {"Shift-A", GDK_KEY_A, GDK_SHIFT_MASK, 0, "A", modifier::shift},
        {"Ctrl-C, the platform's Command-C", GDK_KEY_c, GDK_CONTROL_MASK, 8, "c", modifier::command},
        {"Ctrl-V", GDK_KEY_v, GDK_CONTROL_MASK, 9, "v", modifier::command},
        {"Ctrl-Shift-Z", GDK_KEY_Z, GDK_CONTROL_MASK | GDK_SHIFT_MASK, 6, "Z",
         modifier::command | modifier::shift},
        {"Alt-x, the platform's Option-x", GDK_KEY_x, GDK_MOD1_MASK, 7, "x", modifier::option},
        {"a with Caps Lock on", GDK_KEY_A, GDK_LOCK_MASK, 0, "A", modifier::capsLock},
        {"Space", GDK_KEY_space, 0, keycode::space, " ", 0},
        {"the digit 1", GDK_KEY_1, 0, 18, "1", 0},
        {"a comma", GDK_KEY_comma, 0, 43, ",", 0},
        // A key of another keyboard has no key of the platform's; its character says what it is.
        {"e acute", GDK_KEY_eacute, 0, 0xFFFF, "\xC3\xA9", 0},
        {"a modifier pressed alone, which types nothing", GDK_KEY_Shift_L, GDK_SHIFT_MASK, 0xFFFF, "",
         modifier::shift},
    };
    // False holds for the rows with 0xFFFF too: lacking a platform key code does not make a key a
    // function key.
    for (const auto& c : cases)
        expectKey(c, false);
}

TEST(KeyMap, modifiersOtherThanShiftCapsLockCtrlAndAltAreDropped) {
    // The masks are combined in one call, so each flag has to be translated independently of the
    // others.
    EXPECT_EQ(screen::translateModifiers(GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_LOCK_MASK),
              modifier::shift | modifier::command | modifier::option | modifier::capsLock);
    // The pointer's buttons and Num Lock (Mod2) come with many key presses and mean nothing to a binding.
    EXPECT_EQ(screen::translateModifiers(GDK_BUTTON1_MASK | GDK_MOD2_MASK | GDK_SUPER_MASK), 0u);
}

} // namespace key_map_tests
