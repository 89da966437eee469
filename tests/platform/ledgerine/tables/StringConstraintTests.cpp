/*
 * Checks how a StringConstraint is matched against text, compared, hashed and written as JSON. A
 * Matcher is built from a constraint and its options and can then be asked about one text after
 * another. It keeps state between calls: once its pattern has run out of time, it gives up on
 * later texts too.
 */
#include <ledgerine/tables/StringConstraint.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

namespace string_constraint_tests {

using ledgerine::StringConstraint;
using PatternCase = StringConstraint::PatternCase;

// The file list and the tag table share one matcher and differ only in its options: whether a pattern
// tells upper from lower case. Words are found the same way under both.
TEST(StringConstraint, matchesByItsCaseAndItsOptions) {
    struct Row {
        const char* name;
        StringConstraint constraint;
        PatternCase patternCase;
        std::string text;
        bool matches;
    };
    // Words ignore case even under sensitive: "gps lat" is found in "GPS Latitude", while "lat
    // gps" is not, as no gps follows Lat. Blank words ask for nothing and accept even an empty
    // text, but an empty pattern accepts nothing. A pattern that does not compile raises no error
    // and matches nothing, not even its own text.
    const Row rows[] = {
        {"none, any text", StringConstraint::none(), PatternCase::sensitive, "", true},
        {"words in order", StringConstraint::contains("gps lat"), PatternCase::sensitive, "GPS Latitude",
         true},
        {"words out of order", StringConstraint::contains("lat gps"), PatternCase::insensitive,
         "GPS Latitude", false},
        {"words split at a no-break space", StringConstraint::contains("gps\u00a0lat"),
         PatternCase::insensitive, "GPS Latitude", true},
        {"blank words", StringConstraint::contains(" \t"), PatternCase::sensitive, "", true},
        {"pattern, case told", StringConstraint::matches("^gps"), PatternCase::sensitive, "GPS Latitude",
         false},
        {"pattern, case not told", StringConstraint::matches("^gps"), PatternCase::insensitive,
         "GPS Latitude", true},
        {"pattern's own case option", StringConstraint::matches("(?i)^gps"), PatternCase::sensitive,
         "GPS Latitude", true},
        {"pattern unanchored", StringConstraint::matches("Lat"), PatternCase::sensitive, "GPS Latitude",
         true},
        {"empty pattern", StringConstraint::matches(""), PatternCase::insensitive, "GPS", false},
        {"pattern that does not compile", StringConstraint::matches("(["), PatternCase::insensitive, "([",
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StringConstraint::Matcher matcher(row.constraint, {row.patternCase});
        EXPECT_EQ(matcher.isNone(), row.constraint.isNone());
        EXPECT_EQ(matcher.matches(row.text), row.matches);
    }
}

TEST(StringConstraint, aPatternThatRunsOutOfTimeMatchesNoLaterText) {
    // A hostile pattern costs one time limit per run, under either option.
    for (auto patternCase : {PatternCase::sensitive, PatternCase::insensitive}) {
        StringConstraint::Matcher run(StringConstraint::matches("^(a+)+$"), {patternCase, 0.02});
        // Backtracking can split 30 letters into groups in 2^29 ways before the "!" rules out a
        // match, so the time limit ends the attempt.
        EXPECT_FALSE(run.matches(std::string(30, 'a') + "!"));
        // This text fits the pattern, as the fresh matcher shows; only the timeout before it makes
        // the answer false.
        EXPECT_FALSE(run.matches("aa"));
        StringConstraint::Matcher fresh(StringConstraint::matches("^(a+)+$"), {patternCase, 0.02});
        EXPECT_TRUE(fresh.matches("aa"));
    }
}

TEST(StringConstraint, equalityAndHashTellTheCaseAndTheTextButNoneHasNoText) {
    StringConstraint noneWithText;
    // The leftover text must not count: equal constraints need equal hashes, or an unordered
    // container could hold both.
    noneWithText.text = "left over";
    EXPECT_EQ(noneWithText, StringConstraint::none());
    EXPECT_EQ(std::hash<StringConstraint>()(noneWithText),
              std::hash<StringConstraint>()(StringConstraint::none()));
    EXPECT_EQ(nlohmann::json(noneWithText), nlohmann::json::parse(R"({"none":{}})"));
    EXPECT_NE(StringConstraint::contains("x"), StringConstraint::matches("x"));
    // Equality tells x from X, although matching by words ignores case.
    EXPECT_NE(StringConstraint::contains("x"), StringConstraint::contains("X"));
}

} // namespace string_constraint_tests
