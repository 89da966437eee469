#include <graphics/UTF8.h>

#include <gtest/gtest.h>

#include <string_view>

namespace utf8_tests {

// Text from files goes through the decoder byte by byte: every form of a code point reads whole, and a
// broken one reads as U+FFFD one byte long, so that the reader always moves on.
TEST(UTF8, readsEachLengthWholeAndABrokenSequenceAsOneReplacementByte) {
    struct Case {
        const char* name;
        std::string_view text;
        char32_t codePoint;
        std::size_t length;
    };
    const Case cases[] = {
        {"ASCII", "a", U'a', 1},
        {"two bytes", "\xC3\xA9", U'\u00E9', 2},
        {"three bytes", "\xE2\x82\xAC", U'\u20AC', 3},
        {"four bytes", "\xF0\x9F\x93\xB7", U'\U0001F4F7', 4},
        {"a lone continuation byte", "\x80", 0xFFFD, 1},
        {"a lead byte no form has", "\xF8\x88\x80\x80\x80", 0xFFFD, 1},
        {"cut off at the end", "\xE2\x82", 0xFFFD, 1},
        {"a lead byte followed by ASCII", "\xC3(", 0xFFFD, 1},
        {"a bad third byte", "\xF0\x9F\x41\xB7", 0xFFFD, 1},
    };
    for (const auto& c : cases) {
        const auto [codePoint, length] = graphics::decodeUTF8(c.text, 0);
        EXPECT_EQ(codePoint, c.codePoint) << c.name;
        EXPECT_EQ(length, c.length) << c.name;
    }
    // At an offset inside the text, the sequence there is read, and one that runs past the end is broken.
    EXPECT_EQ(graphics::decodeUTF8("ab\xC3\xA9", 2), std::make_pair(char32_t{0xE9}, std::size_t{2}));
    EXPECT_EQ(graphics::decodeUTF8("ab\xC3", 2), std::make_pair(char32_t{0xFFFD}, std::size_t{1}));
}

} // namespace utf8_tests
