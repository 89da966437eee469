/*
 * Runs printf-style formatting over tables of format, arguments and expected text. One table holds
 * calls whose arguments fit, a second holds mismatches that must still give a readable string, and
 * a last test repeats a few conversions under a locale. The results are compared as whole strings,
 * and in the two tables the format is printed when a row fails.
 */
#include <foundation/StringFormat.h>

#include <gtest/gtest.h>

using foundation::FormatArgument;
using foundation::Locale;

TEST(StringFormat, Placeholders) {
    struct Case {
        const char* format;
        std::vector<FormatArgument> arguments;
        std::string expected;
    };
    // The value 2.25 is exact in binary, so one decimal is a tie that goes to the even digit:
    // "%5.1f" gives 2.2, then two spaces fill the width of 5.
    const std::vector<Case> cases = {
        {"Hello %@", {"World"}, "Hello World"},
        {"%s and %@", {"a", "b"}, "a and b"},
        {"%d files, %ld bytes, %i, %u", {3, 1234567890123LL, -4, 7}, "3 files, 1234567890123 bytes, -4, 7"},
        {"%lld %zd %lu %qd", {1, 2, 3, 4}, "1 2 3 4"},
        {"%.2f|%f|%5.1f|%-6.1f|", {3.14159, 0.5, 2.25, 1.0}, "3.14|0.500000|  2.2|1.0   |"},
        {"%05d|%-4d|%+d|%x|%X|%o", {42, 7, 5, 255, 255, 8}, "00042|7   |+5|ff|FF|10"},
        {"100%% sure", {}, "100% sure"},
        {"%2$@ before %1$@", {"one", "two"}, "two before one"},
        {"%1$@ again %1$@", {"x"}, "x again x"},
        {"%.3@", {"abcdef"}, "abc"},
        {"%c", {0x00E9}, "é"},
        {"%e", {12345.678}, "1.234568e+04"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(foundation::format(c.format, c.arguments), c.expected) << c.format;
}

// Format strings come from a table that people edit; a mismatch must give readable text, never a crash.
TEST(StringFormat, MismatchedArgumentsAreFormattedSafely) {
    struct Case {
        const char* format;
        std::vector<FormatArgument> arguments;
        std::string expected;
    };
    // Precision counts bytes: "é" takes two, so "%.2s" of "éa" keeps "é" and drops "a". The capped
    // width gives 1023 spaces and one digit, a field of 1024. Strings holding a zero byte need
    // their length passed, since a plain literal would end at "a".
    const std::vector<Case> cases = {
        {"Missing %@ here", {}, "Missing %@ here"},
        {"%@ and %d", {"a"}, "a and %d"},
        {"%3$@", {"a", "b"}, "%3$@"},
        {"%0$@", {"a"}, "%0$@"},
        {"%@ of %@", {5, 2.5}, "5 of 2.5"},     // numbers for text
        {"%d items", {"many"}, "many items"},   // text for a number
        {"%d", {3.99}, "3"},                    // truncated toward zero
        {"%d", {1e300}, "9223372036854775807"}, // clamped
        {"%.1f", {2}, "2.0"},                   // integers convert
        {"%k and %*d", {1, 2}, "%k and %*d"},   // unknown conversions stay as written
        {"ends with %", {1}, "ends with %"},
        {"%l", {1}, "%l"},
        {"%c", {-1}, "\xEF\xBF\xBD"},
        {"%99999999999d|", {1}, std::string(1023, ' ') + "1|"}, // width is capped
        {"%s", {std::string("a\0b", 3)}, std::string("a\0b", 3)},
        {"%.2s", {"éa"}, "é"}, // never cuts a character in half
    };
    for (const auto& c : cases)
        EXPECT_EQ(foundation::format(c.format, c.arguments), c.expected) << c.format;
}

TEST(StringFormat, LocalizedFormatUsesTheLocalesMarks) {
    EXPECT_EQ(foundation::localizedFormat("%d files", {1234567}, Locale("en_US")), "1,234,567 files");
    EXPECT_EQ(foundation::localizedFormat("%.2f", {1234.5}, Locale("de_DE")), "1.234,50");
    EXPECT_EQ(foundation::localizedFormat("%@: %d", {"n", 5}, Locale("fr_FR")), "n: 5");
    // Hexadecimal output takes no grouping or decimal marks, whatever the locale.
    EXPECT_EQ(foundation::localizedFormat("%x", {255}, Locale("de_DE")), "ff");
}
