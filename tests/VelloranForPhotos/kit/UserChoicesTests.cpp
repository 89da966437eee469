/*
 * Pins what the user choice enums promise to the rest of the program: their stored raw values,
 * their case order, their shown descriptions and the formatter or writer that each case selects.
 * Small templates walk the cases of an enum and collect plain texts, so enums of different types
 * can be compared in one table. The raw values stand for stored settings and the descriptions for
 * the interface, and only the GPS formats use one text for both. The description test changes the
 * process-wide locale and clears it at its end.
 */
#include <VelloranForPhotos/kit/UserChoices.h>

#include <foundation/Locale.h>

#include <ledgerine/values/CoordinateWriter.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace user_choices_tests {

using namespace velloran;
using Descriptions = std::vector<std::string>;
using Raw = std::vector<std::string>;

namespace {

// Goes through the cases in the order allCases gives them, so comparing the result checks order
// and completeness as well as spelling: an added, removed or moved case changes the list.
template <class Choice> Raw rawValues() {
    Raw raw;
    for (Choice choice : quillet::allCases<Choice>())
        raw.emplace_back(quillet::rawValue(choice));
    return raw;
}

// Looks each text up at the moment of the call, so the locale has to be set before this runs.
template <class Choice> Descriptions descriptions() {
    Descriptions texts;
    for (Choice choice : quillet::allCases<Choice>())
        texts.push_back(localizedDescription(choice));
    return texts;
}

// Checks two things for each case: that its raw value parses back to the same case, and that its
// number equals its position, counted from 0. An enum with a gap or with explicit numbers out of
// order fails here even if its texts are right.
template <class Choice> bool parsesBack() {
    int index = 0;
    for (Choice choice : quillet::allCases<Choice>()) {
        // The index moves on only when the first test passes, which does no harm because a failure
        // leaves the function at once.
        if (quillet::fromRawValue<Choice>(quillet::rawValue(choice)) != choice ||
            static_cast<int>(choice) != index++)
            return false;
    }
    return true;
}

} // namespace

TEST(UserChoices, rawValuesInCaseOrderAreTheStoredForm) {
    // Settings files hold these texts: a change here loses the user's choices.
    struct Row {
        const char* name;
        Raw raw;
        Raw expected;
        bool roundTrips;
    };
    // The GPS texts use the degree sign U+00B0 and the right single quotation mark U+2019. They
    // are written as escapes because an ASCII apostrophe looks much the same but is a different
    // stored value.
    const Row rows[] = {
        {"EditionSidebarState",
         rawValues<EditionSidebarState>(),
         {"enabled", "disabled"},
         parsesBack<EditionSidebarState>()},
        {"NotificationGeneralUserChoice",
         rawValues<NotificationGeneralUserChoice>(),
         {"no_notification", "all_notifications"},
         parsesBack<NotificationGeneralUserChoice>()},
        {"DateStyleGeneralUserChoice",
         rawValues<DateStyleGeneralUserChoice>(),
         {"none", "short", "medium", "long", "full"},
         parsesBack<DateStyleGeneralUserChoice>()},
        {"TimeStyleGeneralUserChoice",
         rawValues<TimeStyleGeneralUserChoice>(),
         {"none", "short", "medium", "long", "full"},
         parsesBack<TimeStyleGeneralUserChoice>()},
        {"GPSFormatGeneralUserChoice",
         rawValues<GPSFormatGeneralUserChoice>(),
         {"DD.dddddd\u00B0", "Pre DD.dddddd\u00B0", "Pre DD\u00B0MM.mmm\u2019", "Pre DD\u00B0MM\u2019SS.s",
          "Post DD.dddddd\u00B0", "Post DD\u00B0MM.mmm\u2019", "Post DD\u00B0MM\u2019SS.s", "ISO6709"},
         parsesBack<GPSFormatGeneralUserChoice>()},
        {"PresetGroupsGeneralUserChoice",
         rawValues<PresetGroupsGeneralUserChoice>(),
         {"show_groups", "hide_groups"},
         parsesBack<PresetGroupsGeneralUserChoice>()},
        {"CorrectionsEditionUserChoice",
         rawValues<CorrectionsEditionUserChoice>(),
         {"no_correction", "fix_invalid_offsets"},
         parsesBack<CorrectionsEditionUserChoice>()},
        {"ErrorsBehaviorEditionUserChoice",
         rawValues<ErrorsBehaviorEditionUserChoice>(),
         {"stop", "ignore"},
         parsesBack<ErrorsBehaviorEditionUserChoice>()},
        {"IPTCCharSetEditionUserChoice",
         rawValues<IPTCCharSetEditionUserChoice>(),
         {"none", "utf8"},
         parsesBack<IPTCCharSetEditionUserChoice>()},
        {"FileViewModeUserChoice",
         rawValues<FileViewModeUserChoice>(),
         {"list", "grid"},
         parsesBack<FileViewModeUserChoice>()},
        {"TagViewModeUserChoice",
         rawValues<TagViewModeUserChoice>(),
         {"list", "map"},
         parsesBack<TagViewModeUserChoice>()},
    };
    for (const auto& row : rows) {
        // These checks do not stop the test, so one run reports each row that differs, under the
        // name of its enum.
        EXPECT_EQ(row.raw, row.expected) << row.name;
        EXPECT_TRUE(row.roundTrips) << row.name;
    }
}

