/*
 * Exercises a cache that loads one entry of a preset into separate editable fields, builds an
 * edition from those fields and writes it back. The tests follow that path in order: construction
 * from a preset and a row, making an edition from the chosen flat case and its settings, then
 * saving or deleting. The cache and the test hold the same preset object, so results are read from
 * the test's own handle. A save or delete changes that object, and the tests therefore rebuild the
 * five-entry preset where a clean start matters.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetEditionCache.h>

#include <ledgerine/presets/PresetItem.h>

#include <tagwright/TagItem.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using ledgerine::PresetEdition;
using ledgerine::PresetItem;
using velloran::FlatPresetEdition;
using velloran::PresetEditionCache;
using PresetStep = PresetEditionCache::Step;
using Action = PresetEdition::UseCustomActionSettings::Action;

namespace {

// Takes only raw values that fromRawValue accepts. Being outside the catalogue is no obstacle, as
// Unknown:Tag shows: it makes a name here and merely has no tag item later.
tagwright::TagName name(const char* raw) {
    return *tagwright::TagName::fromRawValue(raw);
}

PresetItem::Entry entry(const char* tag, PresetEdition edition) {
    return {name(tag), std::move(edition)};
}

// Artist: copy Copyright; Title: uppercase; Unknown:Tag: custom value; Make: keep; Model: find and replace.
foundation::Ref<PresetItem> fivePreset() {
    // The tests address these entries by row, from 0 for EXIF:Artist to 4 for EXIF:Model, so
    // adding or reordering entries shifts the expected rows and tag lists below.
    return foundation::make<PresetItem>(
        "Trip", "",
        std::vector<PresetItem::Entry>{
            entry("EXIF:Artist", PresetEdition::copyTagValue({name("EXIF:Copyright")})),
            entry("XMP-dc:Title",
                  PresetEdition::customAction(PresetEdition::UseCustomActionSettings(Action::uppercase))),
            entry("Unknown:Tag", PresetEdition::customValue(PresetEdition::UseCustomValueSettings("x"))),
            entry("EXIF:Make", PresetEdition::keep()),
            entry("EXIF:Model", PresetEdition::searchAndReplace({"a", "b"})),
        });
}

// Compares tags and their order only. A changed edition under an unchanged tag does not show here,
// which is why the save test also compares editions.
std::vector<std::string> tagsOf(const PresetItem& preset) {
    std::vector<std::string> tags;
    for (const auto& e : preset.entries())
        tags.emplace_back(e.tagName.rawValue());
    return tags;
}

} // namespace

TEST(PresetEditionCacheTests, loadsAnEntryAndOpensOnTheStepItNeeds) {
    const auto preset = fivePreset();
    // The row is what the cache is asked for and entryRow is what it keeps. They differ for 5 and
    // -1, which the cache turns into no row at all.
    struct Case {
        const char* name;
        std::optional<long long> row;
        std::optional<long long> entryRow;
        bool hasTag;
        std::optional<FlatPresetEdition> flat;
        PresetStep first;
        bool canDelete;
    };
    // The missing tag outranks the action: row 2 has a complete custom value, yet opens on
    // tagSelection because Unknown:Tag has no tag item. With five entries, 4 is the last valid row
    // and 5 the first one past the end.
    const Case cases[] = {
        {"copy another tag: its settings page", 0, 0, true, FlatPresetEdition::copyOtherTagValue,
         PresetStep::actionEdition, true},
        {"a custom action: the action list", 1, 1, true, FlatPresetEdition::uppercaseText,
         PresetStep::actionSelection, true},
        {"a tag outside the catalogue: pick a tag first", 2, 2, false, FlatPresetEdition::editCurrentValue,
         PresetStep::tagSelection, true},
        {"keep", 3, 3, true, FlatPresetEdition::keepCurrentValue, PresetStep::actionSelection, true},
        {"find and replace", 4, 4, true, FlatPresetEdition::searchAndReplace, PresetStep::actionEdition,
         true},
        {"a new entry", std::nullopt, std::nullopt, false, FlatPresetEdition::keepCurrentValue,
         PresetStep::tagSelection, false},
        {"a row past the end is a new entry", 5, std::nullopt, false, FlatPresetEdition::keepCurrentValue,
         PresetStep::tagSelection, false},
        {"a negative row is a new entry", -1, std::nullopt, false, FlatPresetEdition::keepCurrentValue,
         PresetStep::tagSelection, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PresetEditionCache cache(preset, c.row);
        EXPECT_EQ(cache.presetItem, preset);
        EXPECT_EQ(cache.entryRow, c.entryRow);
        EXPECT_EQ(cache.tagItem != nullptr, c.hasTag);
        EXPECT_EQ(cache.flatEdition, c.flat);
        EXPECT_EQ(cache.initialEditionStepp(), c.first);
        EXPECT_EQ(cache.canDeleteEdition(), c.canDelete);
        // A new entry has an edition too, matching its keepCurrentValue default. The cache built
        // without a preset, further down, has none.
        ASSERT_TRUE(cache.edition);
    }

    // Each edition's settings go into their own field, and only there.
    const PresetEditionCache copy(preset, 0);
    EXPECT_EQ(copy.copyTagValueSettings->tagName, name("EXIF:Copyright"));
    // The fields are joined with "or", so a single stray setting is enough to fail the check.
    EXPECT_FALSE(copy.customActionSettings || copy.customValueSettings || copy.searchAndReplaceSettings);
    EXPECT_EQ(PresetEditionCache(preset, 1).customActionSettings->action, Action::uppercase);
    EXPECT_EQ(PresetEditionCache(preset, 2).customValueSettings->value, "x");
    EXPECT_EQ(PresetEditionCache(preset, 4).searchAndReplaceSettings->search, "a");
    // Keeping a value needs no settings, so all four settings fields stay empty, although the
    // entry itself did load.
    const PresetEditionCache kept(preset, 3);
    EXPECT_FALSE(kept.customActionSettings || kept.copyTagValueSettings || kept.customValueSettings ||
                 kept.searchAndReplaceSettings);

    // Row 3 would be valid in the five-entry preset, but without a preset even the row is dropped.
    // The flat edition is empty as well, unlike that of a new entry, which starts as
    // keepCurrentValue.
    const PresetEditionCache none(nullptr, 3);
    EXPECT_FALSE(none.presetItem || none.entryRow || none.tagItem || none.edition || none.flatEdition);
    EXPECT_EQ(none.initialEditionStepp(), PresetStep::tagSelection);
}

TEST(PresetEditionCacheTests, makesTheEditionOfTheChosenActionOnceItsSettingsAreThere) {
    PresetEditionCache cache;
    EXPECT_FALSE(cache.makePresetEdition());
    // Every action without settings gives the edition of its flat case; the loaded custom action is not read.
    cache.customActionSettings = PresetEdition::UseCustomActionSettings(Action::lowercase);
    // The copy, custom value and replace settings are still empty here, so the loop holds only if
    // allCases yields cases that can do without them. The lowercase settings act as a decoy:
    // reading them for uppercaseText would give lowercase and differ from unflat().
    for (auto flat : FlatPresetEdition::allCases()) {
        SCOPED_TRACE(std::string(flat.rawValue()));
        cache.flatEdition = flat;
        EXPECT_TRUE(cache.canMakePresetEdition());
        EXPECT_EQ(cache.makePresetEdition(), flat.unflat());
    }
    // Settings pile up in the same cache from here on and are not cleared between steps, so each
    // comparison also shows that flatEdition alone decides which field is read.
    cache.flatEdition = FlatPresetEdition::copyOtherTagValue;
    cache.copyTagValueSettings = PresetEdition::CopyTagValueSettings(name("EXIF:Copyright"));
    EXPECT_EQ(cache.makePresetEdition(), PresetEdition::copyTagValue(*cache.copyTagValueSettings));
    cache.flatEdition = FlatPresetEdition::editCurrentValue;
    cache.customValueSettings = PresetEdition::UseCustomValueSettings("v");
    EXPECT_EQ(cache.makePresetEdition(), PresetEdition::customValue(*cache.customValueSettings));
    cache.flatEdition = FlatPresetEdition::searchAndReplace;
    cache.searchAndReplaceSettings = PresetEdition::SearchAndReplaceSettings("s", "r");
    EXPECT_EQ(cache.makePresetEdition(), PresetEdition::searchAndReplace(*cache.searchAndReplaceSettings));
}

TEST(PresetEditionCacheTests, savesInPlaceOrAtTheEndAndDeletesOnlyTheLoadedEntry) {
    const std::vector<std::string> five{"EXIF:Artist", "XMP-dc:Title", "Unknown:Tag", "EXIF:Make",
                                        "EXIF:Model"};

    auto preset = fivePreset();
    // Row 2 is Unknown:Tag, which loads without a tag item, so a tag has to be assigned before a
    // save can write anything.
    PresetEditionCache changed(preset, 2);
    changed.tagItem = tagwright::TagItem::item(std::string_view("IPTC:City"));
    ASSERT_TRUE(changed.tagItem);
    // The loaded custom value "x" stays in its field, but the newly chosen action wins, and the
    // saved edition is trimWhitespaces.
    changed.flatEdition = FlatPresetEdition::trimWhitespacesText;
    changed.saveEdition();
    EXPECT_EQ(tagsOf(*preset), (std::vector<std::string>{"EXIF:Artist", "XMP-dc:Title", "IPTC:City",
                                                         "EXIF:Make", "EXIF:Model"}));
    EXPECT_EQ(preset->entries()[2].edition,
              PresetEdition::customAction(PresetEdition::UseCustomActionSettings(Action::trimWhitespaces)));

    // Without a row the save appends, and five entries become six. No action is chosen here, so
    // the entry gets the default keep edition. IPTC:City is now in the preset twice, at 2 and 5: a
    // repeated tag is not refused.
    PresetEditionCache added(preset, std::nullopt);
    added.tagItem = changed.tagItem;
    added.saveEdition();
    EXPECT_EQ(tagsOf(*preset).size(), 6u);
    EXPECT_EQ(tagsOf(*preset).back(), "IPTC:City");
    EXPECT_EQ(preset->entries().back().edition, PresetEdition::keep());
    EXPECT_FALSE(added.entryRow) << "the cache itself is left as it was";

    // Nothing is written while something the entry needs is missing.
    struct Case {
        const char* name;
        void (*spoil)(PresetEditionCache&);
    };
    const Case incomplete[] = {
        {"no tag", [](PresetEditionCache& c) { c.tagItem = nullptr; }},
        {"no action", [](PresetEditionCache& c) { c.flatEdition.reset(); }},
        {"copy without its settings",
         [](PresetEditionCache& c) { c.flatEdition = FlatPresetEdition::copyOtherTagValue; }},
        {"no preset", [](PresetEditionCache& c) { c.presetItem = nullptr; }},
    };
    for (const auto& c : incomplete) {
        SCOPED_TRACE(c.name);
        preset = fivePreset();
        PresetEditionCache cache(preset, 1);
        // Row 1 holds XMP-dc:Title. Giving the cache IPTC:City first means that a save which
        // wrongly went through would show in the tag list.
        cache.tagItem = changed.tagItem;
        c.spoil(cache);
        cache.saveEdition();
        EXPECT_EQ(tagsOf(*preset), five);
    }

    preset = fivePreset();
    // Three deletes that must do nothing: a new entry, a row past the end, and a cache without a
    // preset. The delete of row 1 after them removes exactly XMP-dc:Title.
    PresetEditionCache(preset, std::nullopt).deleteEdition();
    PresetEditionCache(preset, 9).deleteEdition();
    PresetEditionCache(nullptr, 1).deleteEdition();
    EXPECT_EQ(tagsOf(*preset), five);
    PresetEditionCache(preset, 1).deleteEdition();
    EXPECT_EQ(tagsOf(*preset),
              (std::vector<std::string>{"EXIF:Artist", "Unknown:Tag", "EXIF:Make", "EXIF:Model"}));
}
