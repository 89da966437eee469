/*
 * Checks how TextGeometry maps between byte indexes in a text and places on screen, in both
 * directions. The tests lay out short strings, then compare caret positions with separately
 * measured widths and turn points back into indexes. Indexes count UTF-8 bytes, and the expected
 * values follow from the positions of letters, spaces and newlines in each string.
 */
#include <graphics/AttributedString.h>
#include <graphics/Font.h>
#include <graphics/TextGeometry.h>

#include <gtest/gtest.h>

#include <string>

namespace text_geometry_tests {

using namespace graphics;

namespace {

// The natural alignment and word wrapping defaults let most tests pass just the text; the 13-point
// system font is fixed, so widths measured through this helper are comparable.
AttributedString line(std::string_view value, LineBreakMode mode = LineBreakMode::byWordWrapping,
                      TextAlignment alignment = TextAlignment::natural) {
    ParagraphStyle style;
    style.lineBreakMode = mode;
    style.alignment = alignment;
    return AttributedString(value, {.font = Font::systemFont(13), .paragraphStyle = style});
}

} // namespace

TEST(TextGeometry, caretsStandBetweenTheGlyphsAsTheTextMeasures) {
    // The caret after "Hel" stands where "Hel" alone ends, and a click there lands on it.
    TextGeometry geometry(line("Hello"), {0, 0});
    ASSERT_EQ(geometry.lines().size(), 1u);
    EXPECT_EQ(geometry.caretRect(0).x(), 0);
    // Measuring the prefix by itself gives an expected position that does not come from the
    // geometry under test.
    EXPECT_NEAR(geometry.caretRect(3).x(), line("Hel").size().width, 0.01);
    EXPECT_NEAR(geometry.caretRect(5).x(), line("Hello").size().width, 0.01);
    EXPECT_EQ(geometry.caretRect(3).height(), geometry.lines()[0].height);
    // A point 0.4 right of the caret is still nearer to it than to the next one; points outside
    // the line clamp to its first or last index.
    EXPECT_EQ(geometry.index({geometry.caretRect(3).x() + 0.4, 5}), 3u);
    EXPECT_EQ(geometry.index({-20, 5}), 0u);
    EXPECT_EQ(geometry.index({500, 5}), 5u);
    EXPECT_EQ(geometry.caretIndexes(), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
}

TEST(TextGeometry, aLetterWithItsAccentIsOneCaretPlace) {
    // The accent is a separate code point of two bytes after the one-byte "e", so the cluster
    // fills bytes 0 to 2 and "t" starts at 3.
    TextGeometry geometry(line("e\xCC\x81t"), {0, 0});
    EXPECT_EQ(geometry.caretIndexes(), (std::vector<std::size_t>{0, 3, 4}));
    EXPECT_EQ(geometry.caretRect(1).x(), geometry.caretRect(0).x()) << "inside the cluster: before it";
}

TEST(TextGeometry, wrappedAndBrokenLinesEachHoldTheirCaretsAndSelections) {
    auto text = line("one two three\nfour");
    // The 2 points of slack let "one two" fit while "three" must wrap.
    double width = line("one two").size().width + 2;
    TextGeometry geometry(text, {width, 0});
    ASSERT_EQ(geometry.lines().size(), 3u);
    // "one two " takes bytes 0 to 7, "three" 8 to 12, the newline 13, and "four" 14 to 17, which
    // gives the starts 0, 8 and 14 and the end 18.
    EXPECT_EQ(geometry.lines()[0].start, 0u);
    EXPECT_EQ(geometry.lines()[1].start, 8u);
    EXPECT_EQ(geometry.lines()[2].start, 14u);
    EXPECT_GT(geometry.caretRect(9).y(), geometry.caretRect(2).y());
    EXPECT_EQ(geometry.lineOf(8), 1u) << "a wrap's index shows at the next line's start";
    // A click past a wrapped line's end stays on that line.
    auto end = geometry.index(0, 1000);
    EXPECT_EQ(geometry.lineOf(end), 0u);
    EXPECT_EQ(geometry.index({1000, geometry.lines()[2].top + 2}), 18u);
    // A selection across the break: one rectangle a line, the break shown as room past the line.
    auto rects = geometry.selectionRects(10, 6);
    // Ten plus six ends at 16: the selection holds "ree", the newline and "fo", hence two lines.
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_GT(rects[0].maxX(), geometry.caretRect(13).x());
    EXPECT_EQ(rects[1].x(), 0);
    EXPECT_NEAR(rects[1].maxX(), geometry.caretRect(16).x(), 0.01);
}

TEST(TextGeometry, anEmptyTextHasOneCaretWhereItsAlignmentPutsIt) {
    ParagraphStyle right;
    right.alignment = TextAlignment::right;
    TextAttributes typing{.font = Font::systemFont(20), .paragraphStyle = right};
    // With no characters to take attributes from, the font and alignment come from the typing
    // attributes, the last argument.
    TextGeometry geometry(AttributedString(""), {100, 30}, DrawingOptions::usesLineFragmentOrigin, typing);
    // Right alignment in a box 100 wide puts the caret at its right edge.
    EXPECT_EQ(geometry.caretRect(0).x(), 100);
    EXPECT_NEAR(geometry.caretRect(0).height(),
                Font::systemFont(20).ascender() - Font::systemFont(20).descender(), 0.01);
    EXPECT_EQ(geometry.index({3, 3}), 0u);
    // A clipped line keeps to its box by its alignment, as it is drawn.
    TextGeometry centred(line("ab", LineBreakMode::byClipping, TextAlignment::center), {100, 0});
    // Half of the room left over by "ab" stands before the text.
    EXPECT_NEAR(centred.caretRect(0).x(), (100 - line("ab").size().width) / 2, 0.01);
}

} // namespace text_geometry_tests
