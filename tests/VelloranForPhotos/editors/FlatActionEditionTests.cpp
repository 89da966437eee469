/*
 * Checks that FlatActionEdition wraps the twelve preset editions, in their own order, and adds the
 * date distribution as a thirteenth case. The tests go through allCases() to check order, kind and
 * the need for settings, then compare single cases for equality and titles. Much of what is
 * expected is taken from FlatPresetEdition, so the two types are held in step.
 */
#include <VelloranForPhotos/editors/FlatActionEdition.h>

#include <foundation/Locale.h>

#include <gtest/gtest.h>

#include <unordered_set>

using velloran::FlatActionEdition;
using velloran::FlatPresetEdition;

// The sizes are asserted before the loop because the presets' count then indexes all three lists.
// The loop covers 0 to 11; index 12, the date distribution, is checked after it and has no preset
// edition to give.
TEST(FlatActionEdition, listsThePresetEditionsInTheirOrderThenTheDateDistribution) {
    auto presets = FlatActionEdition::allPresetEditions();
    auto all = FlatActionEdition::allCases();
    ASSERT_EQ(presets.size(), 12u);
    ASSERT_EQ(all.size(), 13u);
    for (std::size_t i = 0; i < presets.size(); ++i) {
        EXPECT_EQ(presets[i], FlatActionEdition::presetEdition(FlatPresetEdition::allCases()[i]));
        EXPECT_EQ(all[i], presets[i]);
        EXPECT_EQ(all[i].kind(), FlatActionEdition::Kind::presetEdition);
    }
    EXPECT_EQ(all[0], FlatActionEdition::presetEdition(FlatPresetEdition::keepCurrentValue));
    EXPECT_TRUE(all[12].isDateDistribution());
    EXPECT_EQ(all[12].flatPresetEdition(), std::nullopt);
}

// Vectors compare by position, so this checks the order of the four as well as which they are.
TEST(FlatActionEdition, needsSettingsForTheDateDistributionAndTheThreePresetActionsWithSettings) {
    std::vector<FlatActionEdition> withSettings;
    for (const auto& edition : FlatActionEdition::allCases())
        if (edition.hasAdditionalSettings()) withSettings.push_back(edition);
    EXPECT_EQ(withSettings, (std::vector<FlatActionEdition>{
                                FlatActionEdition::presetEdition(FlatPresetEdition::copyOtherTagValue),
                                FlatActionEdition::presetEdition(FlatPresetEdition::editCurrentValue),
                                FlatActionEdition::presetEdition(FlatPresetEdition::searchAndReplace),
                                FlatActionEdition::dateDistribution()}));
}

TEST(FlatActionEdition, comparesDateDistributionsAndPresetEditionsApart) {
    const auto distribution = FlatActionEdition::dateDistribution();
    const auto keep = FlatActionEdition::presetEdition(FlatPresetEdition::keepCurrentValue);
    EXPECT_EQ(distribution, FlatActionEdition::dateDistribution());
    EXPECT_NE(distribution, keep);
    // Asked both ways round, since a comparison that looks at the left side's kind alone could
    // pass one and fail the other.
    EXPECT_NE(keep, distribution);
    EXPECT_NE(keep, FlatActionEdition::presetEdition(FlatPresetEdition::removeCurrentValue));
    // The two calls supply the begin and end of one range, so allCases() must refer to the same
    // storage each time. A size of 13 means that no two cases compare equal.
    std::unordered_set<FlatActionEdition> set(FlatActionEdition::allCases().begin(),
                                              FlatActionEdition::allCases().end());
    EXPECT_EQ(set.size(), 13u);
}

TEST(FlatActionEdition, titlesComeFromTheStringsTable) {
    // The locale is shared by the whole process. The checks below are EXPECTs, which don't leave
    // the test on failure, so the reset at the end is still reached.
    foundation::Locale::setCurrent(foundation::Locale("en_US"));
    EXPECT_EQ(FlatActionEdition::dateDistribution().localizedDescription(),
              "Distribute dates over the files");
    // The title is compared with the preset edition's own and then with the literal text, so both
    // going wrong together would still be noticed.
    EXPECT_EQ(FlatActionEdition::presetEdition(FlatPresetEdition::uppercaseText).localizedDescription(),
              FlatPresetEdition(FlatPresetEdition::uppercaseText).localizedDescription());
    EXPECT_EQ(FlatActionEdition::presetEdition(FlatPresetEdition::uppercaseText).localizedDescription(),
              "Make uppercase");
    foundation::Locale::setCurrent(std::nullopt);
}
