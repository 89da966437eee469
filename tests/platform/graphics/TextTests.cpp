/*
 * Checks fonts, text measuring and attributed strings against the DejaVu files the library draws
 * with. Font tests compare names, traits and metrics; measuring tests compare sizes with the
 * font's line height or with other measured texts, so few absolute widths are needed; string tests
 * check how attribute runs split, merge and clip. Ranges are a start and a length in UTF-8 bytes.
 */
#include <graphics/AttributedString.h>
#include <graphics/Font.h>

#include <gtest/gtest.h>

#include <cmath>

namespace text_tests {

using namespace graphics;

namespace {

// Sets a paragraph style on the whole string, so that the truncation test can change the line
// break mode while the others keep word wrapping.
AttributedString text(std::string_view value, Font font = Font::systemFont(13),
                      LineBreakMode mode = LineBreakMode::byWordWrapping) {
    ParagraphStyle style;
    style.lineBreakMode = mode;
    return AttributedString(value,
                            {.font = font, .foregroundColor = Color::labelColor(), .paragraphStyle = style});
}

// With this option the rectangle's origin is the top of the first line; without it, the baseline.
constexpr DrawingOptions kFragments = DrawingOptions::usesLineFragmentOrigin;
constexpr double kUnit = 1.0 / 1024; // Pango's unit: layout sizes are whole multiples of it

} // namespace

TEST(Font, SystemSizesWeightsAndTraits) {
    EXPECT_EQ(Font::systemFontSize(ControlSize::regular), 13);
    EXPECT_EQ(Font::systemFontSize(ControlSize::small), 11);
    EXPECT_EQ(Font::systemFontSize(ControlSize::mini), 9);
    EXPECT_EQ(Font::systemFont(ControlSize::small, FontWeight::semibold).pointSize, 11);
    EXPECT_EQ(Font::labelFontSize(), 10);

    Font regular = Font::systemFont(13);
    // Asking for no traits must give an equal value back, not merely a similar font.
    EXPECT_EQ(regular.withTraits(FontTrait::none), regular);
    EXPECT_EQ(regular.withTraits(FontTrait::bold).fontName(), "DejaVuSans-Bold");
    EXPECT_EQ(regular.withTraits(FontTrait::italic).fontName(), "DejaVuSans-Oblique");
    // Traits add up: italic on a bold font keeps the bold.
    EXPECT_EQ(Font::boldSystemFont(13).withTraits(FontTrait::italic).fontName(), "DejaVuSans-BoldOblique");
    // A size of 0 asks for the default size, which is 12 for the user font as the next check
    // shows.
    EXPECT_EQ(Font::userFixedPitchFont(0).fontName(), "DejaVuSansMono");
    EXPECT_EQ(Font::userFont(0).pointSize, 12);
    // Semibold is the lightest weight shown to count as bold; medium, one step below, does not.
    EXPECT_TRUE(Font::systemFont(13, FontWeight::semibold).isBold());
    EXPECT_FALSE(Font::systemFont(13, FontWeight::medium).isBold());
    // A weight must survive the trip to its number and back.
    EXPECT_EQ(fontWeightFromValue(fontWeightValue(FontWeight::heavy)), FontWeight::heavy);
}

TEST(Font, NamedFontsDrawWithThePinnedFacesAndKeepTheirNames) {
    struct Row {
        const char* name;
        const char* fontName;
        const char* file;
        bool bold;
    };
    // fontName is the name the font reports and file is the face it draws with. "Menlo" reports
    // "Menlo-Regular" yet draws with DejaVuSansMono.ttf.
    const Row rows[] = {
        {"Menlo", "Menlo-Regular", "DejaVuSansMono.ttf", false},
        {"Menlo-Bold", "Menlo-Bold", "DejaVuSansMono-Bold.ttf", true},
        {"DejaVuSansMono-Bold", "DejaVuSansMono-Bold", "DejaVuSansMono-Bold.ttf", true},
        {"DejaVuSans", "DejaVuSans", "DejaVuSans.ttf", false},
    };
    for (const auto& row : rows) {
        auto font = Font::named(row.name, 12);
        // Named gives an optional, so the test has to stop here before the pointer access below on
        // an unknown name.
        ASSERT_TRUE(font) << row.name;
        EXPECT_EQ(font->fontName(), row.fontName) << row.name;
        EXPECT_EQ(font->pointSize, 12) << row.name;
        EXPECT_EQ(font->isBold(), row.bold) << row.name;
        EXPECT_TRUE(font->filePath().ends_with(row.file)) << row.name << ": " << font->filePath();
    }
    EXPECT_TRUE(Font::named("Menlo-Bold", 12)->isFixedPitch());
    EXPECT_EQ(Font::named("Menlo", 12)->familyName(), "Menlo");
    EXPECT_NE(Font::named("Menlo", 12), Font::monospacedSystemFont(12)); // the name is part of the value
    // Both draw with the same face, so their heights agree even though the values differ.
    EXPECT_EQ(Font::named("Menlo", 12)->lineHeight(), Font::monospacedSystemFont(12).lineHeight());
    EXPECT_EQ(Font::named("Comic Sans", 12), std::nullopt);
    EXPECT_EQ(Font::named("menlo-bold", 12), std::nullopt); // names are exact
}

TEST(Font, MetricsComeFromThePinnedFile) {
    Font font = Font::systemFont(13);
    EXPECT_EQ(font.filePath(), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    FontMetrics m = font.metrics();
    EXPECT_GT(m.ascender, 0);
    // The descender is measured upwards from the baseline, so it is negative and must be
    // subtracted, not added, to get a height.
    EXPECT_LT(m.descender, 0);
    EXPECT_GE(m.leading, 0);
    EXPECT_GT(m.xHeight, 0);
    EXPECT_LT(m.xHeight, m.capHeight);
    EXPECT_LT(m.capHeight, m.ascender);
    // At 13 points this is 13 * 1.164, about 15.13.
    EXPECT_NEAR(m.lineHeight(), 13 * 1.164, 0.05) << "DejaVu Sans is about 1.16 em high";
    // Metrics scale linearly with the size and are not rounded to whole points; rounding would
    // break the 1e-9 tolerance.
    EXPECT_NEAR(Font::systemFont(26).lineHeight(), 2 * m.lineHeight(), 1e-9);
}

TEST(TextMeasuring, WidthsAreStableAndFollowSizeAndWeight) {
    double hello13 = text("Hello").size().width;
    EXPECT_EQ(text("Hello").size().width, hello13) << "the same text measures the same twice";
    // A loose range that catches a wrong unit or scale without tying the test to an exact advance.
    EXPECT_GT(hello13, 20);
    EXPECT_LT(hello13, 50);
    EXPECT_GT(text("Hello", Font::systemFont(20)).size().width, hello13);
    EXPECT_GT(text("Hello", Font::boldSystemFont(13)).size().width, hello13);
    EXPECT_EQ(text("Hello", Font::systemFont(13).withTraits(FontTrait::italic)).size().width, hello13)
        << "slanting keeps advances";
    // Digits of equal width keep changing numbers from shifting, so four narrow-looking ones must
    // measure exactly like four eights.
    EXPECT_EQ(text("1111", Font::monospacedDigitSystemFont(13)).size().width,
              text("8888", Font::monospacedDigitSystemFont(13)).size().width);
    EXPECT_EQ(AttributedString("").size(), Size());
}

TEST(TextMeasuring, OneLineIsOneLineHigh) {
    Font font = Font::systemFont(13);
    Rect bounds = text("Hello world", font).boundingRect({1000, 1000}, kFragments);
    EXPECT_EQ(bounds.origin, Point());
    // The layout rounds to Pango units while the font's metrics do not, hence a tolerance of two
    // units.
    EXPECT_NEAR(bounds.height(), font.lineHeight(), 2 * kUnit);
    EXPECT_NEAR(bounds.width(), text("Hello world", font).size().width, kUnit);

    Rect baseline = text("Hello", font).boundingRect({1000, 1000}, DrawingOptions::none);
    // The box starts at the descender, below the baseline, so y is negative.
    EXPECT_NEAR(baseline.y(), font.descender(), 2 * kUnit)
        << "without line fragments the origin is the baseline";
}

TEST(TextMeasuring, WrappingAndTruncation) {
    AttributedString paragraph = text("The quick brown fox jumps over the lazy dog again and again");
    double lineHeight = Font::systemFont(13).lineHeight();
    // A width of 10000 is ample for the paragraph and gives the one-line case the narrower boxes
    // are compared with.
    Rect wide = paragraph.boundingRect({10000, 1e6}, kFragments);
    Rect narrow = paragraph.boundingRect({120, 1e6}, kFragments);
    Rect narrower = paragraph.boundingRect({60, 1e6}, kFragments);
    EXPECT_NEAR(wide.height(), lineHeight, 2 * kUnit);
    // More than 2.5 line heights means at least three lines.
    EXPECT_GT(narrow.height(), 2.5 * lineHeight);
    EXPECT_GT(narrower.height(), narrow.height());
    EXPECT_LE(narrow.width(), 120);
    EXPECT_NEAR(std::fmod(narrow.height(), lineHeight), 0, 0.01) << "whole lines";

    AttributedString truncated = text("The quick brown fox jumps over the lazy dog", Font::systemFont(13),
                                      LineBreakMode::byTruncatingTail);
    Rect tail = truncated.boundingRect({80, 1e6}, kFragments);
    // The height limit of 1e6 would allow many lines, so it is the truncating mode that holds this
    // to one.
    EXPECT_NEAR(tail.height(), lineHeight, 2 * kUnit) << "tail truncation keeps one line";
    EXPECT_LE(tail.width(), 80);

    // A limited height keeps whole lines only, at least one.
    Rect twoLines = paragraph.boundingRect({120, 2.5 * lineHeight}, kFragments);
    // Room for 2.5 lines gives two; the half line is dropped.
    EXPECT_NEAR(twoLines.height(), 2 * lineHeight, 0.01);
    Rect tiny = paragraph.boundingRect({120, 1}, kFragments);
    // A height of 1 is less than a line, and the first line is still kept.
    EXPECT_NEAR(tiny.height(), lineHeight, 0.01);
    Rect lastTruncated = paragraph.boundingRect({120, 2.5 * lineHeight},
                                                kFragments | DrawingOptions::truncatesLastVisibleLine);
    // Truncating the last visible line changes what it shows, not how many lines fit.
    EXPECT_NEAR(lastTruncated.height(), 2 * lineHeight, 0.01);

    // A word longer than the width breaks inside it rather than overflowing.
    Rect longWord = text("Supercalifragilisticexpialidocious").boundingRect({50, 1e6}, kFragments);
    EXPECT_LE(longWord.width(), 50);
    // There is no space to wrap at, so more than two lines can come only from breaks within the
    // word.
    EXPECT_GT(longWord.height(), 2 * lineHeight);

    // No width limit: no wrapping.
    EXPECT_NEAR(paragraph.boundingRect({0, 0}, kFragments).height(), lineHeight, 2 * kUnit);
}

TEST(TextMeasuring, NewlinesStartLines) {
    double lineHeight = Font::systemFont(13).lineHeight();
    // Size sets no width, so these three lines come from the newlines alone.
    EXPECT_NEAR(text("one\ntwo\nthree").size().height, 3 * lineHeight, 0.01);
    EXPECT_NEAR(text("one\ntwo").boundingRect({500, 1e6}, kFragments).height(), 2 * lineHeight, 0.01);
}

TEST(AttributedString, RunsCoverTheTextAndMerge) {
    AttributedString string("Hello world", {.font = Font::systemFont(13)});
    // Bytes 6 to 10 are "world". The attributes given hold just a colour, and the font already
    // there must stay.
    string.addAttributes({.foregroundColor = Color::controlAccentColor()}, {6, 5});
    ASSERT_EQ(string.runs().size(), 2u);
    EXPECT_EQ(string.runs()[1].range, (TextRange{6, 5}));
    EXPECT_EQ(string.runs()[1].attributes.font, Font::systemFont(13)) << "adding keeps other attributes";
    // Receives the extent of the run that holds the index asked for: index 7 lies inside {6, 5}.
    TextRange effective;
    EXPECT_EQ(string.attributes(7, &effective).foregroundColor, Color::controlAccentColor());
    EXPECT_EQ(effective, (TextRange{6, 5}));

    // This gives "Hello " the same font and colour as "world", so the two runs become one.
    string.addAttributes({.foregroundColor = Color::controlAccentColor()}, {0, 6});
    EXPECT_EQ(string.runs().size(), 1u) << "equal neighbours merge";

    // Setting replaces where adding merges: from byte 3 on, font and colour are both dropped. The
    // text has 11 bytes, so a length of 1000 is cut to 8.
    string.setAttributes({}, {3, 1000});
    ASSERT_EQ(string.runs().size(), 2u);
    EXPECT_EQ(string.runs()[1].range, (TextRange{3, 8})) << "ranges are clipped to the text";

    AttributedString appended = AttributedString("a");
    appended.append(AttributedString("b", {.font = Font::boldSystemFont(9)}));
    EXPECT_EQ(appended.string(), "ab");
    // The appended part keeps its own font, so the two letters do not merge into one run.
    EXPECT_EQ(appended.runs().size(), 2u);
    EXPECT_EQ(appended.substring({1, 1}).string(), "b");
}

TEST(AttributedString, InvalidUtf8IsRepairedAndMeasured) {
    std::string bad = "ok\xC3(\xFF\xFE";
    // The zero byte is pushed separately because a string built from a literal would end at it.
    bad.push_back('\0');
    bad += "end";
    AttributedString string(bad, {.font = Font::systemFont(13)});
    // Each broken byte becomes one U+FFFD of three bytes: the lead byte before "(", then FF and
    // FE. The "(" and the zero byte are valid and stay.
    EXPECT_EQ(string.string(), "ok\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD" + std::string(1, '\0') + "end");
    EXPECT_GT(string.size().width, 0);

    // Ranges inside a character widen to the whole character.
    AttributedString accented("caf\xC3\xA9!", {});
    // The accented letter fills bytes 3 and 4, so a range starting at 4 lies on its second byte
    // and grows to {3, 2}.
    accented.setAttributes({.font = Font::boldSystemFont(13)}, {4, 1});
    TextRange effective;
    accented.attributes(3, &effective);
    EXPECT_EQ(effective, (TextRange{3, 2}));
}

} // namespace text_tests
