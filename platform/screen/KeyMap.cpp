/*
 * Turns a GDK key value and modifier state into a DesktopKey. translateKey first searches a table
 * of keys that move, delete or confirm, where the row gives both key code and character. Any other
 * key is converted to Unicode by GDK, and its key code is looked up from that character. Modifiers
 * are translated separately and do not alter the characters.
 */
#include "KeyMap.h"

#include <gdk/gdk.h>

#include <cctype>

namespace screen {

namespace {

// The platform's function-key characters (private-use code points), as its key events carry them.
constexpr char32_t upArrowCharacter = 0xF700;
constexpr char32_t downArrowCharacter = 0xF701;
constexpr char32_t leftArrowCharacter = 0xF702;
constexpr char32_t rightArrowCharacter = 0xF703;
constexpr char32_t deleteForwardCharacter = 0xF728;
constexpr char32_t homeCharacter = 0xF729;
constexpr char32_t endCharacter = 0xF72B;
constexpr char32_t pageUpCharacter = 0xF72C;
constexpr char32_t pageDownCharacter = 0xF72D;
constexpr char32_t f1Character = 0xF704;

// GLib returns the number of bytes and writes no terminator, so the string is built from that
// length. For example, 0xF700 becomes the three bytes EF 9C 80.
std::string utf8(char32_t c) {
    char buffer[8] = {};
    const int length = g_unichar_to_utf8(static_cast<gunichar>(c), buffer);
    return std::string(buffer, static_cast<std::size_t>(length));
}

struct FunctionKey {
    unsigned keyval;
    std::uint16_t keyCode;
    char32_t character;
};

// Searched by exact key value. GDK gives the keypad's keys values of their own, so they need their
// own rows. Shift+Tab arrives as ISO_Left_Tab: it keeps Tab's key code, but its character 0x19
// tells it from a plain Tab.
constexpr FunctionKey functionKeys[] = {
    {GDK_KEY_Return, appkit::keycode::returnKey, U'\r'},
    {GDK_KEY_KP_Enter, appkit::keycode::enter, 0x03},
    {GDK_KEY_Tab, appkit::keycode::tab, U'\t'},
    {GDK_KEY_ISO_Left_Tab, appkit::keycode::tab, 0x19},
    {GDK_KEY_BackSpace, appkit::keycode::deleteBackward, 0x7F},
    {GDK_KEY_Escape, appkit::keycode::escape, 0x1B},
    {GDK_KEY_Delete, appkit::keycode::deleteForward, deleteForwardCharacter},
    {GDK_KEY_KP_Delete, appkit::keycode::deleteForward, deleteForwardCharacter},
    {GDK_KEY_Home, appkit::keycode::home, homeCharacter},
    {GDK_KEY_KP_Home, appkit::keycode::home, homeCharacter},
    {GDK_KEY_End, appkit::keycode::end, endCharacter},
    {GDK_KEY_KP_End, appkit::keycode::end, endCharacter},
    {GDK_KEY_Page_Up, appkit::keycode::pageUp, pageUpCharacter},
    {GDK_KEY_KP_Page_Up, appkit::keycode::pageUp, pageUpCharacter},
    {GDK_KEY_Page_Down, appkit::keycode::pageDown, pageDownCharacter},
    {GDK_KEY_KP_Page_Down, appkit::keycode::pageDown, pageDownCharacter},
    {GDK_KEY_Left, appkit::keycode::leftArrow, leftArrowCharacter},
    {GDK_KEY_KP_Left, appkit::keycode::leftArrow, leftArrowCharacter},
    {GDK_KEY_Right, appkit::keycode::rightArrow, rightArrowCharacter},
    {GDK_KEY_KP_Right, appkit::keycode::rightArrow, rightArrowCharacter},
    {GDK_KEY_Down, appkit::keycode::downArrow, downArrowCharacter},
    {GDK_KEY_KP_Down, appkit::keycode::downArrow, downArrowCharacter},
    {GDK_KEY_Up, appkit::keycode::upArrow, upArrowCharacter},
    {GDK_KEY_F1, appkit::keycode::f1, f1Character},
    {GDK_KEY_KP_Up, appkit::keycode::upArrow, upArrowCharacter},
};

// The platform's virtual key codes of the ANSI keyboard's character keys, by the character unshifted.
std::uint16_t characterKeyCode(char32_t c) {
    static constexpr struct {
        char key;
        std::uint16_t code;
    } codes[] = {
        {'a', 0},   {'s', 1},  {'d', 2},  {'f', 3},  {'h', 4},  {'g', 5},   {'z', 6},  {'x', 7},
        {'c', 8},   {'v', 9},  {'b', 11}, {'q', 12}, {'w', 13}, {'e', 14},  {'r', 15}, {'y', 16},
        {'t', 17},  {'1', 18}, {'2', 19}, {'3', 20}, {'4', 21}, {'6', 22},  {'5', 23}, {'=', 24},
        {'9', 25},  {'7', 26}, {'-', 27}, {'8', 28}, {'0', 29}, {']', 30},  {'o', 31}, {'u', 32},
        {'[', 33},  {'i', 34}, {'p', 35}, {'l', 37}, {'j', 38}, {'\'', 39}, {'k', 40}, {';', 41},
        {'\\', 42}, {',', 43}, {'/', 44}, {'n', 45}, {'m', 46}, {'.', 47},  {' ', 49}, {'`', 50},
    };
    // The table holds ASCII only, and the test also keeps tolower within its valid range. 'A' and
    // 'a' both give 0, which is therefore a real key code and cannot mean "none"; 'é' (233) skips
    // the table and gives 0xFFFF.
    if (c < 128) {
        const char lower = static_cast<char>(std::tolower(static_cast<int>(c)));
        for (const auto& entry : codes)
            if (entry.key == lower) return entry.code;
    }
    // A character of another keyboard: no key of the platform's; the characters say what it is.
    return 0xFFFF;
}

} // namespace

// Bits not named here, such as those for held mouse buttons, are dropped. Ctrl with Shift gives
// command and shift together.
appkit::ModifierFlags translateModifiers(unsigned state) {
    appkit::ModifierFlags flags = 0;
    if (state & GDK_SHIFT_MASK) flags |= appkit::modifier::shift;
    if (state & GDK_LOCK_MASK) flags |= appkit::modifier::capsLock;
    if (state & GDK_CONTROL_MASK) flags |= appkit::modifier::command;
    if (state & GDK_MOD1_MASK) flags |= appkit::modifier::option;
    return flags;
}

DesktopKey translateKey(unsigned keyval, unsigned state) {
    DesktopKey press;
    // Set before the table is searched, because a key found there returns early and must carry its
    // modifiers too.
    press.modifiers = translateModifiers(state);
    for (const auto& key : functionKeys) {
        if (key.keyval != keyval) continue;
        press.keyCode = key.keyCode;
        press.characters = utf8(key.character);
        press.charactersIgnoringModifiers = press.characters;
        press.isFunctionKey = true;
        return press;
    }
    // For example, Ctrl+Shift+A arrives as the key value of 'A': key code 0, "A" in both strings,
    // and the modifiers command and shift.
    const char32_t c = gdk_keyval_to_unicode(keyval);
    press.keyCode = characterKeyCode(c);
    // A key that types nothing, such as Shift alone, leaves with both strings empty and the key
    // code 0xFFFF.
    if (c == 0) return press;
    press.charactersIgnoringModifiers = utf8(c);
    // Command (Ctrl) keys carry the key's character, as the platform's do; GDK's keyval is already the
    // shifted one when Shift is down.
    press.characters = press.charactersIgnoringModifiers;
    return press;
}

} // namespace screen