// Parsing neither folds case nor swaps similar characters. "Medium" fails against the stored
// "medium", and an ASCII apostrophe in place of U+2019 fails as well. An empty text matches no
// case, not even the one that stands for an unspecified character set, whose raw value is "none".
TEST(UserChoices, rawValuesMatchOnlyExactly) {
    EXPECT_EQ(quillet::fromRawValue<DateStyleGeneralUserChoice>("Medium"), std::nullopt);
    EXPECT_EQ(quillet::fromRawValue<GPSFormatGeneralUserChoice>("Post DD\u00B0MM\u2019SS.s"),
              GPSFormatGeneralUserChoice::formatPostDDMMSSs);
    EXPECT_EQ(quillet::fromRawValue<GPSFormatGeneralUserChoice>("Post DD\u00B0MM'SS.s"), std::nullopt);
    EXPECT_EQ(quillet::fromRawValue<IPTCCharSetEditionUserChoice>(""), std::nullopt);
}

TEST(UserChoices, descriptionsComeFromTheStringsTable) {
    // The descriptions below are the English ones, so the locale must be set before the first
    // lookup.
    foundation::Locale::setCurrent(foundation::Locale("en_US"));
    EXPECT_EQ(descriptions<EditionSidebarState>(),
              (Descriptions{"Show the edition sidebar", "Hide the edition sidebar"}));
    EXPECT_EQ(descriptions<NotificationGeneralUserChoice>(),
              (Descriptions{"No notifications", "All notifications"}));
    EXPECT_EQ(descriptions<DateStyleGeneralUserChoice>(),
              (Descriptions{"No date", "Short date", "Medium date", "Long date", "Full date"}));
    EXPECT_EQ(descriptions<TimeStyleGeneralUserChoice>(),
              (Descriptions{"No time", "Short time", "Medium time", "Long time", "Full time"}));
    EXPECT_EQ(descriptions<PresetGroupsGeneralUserChoice>(),
              (Descriptions{"Show preset groups", "Hide preset groups"}));
    EXPECT_EQ(descriptions<CorrectionsEditionUserChoice>(),
              (Descriptions{"No correction", "Fix invalid offsets"}));
    EXPECT_EQ(descriptions<ErrorsBehaviorEditionUserChoice>(),
              (Descriptions{"Stop on errors", "Ignore minor errors"}));
    EXPECT_EQ(descriptions<IPTCCharSetEditionUserChoice>(),
              (Descriptions{"Unspecified character set", "UTF-8"}));
    // GPS formats are shown by their raw value, not looked up.
    EXPECT_EQ(descriptions<GPSFormatGeneralUserChoice>(), rawValues<GPSFormatGeneralUserChoice>());
    // Reached even when a comparison above fails, because EXPECT_EQ lets the test go on; with
    // ASSERT_EQ the locale could stay set for later tests.
    foundation::Locale::setCurrent(std::nullopt);
}

// Dates and times have enums of their own but share one list of formatter styles, through two
// overloads of style. Both must list their cases in the formatter's order, from none to full.
TEST(UserChoices, dateAndTimeStylesMapToTheFormatterStyleOfTheSameNumber) {
    using Style = foundation::DateFormatter::Style;
    const std::vector<Style> expected{Style::none, Style::shortStyle, Style::medium, Style::longStyle,
                                      Style::full};
    std::vector<Style> dates, times;
    for (auto choice : quillet::allCases<DateStyleGeneralUserChoice>())
        dates.push_back(style(choice));
    for (auto choice : quillet::allCases<TimeStyleGeneralUserChoice>())
        times.push_back(style(choice));
    EXPECT_EQ(dates, expected);
    EXPECT_EQ(times, expected);
    // Ties the order to an actual number: none is 0, so the fifth style, full, has to be 4.
    EXPECT_EQ(static_cast<int>(style(TimeStyleGeneralUserChoice::full)), 4);
}

// The expected texts come from the writer itself, so this test shows that each choice reaches the
// right method and says nothing about the exact text that method gives.
TEST(UserChoices, gpsFormatPicksTheWriterOfItsCase) {
    const ledgerine::Coordinate tower{48.85837, 2.294481, std::nullopt};
    const ledgerine::CoordinateWriter writer;
    struct Row {
        GPSFormatGeneralUserChoice choice;
        std::string expected;
    };
    // The ISO 6709 row calls the same DDddddd method as the first row and differs only in the
    // units its writer was made with.
    const Row rows[] = {
        {GPSFormatGeneralUserChoice::formatDDdddddd, writer.DDddddd(tower)},
        {GPSFormatGeneralUserChoice::formatPreDDdddddd, writer.preDDddddd(tower)},
        {GPSFormatGeneralUserChoice::formatPreDDMMmmm, writer.preDDMMmmm(tower)},
        {GPSFormatGeneralUserChoice::formatPreDDMMSSs, writer.preDDMMSSs(tower)},
        {GPSFormatGeneralUserChoice::formatPostDDdddddd, writer.postDDddddd(tower)},
        {GPSFormatGeneralUserChoice::formatPostDDMMmmm, writer.postDDMMmmm(tower)},
        {GPSFormatGeneralUserChoice::formatPostDDMMSSs, writer.postDDMMSSs(tower)},
        {GPSFormatGeneralUserChoice::formatISO6709,
         ledgerine::CoordinateWriter::withISO6709Units().DDddddd(tower)},
    };
    std::set<std::string> distinct;
    for (const auto& row : rows) {
        EXPECT_EQ(format(row.choice, tower), row.expected) << quillet::rawValue(row.choice);
        // Without a coordinate each format gives an empty text, not a placeholder or an error.
        EXPECT_EQ(format(row.choice, std::nullopt), "");
        // Collected because two writers that gave the same text for this place would hide a choice
        // wired to the wrong one.
        distinct.insert(row.expected);
    }
    EXPECT_EQ(distinct.size(), std::size(rows)); // each case reaches a writer of its own
}

} // namespace user_choices_tests
