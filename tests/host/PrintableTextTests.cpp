// What the command prints of a photo stays on its line and cannot drive the terminal.
#include "host/PrintableText.h"

#include <gtest/gtest.h>

#include <string>

TEST(PrintableText, escapesWhatWouldDriveTheTerminalOrBreakTheLine) {
    struct Case {
        const char* name;
        std::string text;
        std::string printed;
    };
    // The NUL row passes a length of 4, since a plain literal would end at the NUL. In the UTF-8
    // row, \xc3 lacks its continuation byte, so it alone is escaped and the "(" after it survives.
    const Case cases[] = {
        {"plain text", "Velloran 1/250 s", "Velloran 1/250 s"},
        {"accents and symbols", "Caf\u00e9 \u00b0 \u2014 \u6771\u4eac \U0001F600",
         "Caf\u00e9 \u00b0 \u2014 \u6771\u4eac \U0001F600"},
        {"line breaks that would forge rows", "a\nMake: Forged\r\n== Forged",
         "a\\nMake: Forged\\r\\n== Forged"},
        {"a tab", "a\tb", "a\\tb"},
        {"a title and a cleared screen", "\x1b]0;owned\x07\x1b[2J", "\\e]0;owned\\x07\\e[2J"},
        {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        {"a C1 control sequence introducer", "\u009b31m", "\\u{9b}31m"},
        {"Unicode line and paragraph separators", "a\u2028b\u2029c", "a\\u{2028}b\\u{2029}c"},
        {"marks that reorder the line", "\u202eevil\u2066x\u2069", "\\u{202e}evil\\u{2066}x\\u{2069}"},
        {"a backslash, so escapes stay unambiguous", "C:\\n", "C:\\\\n"},
        {"bytes that are not UTF-8", "a\xff\xc3(\xe2\x82", "a\\xff\\xc3(\\xe2\\x82"},
        {"an overlong form and a surrogate", "\xc0\xaf\xed\xa0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"},
        {"nothing", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::printable(c.text), c.printed) << c.name;
}
