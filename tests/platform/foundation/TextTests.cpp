/*
 * Covers comparing, searching, sorting, trimming and case changes on UTF-8 text. Comparison
 * options choose which differences are folded away, while canonically equal spellings match even
 * with no options. Searches match folded text but must answer in byte offsets of the unfolded
 * original, so many cases use letters whose length changes when folded.
 */
#include <foundation/Text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using foundation::CompareOptions;
using foundation::ComparisonResult;
using foundation::Range;
using foundation::Text;

namespace {
constexpr auto kCase = CompareOptions::caseInsensitive;
constexpr auto kDiacritics = CompareOptions::diacriticInsensitive;
constexpr auto kWidth = CompareOptions::widthInsensitive;
constexpr auto kAll = kCase | kDiacritics | kWidth;
} // namespace

TEST(Text, EqualityUnderEachFolding) {
    struct Case {
        const char* a;
        const char* b;
        CompareOptions options;
        bool equal;
    };
    // Each option folds one kind of difference and leaves the others standing. Folding can
    // lengthen text: "Straße" and "STRASSE" both become "strasse", so lengths cannot be compared
    // up front.
    const Case cases[] = {
        {"Apple", "apple", CompareOptions::none, false},
        {"Apple", "aPPLE", kCase, true},
        {"Straße", "STRASSE", kCase, true},
        {"é", "e\xCC\x81", CompareOptions::none, true}, // precomposed and decomposed are one text
        {"é", "e", CompareOptions::none, false},
        {"é", "e", kDiacritics, true},
        {"Crème Brûlée", "creme brulee", kCase | kDiacritics, true},
        {"É", "e", kDiacritics, false}, // case still counts
        {"Ａ", "A", CompareOptions::none, false},
        {"Ａ", "A", kWidth, true},
        {"ｶ", "カ", kWidth, true}, // half-width katakana
        {"Ｃａｆé", "CAFE", kAll, true},
        {"ﬁ", "fi", kWidth, false}, // only width forms fold, not every compatibility form
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text::equals(c.a, c.b, c.options), c.equal) << c.a << " vs " << c.b;
}

TEST(Text, CompareOrdersByFoldedCodePoints) {
    EXPECT_EQ(Text::compare("a", "b"), ComparisonResult::orderedAscending);
    // Without folding, "B" (U+0042) comes before "a" (U+0061). With case folded, "b" is compared
    // with "a" and the order turns round.
    EXPECT_EQ(Text::compare("B", "a"), ComparisonResult::orderedAscending);
    EXPECT_EQ(Text::compare("B", "a", kCase), ComparisonResult::orderedDescending);
    EXPECT_EQ(Text::compare("ab", "a"), ComparisonResult::orderedDescending);
    EXPECT_EQ(Text::compare("", ""), ComparisonResult::orderedSame);
}

TEST(Text, SearchReturnsByteRangesOfTheOriginalText) {
    struct Case {
        const char* text;
        const char* needle;
        CompareOptions options;
        std::optional<Range> range;
    };
    // Ranges are byte start and length. In "Straße" the letters S, t, r, a fill bytes 0-3, so "ß"
    // is {4, 2}, and full-width letters take three bytes each, so the second one is {3, 3}.
    // Anchored ties a match to the start of the text, or to its end when combined with backwards:
    // "bc" ends "abcabc" at {4, 2}. A match must cover whole letters, including their combining
    // marks.
    const Case cases[] = {
        {"Hello World", "world", kCase, Range{6, 5}},
        {"Hello World", "world", CompareOptions::none, std::nullopt},
        {"un café noir", "CAFE", kCase | kDiacritics, Range{3, 5}}, // "café" is 5 bytes
        {"un café noir", "cafe", CompareOptions::none, std::nullopt},
        {"cafe\xCC\x81", "cafe", CompareOptions::none, std::nullopt}, // the mark belongs to the last letter
        {"cafe\xCC\x81", "cafe", kDiacritics, Range{0, 6}},
        {"ＡＢＣ", "b", kCase | kWidth, Range{3, 3}},
        {"Straße", "SS", kCase, Range{4, 2}},  // "ß" folds to "ss" as a whole
        {"Straße", "se", kCase, std::nullopt}, // never half of "ß"
        {"abcabc", "abc", CompareOptions::backwards, Range{3, 3}},
        {"abcabc", "bc", CompareOptions::anchored, std::nullopt},
        {"abcabc", "ab", CompareOptions::anchored, Range{0, 2}},
        {"abcabc", "ab", CompareOptions::anchored | CompareOptions::backwards, std::nullopt},
        {"abcabc", "bc", CompareOptions::anchored | CompareOptions::backwards, Range{4, 2}},
        {"abc", "", CompareOptions::none, std::nullopt},
        {"", "a", CompareOptions::none, std::nullopt},
        {"a\xFF"
         "b",
         "b", CompareOptions::none, Range{2, 1}}, // invalid bytes do not upset offsets
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text::range(c.text, c.needle, c.options), c.range) << c.text << " / " << c.needle;
}

TEST(Text, SearchFromAnOffsetFindsLaterOccurrences) {
    auto first = Text::range("a-b-a-b", "a");
    // ASSERT stops the test here on a failed search, before the empty optional is dereferenced
    // below.
    ASSERT_TRUE(first);
    // The search resumes at byte 1, the end of the first match, yet the result still counts from
    // the start of the whole text: the second "a" is at 4.
    EXPECT_EQ(Text::range("a-b-a-b", "a", CompareOptions::none, first->end()), (Range{4, 1}));
    // A start beyond the end of the text finds nothing.
    EXPECT_EQ(Text::range("abc", "a", CompareOptions::none, 10), std::nullopt);
}

TEST(Text, LocalizedStandardCompareSortsNumbersByValue) {
    std::vector<std::string> names{"File 10.jpg", "file 2.jpg", "File 1.jpg", "Édition", "edition", "Zoo"};
    // std::sort needs a strict ordering, so equal names must give false; only orderedAscending
    // counts as less.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Text::localizedStandardCompare(a, b, foundation::Locale("en_US")) ==
               ComparisonResult::orderedAscending;
    });
    // Digits compare as whole numbers, so 2 comes before 10. Case does not pull "file 2.jpg" away
    // from its neighbours, and the accent only decides between names that are otherwise equal.
    EXPECT_EQ(names, (std::vector<std::string>{"edition", "Édition", "File 1.jpg", "file 2.jpg",
                                               "File 10.jpg", "Zoo"}));
}

TEST(Text, BlankAndTrimming) {
    EXPECT_EQ(Text::trimmingWhitespace(" \t a b \n"), "a b");
    // Unicode spaces count as well: U+3000 is the ideographic space and U+00A0 the no-break space.
    EXPECT_EQ(Text::trimmingWhitespace("\u3000x\u00A0"), "x");
    EXPECT_EQ(Text::nonBlank(" \n\t"), std::nullopt);
    // nonBlank only tests for content; the text it returns keeps its outer spaces.
    EXPECT_EQ(Text::nonBlank(" a "), " a ");
    // Uppercasing may lengthen text, as "ß" becomes "SS".
    EXPECT_EQ(Text::uppercased("straße"), "STRASSE");
    EXPECT_EQ(Text::capitalized("hELLO wORLD, ça va"), "Hello World, Ça Va");
    EXPECT_EQ(Text::capitalized(""), "");
}
