/*
 * Covers the text helpers for blank checks, home folder shortening, padding and cutting. The last
 * two measure text in characters as a reader sees them, so the samples mix accents, ideographs, an
 * emoji and a flag whose byte counts differ from their character counts. The path test changes
 * HOME for the whole process and puts it back at the end.
 */
#include <quillet/StringHelpers.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

TEST(StringHelpers, nonBlankIsNoneForEmptyOrWhiteText) {
    EXPECT_EQ(quillet::nonBlank(""), std::nullopt);
    EXPECT_EQ(quillet::nonBlank(" \t\n"), std::nullopt);
    EXPECT_EQ(quillet::nonBlank("\u00A0\u3000"), std::nullopt); // no-break and ideographic spaces
    EXPECT_EQ(quillet::nonBlank(" Holiday "), " Holiday ");     // kept as given, not trimmed
}

TEST(StringHelpers, abreviatingTildeInPathShortensOnlyTheHomeFolder) {
    const char* old = std::getenv("HOME");
    // Copied before HOME is changed, since setenv may invalidate the old pointer.
    std::optional<std::string> previous = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("HOME", "/home/ana", 1);
    EXPECT_EQ(quillet::abreviatingTildeInPath("/home/ana/Pictures/a.jpg"), "~/Pictures/a.jpg");
    EXPECT_EQ(quillet::abreviatingTildeInPath(foundation::URL::fileURL("/home/ana/b.jpg", false)), "~/b.jpg");
    // This path begins with the same letters as /home/ana, yet anabel is another folder, so the
    // match must end at a folder boundary.
    EXPECT_EQ(quillet::abreviatingTildeInPath("/home/anabel/c.jpg"), "/home/anabel/c.jpg");
    if (previous)
        setenv("HOME", previous->c_str(), 1);
    else
        unsetenv("HOME");
}

TEST(StringHelpers, paddingAndShorteningCountCharactersNotBytes) {
    struct Row {
        const char* name;
        std::string text;
        std::size_t characters;
    };
    // The decomposed accent is five code points in six bytes but four characters, and the flag is
    // two code points that count as one.
    const Row rows[] = {
        {"ascii", "abc", 3},
        {"composed accent", "caf\u00e9", 4},
        {"decomposed accent", "cafe\u0301", 4},
        {"ideographs", "\u5199\u771f", 2},
        {"emoji and flag", "\U0001F600\U0001F1EB\U0001F1F7", 2},
        {"empty", "", 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(quillet::characterCount(row.text), row.characters) << row.name;
        const std::string padded = quillet::minPadding(row.text, 6);
        EXPECT_EQ(quillet::characterCount(padded), 6u) << row.name;
        EXPECT_TRUE(padded.starts_with(row.text)) << row.name;
        // A width or limit equal to the text's own length must leave it untouched: no padding and
        // no ellipsis.
        EXPECT_EQ(quillet::minPadding(row.text, row.characters), row.text) << row.name;
        EXPECT_EQ(quillet::reducedStringAtEnd(row.text, row.characters), row.text) << row.name;
    }
    EXPECT_EQ(quillet::minPadding("longer than", 3), "longer than"); // written whole
    EXPECT_EQ(quillet::minPadding("x", 0), "x");
}

TEST(StringHelpers, reducedStringAtEndCutsWholeCharactersAndMarksTheCut) {
    // The ellipsis counts towards the limit, so 4 leaves room for three letters and the mark.
    EXPECT_EQ(quillet::reducedStringAtEnd("abcdef", 4), "abc\u2026");
    EXPECT_EQ(quillet::reducedStringAtEnd("cafe\u0301s", 5), "cafe\u0301s");
    // The accent stays with its letter: a cut never leaves half a character.
    EXPECT_EQ(quillet::reducedStringAtEnd("cafe\u0301s!", 5), "cafe\u0301\u2026");
    EXPECT_EQ(quillet::reducedStringAtEnd("abc", 0), "");
    EXPECT_EQ(quillet::reducedStringAtEnd("abc", 1), "\u2026");

    std::string accents;
    for (int i = 0; i < 2500; ++i)
        accents += "\u00e9";
    const std::string reduced = quillet::reducedStringAtEnd(accents, 2000);
    EXPECT_EQ(quillet::characterCount(reduced), 2000u);
    // Each accented letter takes two bytes in UTF-8, so the 1999 letters kept fill 3998 bytes and
    // the ellipsis is character 2000.
    EXPECT_TRUE(reduced.starts_with(accents.substr(0, 1999 * 2)));
    EXPECT_TRUE(reduced.ends_with("\u2026"));
}
