/*
 * Checks the regular expression wrapper: compile errors, byte ranges, options, replacement
 * templates and the time limit on a match. A search that runs out of time looks like no match, so
 * the tests also read lastOperationTimedOut, which tells the two apart. The timeout tests turn the
 * log off first and set it back to warning at the end.
 */
#include <foundation/Error.h>
#include <foundation/Log.h>
#include <foundation/RegularExpression.h>

#include <gtest/gtest.h>

using foundation::Error;
using foundation::Range;
using foundation::RegularExpression;

TEST(RegularExpression, APatternThatDoesNotCompileThrows) {
    // Each pattern is broken in its own way: an open group, an open character class, a reversed
    // repeat range, nothing to repeat, an unfinished group name.
    for (const char* bad : {"(", "[a-", "a{2,1}", "*a", "(?<name"}) {
        try {
            RegularExpression expression(bad);
            ADD_FAILURE() << "compiled: " << bad;
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), Error::Code::invalidPattern);
        }
    }
}

TEST(RegularExpression, MatchesGiveByteRangesAndGroups) {
    RegularExpression expression("(\\d+)-(x)?");
    auto match = expression.firstMatch("é 12-y 345-x");
    ASSERT_TRUE(match);
    // Ranges are a byte offset and a length. The é takes bytes 0 and 1 and the blank byte 2, so
    // "12-" starts at 3.
    EXPECT_EQ(match->range, (Range{3, 3}));
    ASSERT_EQ(match->groups.size(), 2u);
    EXPECT_EQ(match->groups[0], (Range{3, 2}));
    // The optional group took no part in this match, which reads as nullopt rather than an empty
    // range. The groups leave out the whole match, so index 1 is the pattern's second group.
    EXPECT_EQ(match->groups[1], std::nullopt);
    auto all = expression.matches("é 12-y 345-x");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].range, (Range{8, 5}));
    EXPECT_EQ(all[1].groups[1], (Range{12, 1}));
    EXPECT_FALSE(expression.hasMatch("none here"));
}

TEST(RegularExpression, OptionsAndReplacement) {
    EXPECT_TRUE(RegularExpression("^café$", RegularExpression::caseInsensitive).hasMatch("CAFÉ"));
    // The dot is taken literally here, so "xa.by" matches and "axb" does not.
    EXPECT_TRUE(RegularExpression("a.b", RegularExpression::ignoreMetacharacters).hasMatch("xa.by"));
    EXPECT_FALSE(RegularExpression("a.b", RegularExpression::ignoreMetacharacters).hasMatch("axb"));
    EXPECT_TRUE(RegularExpression("^b", RegularExpression::anchorsMatchLines).hasMatch("a\nb"));
    // In the template, a backslash and dollar give a plain dollar sign, and the $1 after it gives
    // the first group: "$me".
    EXPECT_EQ(RegularExpression("(\\w+)@(\\w+)").replacingMatches("me@host you@there", "$2 at \\$$1"),
              "host at $me there at $you");
    // A malformed template leaves the text alone rather than half-replaced.
    EXPECT_EQ(RegularExpression("a").replacingMatches("banana", "$9"), "banana");
}

// The limit is what bounds this test: a backtracking pattern on a long non-matching text would run for
// ages without it.
TEST(RegularExpression, ATemplateThatNamesNoGroupIsRefusedWhereAGoodOneIsNot) {
    // There are two groups, the second also named host, so $3 and ${port} name nothing, while $0
    // stands for the whole match.
    const RegularExpression expression("(\\w+)@(?<host>\\w+)");
    for (const char* bad : {"$", "US$ 5", "$3", "${port}", "${host", "tail\\"})
        EXPECT_THROW(expression.checkReplacementTemplate(bad), Error) << bad;
    for (const char* good : {"", "$2 at \\$$1", "${host}", "$0$1$2", "\\\\"})
        EXPECT_NO_THROW(expression.checkReplacementTemplate(good)) << good;
}

TEST(RegularExpression, ARunawayPatternEndsAsNoMatch) {
    foundation::Log::setLevel(foundation::Log::Level::off);
    std::string text(40, 'a');
    text += 'b';
    // Forty letters can be split among the nested repeats in 2^39 ways, and each fails at the
    // final b. The last argument is the time limit that cuts this short.
    RegularExpression expression("(a+)+$", RegularExpression::none, 0.05);
    EXPECT_FALSE(expression.firstMatch(text));
    EXPECT_TRUE(RegularExpression::lastOperationTimedOut());
    EXPECT_TRUE(expression.matches(text).empty());
    // A replacement that times out hands back the text unchanged.
    EXPECT_EQ(expression.replacingMatches(text, "x"), text);
    EXPECT_TRUE(RegularExpression::lastOperationTimedOut());
    // The same expression still answers quickly on friendly text.
    EXPECT_TRUE(expression.hasMatch("aaa"));
    // The flag describes the latest operation, so a search that finishes in time clears it.
    EXPECT_FALSE(RegularExpression::lastOperationTimedOut());
    foundation::Log::setLevel(foundation::Log::Level::warning);
}

TEST(RegularExpression, ASearcherAnswersAsTheExpressionForEveryTextAndKeepsTheTimeLimit) {
    foundation::Log::setLevel(foundation::Log::Level::off);
    RegularExpression expression("(a+)+$", RegularExpression::none, 0.05);
    // Searches repeatedly with one expression, and must agree with the expression's own hasMatch
    // on matching, non-matching, empty and non-ASCII text.
    RegularExpression::Searcher searcher(expression);
    std::string runaway(40, 'a');
    runaway += 'b';
    for (const std::string& text : {std::string("aaa"), std::string("b"), std::string(""),
                                    std::string("caf\u00e9 a"), std::string(200, 'a')}) {
        EXPECT_EQ(searcher.hasMatch(text), expression.hasMatch(text)) << text;
        EXPECT_FALSE(RegularExpression::lastOperationTimedOut()) << text;
    }
    EXPECT_FALSE(searcher.hasMatch(runaway));
    EXPECT_TRUE(RegularExpression::lastOperationTimedOut());
    // Each search has its own limit: the next one starts afresh.
    EXPECT_TRUE(searcher.hasMatch("xaa"));
    EXPECT_FALSE(RegularExpression::lastOperationTimedOut());
    foundation::Log::setLevel(foundation::Log::Level::warning);
}
