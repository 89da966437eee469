/*
 * Checks cursor movement and word selection in UTF-8 text, where positions are byte offsets. One
 * mixed sample is walked by character and by word in both directions, and a second sample holds an
 * invalid byte.
 */
#include <foundation/TextBoundaries.h>

#include <gtest/gtest.h>

#include <string>

namespace text_boundaries_tests {

using foundation::Range;
using foundation::TextBoundaries;

TEST(TextBoundaries, charactersAreWholeClustersAndWordsSkipSpacesAndMarks) {
    // "é" as e and a combining accent, then a word with an apostrophe and a number after a comma.
    const std::string text = "e\xCC\x81t\xC3\xA9 l'eau, 42";
    // Bytes of the sample: e 0, accent 1-2, t 3, é 4-5, space 6, l'eau 7-11, comma 12, space 13,
    // 42 at 14-15, so the size is 16. The first cluster therefore ends at 3.
    EXPECT_EQ(TextBoundaries::nextCharacter(text, 0), 3u);
    EXPECT_EQ(TextBoundaries::previousCharacter(text, 3), 0u);
    EXPECT_EQ(TextBoundaries::nextCharacter(text, 4), 6u) << "a precomposed letter is two bytes";
    EXPECT_EQ(TextBoundaries::nextCharacter(text, text.size()), text.size());
    EXPECT_EQ(TextBoundaries::previousCharacter(text, 0), 0u);
    struct Case {
        std::size_t from;
        std::size_t nextEnd;
        std::size_t previousStart;
    };
    // Words: "été" 0-6, "l'eau" 7-12, "42" 14-16.
    const Case cases[] = {{0, 6, 0},  {3, 6, 0},   {6, 12, 0},  {7, 12, 0},
                          {9, 12, 7}, {12, 16, 7}, {13, 16, 7}, {16, 16, 14}};
    // From 12, just after "l'eau", the next end skips the comma and space to 16, and the previous
    // start is 7.
    for (const auto& c : cases) {
        EXPECT_EQ(TextBoundaries::nextWordEnd(text, c.from), c.nextEnd) << c.from;
        EXPECT_EQ(TextBoundaries::previousWordStart(text, c.from), c.previousStart) << c.from;
    }
    // A Range is a start and a length, so bytes 7 up to 12 are {7, 5}.
    EXPECT_EQ(TextBoundaries::wordRange(text, 8), (Range{7, 5}));
    EXPECT_EQ(TextBoundaries::wordRange(text, 6), (Range{6, 1})) << "the space between two words";
    EXPECT_EQ(TextBoundaries::wordRange(text, text.size()), (Range{14, 2})) << "at the end, the last word";
    EXPECT_EQ(TextBoundaries::wordRange("", 0), (Range{0, 0}));
}

TEST(TextBoundaries, brokenTextMovesAByteAtATimeWhereItIsBroken) {
    // The literal is split because "b" is a hex digit and would be read as part of the \xFF
    // escape.
    const std::string text = "a\xFF"
                             "b";
    EXPECT_EQ(TextBoundaries::nextCharacter(text, 1), 2u);
    EXPECT_EQ(TextBoundaries::previousCharacter(text, 3), 2u);
    // The invalid byte is not part of a word, so the word "a" ends at 1.
    EXPECT_EQ(TextBoundaries::nextWordEnd(text, 0), 1u);
}

} // namespace text_boundaries_tests
