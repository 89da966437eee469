/*
 * Checks FlatPresetEdition, a one-byte list of cases that stands for Ledgerine's preset editions
 * without their settings. One table of expected rows drives both the test of the cases and the
 * test of conversion. Conversion to a Ledgerine edition works just for cases that need no
 * settings; conversion from one works for those with settings too, and drops them.
 */
#include <VelloranForPhotos/editors/FlatPresetEdition.h>

#include <foundation/Locale.h>

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

using ledgerine::PresetEdition;
using velloran::FlatPresetEdition;
using Action = PresetEdition::UseCustomActionSettings::Action;

namespace {

// What one case is expected to give. The texts are spelled out here and not taken from the class,
// so a changed raw value or title makes a test fail.
struct EditionRow {
    FlatPresetEdition edition;
    const char* rawValue;
    const char* text;
    // Also picks the branch in the conversion test: true means the case alone can't be turned back
    // into an edition.
    bool hasSettings;
    // The custom action it stands for; none for keep and the three with settings.
    std::optional<Action> action;
};

// The order counts, as row i is compared with allCases()[i]. A raw value can't be worked out from
// the case's name: copyOtherTagValue has "copy_other_value".
const EditionRow kRows[] = {
    {FlatPresetEdition::keepCurrentValue, "keep_current_value", "Keep the current value", false,
     std::nullopt},
    {FlatPresetEdition::removeCurrentValue, "remove_current_value", "Remove the current value", false,
     Action::removeCurrentValue},
    {FlatPresetEdition::restoreOriginalValue, "restore_original_value", "Restore the original value", false,
     Action::restoreOriginalValue},
    {FlatPresetEdition::copyOtherTagValue, "copy_other_value", "Copy the value of another tag", true,
     std::nullopt},
    {FlatPresetEdition::editCurrentValue, "edit_current_value", "Edit the value", true, std::nullopt},
    {FlatPresetEdition::searchAndReplace, "search_and_replace", "Find and replace", true, std::nullopt},
    {FlatPresetEdition::lowercaseText, "lowercase_text", "Make lowercase", false, Action::lowercase},
    {FlatPresetEdition::uppercaseText, "uppercase_text", "Make uppercase", false, Action::uppercase},
    {FlatPresetEdition::capitalizeText, "capitalize_text", "Capitalize words", false, Action::capitalize},
    {FlatPresetEdition::trimWhitespacesText, "trim_whitespaces_text", "Trim white space", false,
     Action::trimWhitespaces},
    {FlatPresetEdition::sortInAscendingOrder, "sort_in_ascending_order", "Sort in ascending order", false,
     Action::sortAscending},
    {FlatPresetEdition::sortInDescendingOrder, "sort_in_descending_order", "Sort in descending order", false,
     Action::sortDescending},
};

} // namespace

TEST(FlatPresetEdition, casesKeepTheirOrderRawValuesTitlesAndSettingsFlag) {
    foundation::Locale::setCurrent(foundation::Locale("en_US"));
    auto all = FlatPresetEdition::allCases();
    // Asserted, because the loop indexes kRows by the size of the other list and would run past
    // the table if that list were longer.
    ASSERT_EQ(all.size(), std::size(kRows));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& row = kRows[i];
        SCOPED_TRACE(row.rawValue);
        EXPECT_EQ(all[i], row.edition);
        EXPECT_EQ(all[i].rawValue(), row.rawValue);
        // Reading back gives an optional, so an unknown raw value shows up as a mismatch with the
        // row.
        EXPECT_EQ(FlatPresetEdition::fromRawValue(row.rawValue), row.edition);
        EXPECT_EQ(all[i].localizedDescription(), row.text);
        EXPECT_EQ(all[i].hasAdditionalSettings(), row.hasSettings);
    }
    // Pins the size: a further field, or a wider type for the case, would fail here.
    EXPECT_EQ(sizeof(FlatPresetEdition), 1u);
    foundation::Locale::setCurrent(std::nullopt);
}

// Near misses of real raw values: other letter case, a leading space, the case's name itself.
// "copy_other_tag_value" follows the case's name, but the raw value has no "tag" in it.
TEST(FlatPresetEdition, onlyAnExactRawValueReadsBack) {
    for (const char* text : {"", "KEEP_CURRENT_VALUE", "Keep_current_value", "copy_other_tag_value",
                             " keep_current_value", "keepCurrentValue"})
        EXPECT_EQ(FlatPresetEdition::fromRawValue(text), std::nullopt) << '"' << text << '"';
}

TEST(FlatPresetEdition, convertsToAndFromLedgerineEditions) {
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.rawValue);
        // A flat case holds no tag name, text or search terms, so one that needs them has no
        // edition to give and returns nullopt. The other cases must come back unchanged from the
        // round trip: lowercaseText becomes a custom action of lowercase, and that becomes
        // lowercaseText again.
        auto unflat = row.edition.unflat();
        if (row.hasSettings) {
            EXPECT_EQ(unflat, std::nullopt);
            continue;
        }
        ASSERT_TRUE(unflat.has_value());
        EXPECT_EQ(FlatPresetEdition(*unflat), row.edition);
        if (row.action) {
            // Asserted before the next line reads through the pointer.
            ASSERT_NE(unflat->customActionSettings(), nullptr);
            EXPECT_EQ(unflat->customActionSettings()->action, *row.action);
            // The settings on their own, without an edition around them, must lead to the same
            // case.
            EXPECT_EQ(FlatPresetEdition(PresetEdition::UseCustomActionSettings(*row.action)), row.edition);
        } else {
            // Keep is its own case, not a custom action.
            EXPECT_TRUE(unflat->isKeep());
        }
    }

    const auto artist = *tagwright::TagName::fromRawValue("EXIF:Artist");
    using Insertion = PresetEdition::Insertion;
    // The cases with settings can be tested just in this direction. The settings vary (append,
    // prepend, an empty custom value) to show that they have no say in the case chosen.
    const std::pair<PresetEdition, FlatPresetEdition> withSettings[] = {
        {PresetEdition::copyTagValue(PresetEdition::CopyTagValueSettings(artist, Insertion::append)),
         FlatPresetEdition::copyOtherTagValue},
        {PresetEdition::customValue(PresetEdition::UseCustomValueSettings("Ann", Insertion::prepend)),
         FlatPresetEdition::editCurrentValue},
        {PresetEdition::customValue(PresetEdition::UseCustomValueSettings()),
         FlatPresetEdition::editCurrentValue},
        {PresetEdition::searchAndReplace(PresetEdition::SearchAndReplaceSettings("a", "b")),
         FlatPresetEdition::searchAndReplace},
    };
    for (const auto& [edition, flat] : withSettings)
        EXPECT_EQ(FlatPresetEdition(edition), flat) << flat.rawValue();
}

TEST(FlatPresetEdition, equalityAndHashingGoByTheCase) {
    std::unordered_set<FlatPresetEdition> set(FlatPresetEdition::allCases().begin(),
                                              FlatPresetEdition::allCases().end());
    // Equal cases would fall together in the set, so 12 shows that all of them are distinct.
    EXPECT_EQ(set.size(), 12u);
    EXPECT_TRUE(set.contains(FlatPresetEdition::searchAndReplace));
    // One side is built as a FlatPresetEdition so that the class's own comparison is the one used.
    EXPECT_NE(FlatPresetEdition(FlatPresetEdition::lowercaseText), FlatPresetEdition::uppercaseText);
}
