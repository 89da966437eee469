/*
 * Table-driven checks of a word search made of two steps. searchWords cuts what the user typed
 * into words, and search tells whether a text holds those words in the given order, ignoring case,
 * accents and character width. Cutting keeps the empty words between neighbouring separators and
 * matching skips them, so the two must be changed together; the last test runs both in a row.
 */
#include <VelloranForPhotos/kit/StringSearch.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velloran::search;
using velloran::searchWords;

namespace {

// The name becomes part of the generated test's name, so it must be unique in its table and hold
// only letters, digits and underscores.
struct MatchCase {
    const char* name;
    std::string text;
    std::vector<std::string> words;
    bool matches;
};

// Each word is looked for after the end of the one before it. In "abcde" the word "abc" uses up
// the c, which leaves "de" and no place for "cde"; "abcxcde" leaves "xcde", which holds it. The
// literal with the decomposed accent is split in two because the d of "dit" is a hex digit and
// would otherwise join the escape before it.
const MatchCase matchCases[] = {
    {"wordsInOrder", "Date/Time Original", {"date", "time"}, true},
    {"wordsInOtherOrder", "Date/Time Original", {"time", "date"}, false},
    {"adjacentWordsDoNotOverlap", "DateTime", {"date", "time"}, true},
    {"overlappingWordsNeedTwoPlaces", "abcde", {"abc", "cde"}, false},
    {"separateWordsSharingALetter", "abcxcde", {"abc", "cde"}, true},
    {"repeatedWordNeedsTwoOccurrences", "Time Created", {"time", "time"}, false},
    {"repeatedWordWithTwoOccurrences", "Time Zone Time", {"time", "time"}, true},
    {"noWordsMatchEverything", "Make", {}, true},
    {"noWordsMatchAnEmptyText", "", {}, true},
    {"emptyWordsAreSkipped", "GPS Latitude", {"", "gps", "", "lat", ""}, true},
    {"onlyEmptyWords", "Make", {"", ""}, true},
    {"aWordInAnEmptyText", "", {"a"}, false},
    {"missingWord", "Camera Model Name", {"make"}, false},
    {"caseIgnored", "GPSLatitude", {"gpslat"}, true},
    {"upperCaseWordInLowerCaseText", "keywords", {"KEY"}, true},
    {"accentInTextIgnored", "Crédit Ligne", {"credit"}, true},
    {"accentInWordIgnored", "Credit Line", {"CRÉDIT"}, true},
    {"decomposedAccent",
     "Cre\xCC\x81"
     "dit",
     {"credit"},
     true},
    {"fullWidthText", "\xEF\xBC\xA7\xEF\xBC\xB0\xEF\xBC\xB3 Latitude", {"gps"}, true},
    {"fullWidthWord", "GPS Latitude", {"\xEF\xBD\x87\xEF\xBD\x90\xEF\xBD\x93"}, true},
    {"lowerCaseWithoutAccentsFindsCapitalsWithAccents", "ÉDITION DU CRÉATEUR", {"edition", "createur"}, true},
};

class MatcherTruthTable : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatcherTruthTable, matchesAsTheRuleSays) {
    const auto& c = GetParam();
    EXPECT_EQ(search(c.text, c.words), c.matches) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Search, MatcherTruthTable, ::testing::ValuesIn(matchCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SplitCase {
    const char* name;
    std::string text;
    std::vector<std::string> words;
};

// Each separator makes one cut, so two spaces give an empty word in the middle and a space at
// either end gives one there. A text of nothing but separators is the exception and gives no
// words. A separator of several bytes, such as the no-break space, still makes a single cut.
const SplitCase splitCases[] = {
    {"empty", "", {}},
    {"blank", "  \t\n ", {}},
    {"oneWord", "gps", {"gps"}},
    {"twoWords", "date time", {"date", "time"}},
    {"twoSpaces", "date  time", {"date", "", "time"}},
    {"tabAndNewline", "date\t\ntime", {"date", "", "time"}},
    {"leadingAndTrailing", " date ", {"", "date", ""}},
    {"noBreakSpace", "date\xC2\xA0time", {"date", "time"}},
    {"ideographicSpace", "date\xE3\x80\x80time", {"date", "time"}},
    {"lineSeparator", "date\xE2\x80\xA8time", {"date", "time"}},
    {"malformedByteIsNoSeparator", "da\xFFte", {"da\xFFte"}},
};

class SearchWords : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SearchWords, cutsTheTextAtEverySeparator) {
    EXPECT_EQ(searchWords(GetParam().text), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(Search, SearchWords, ::testing::ValuesIn(splitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Search, runsOfSeparatorsFindWhatOneSpaceFinds) {
    // The user types two spaces, or a tab and a newline, between the words: nothing changes.
    for (const char* text : {"Date/Time Original", "Time Date", "Original"}) {
        // The single-space result is the reference, so the check covers a matching text as well as
        // those that do not match.
        auto single = search(text, searchWords("date time"));
        EXPECT_EQ(search(text, searchWords("date  time")), single) << text;
        EXPECT_EQ(search(text, searchWords("date\t\ntime")), single) << text;
    }
}

} // namespace
