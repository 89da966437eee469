/*
 * Checks a pop-up menu that lists the stored presets, first by its shape and then by its effect on
 * files. The first test changes the groups, the host's items and the grouping setting, and
 * compares the menu in a one-line text form. The second follows a choice to its end: the item's
 * tag leads back to a preset, the host queues a task with its entries, and the values are read
 * again from the photos. Queued work must be run before its result is checked.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetPopUpMenu.h>

#include "PresetWindowTestSupport.h"

#include <VelloranForPhotos/kit/UserDefaultsKeys.h>

#include <platform/ledgerine/Fixtures.h>

#include <ledgerine/engine/ExifToolEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/EditionManager.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagEditorEditions.h>
#include <ledgerine/model/TagStorage.h>
#include <ledgerine/tasks/EditionTask.h>
#include <ledgerine/tasks/ImportTagEditorsTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <quillet/TypedUserDefaults.h>

#include <appkit/MenuItem.h>

#include <foundation/ActionTable.h>

#include <filesystem>

namespace preset_pop_up_menu_tests {

using namespace presets_test;
using velloran::PresetGroupsGeneralUserChoice;
using velloran::PresetPopUpMenu;
namespace fs = std::filesystem;

namespace {

// The menu in one line: "a:0 | G>[b:1 c:2] | -", each item's title with its tag, submenus in brackets.
std::string describe(const appkit::Menu& menu) {
    // Recurses into submenus, so a group of two presets reads "A:-1>[a1:0 Untitled:1]"; a menu or
    // submenu without items gives an empty text.
    std::string text;
    for (const auto& item : menu.items()) {
        if (!text.empty()) text += " ";
        if (item->isSeparatorItem()) {
            text += "-";
        } else if (item->submenu()) {
            text +=
                item->title() + ":" + std::to_string(item->tag()) + ">[" + describe(*item->submenu()) + "]";
        } else {
            text += item->title() + ":" + std::to_string(item->tag());
        }
    }
    return text;
}

void setShowsGroups(bool shows) {
    quillet::standardUserDefaults().set(quillet::UserDefaultsKeys::generalUserChoicePresetGroups(),
                                        shows ? PresetGroupsGeneralUserChoice::showGroups
                                              : PresetGroupsGeneralUserChoice::hideGroups);
}

// The host of a menu in a window: applies the chosen preset to its files.
class Host : public foundation::Object {
    VL_OBJECT(Host, foundation::Object)
public:
    Ref<PresetPopUpMenu> menu;
    ledgerine::TagEditors editors;
    std::vector<Ref<PresetItem>> applied;
    // Finds the preset through the sender's tag. A sender that is no menu item, or a tag without a
    // preset, is ignored. Files and entries are copied into the closure, so the task reads no
    // member of the host when it runs later.
    void applyPreset(const Ref<foundation::Object>& sender) {
        auto item = foundation::dynamicCast<appkit::MenuItem>(sender);
        auto chosen = item ? menu->presetItem(item->tag()) : nullptr;
        if (!chosen) return;
        applied.push_back(chosen);
        const auto entries = chosen->entries();
        auto files = editors;
        ledgerine::TaskManager::shared().add(foundation::make<ledgerine::EditionTask>(
            std::nullopt, [files, entries] { ledgerine::applyPresetEntries(files, entries); }));
    }
    // The text must match the selector given to setApplyPresetAction, or a choice would not reach
    // applyPreset.
    static void registerActions(foundation::ActionTable& table) {
        table.add("applyPreset:", &Host::applyPreset);
    }

protected:
    Host() = default;
};

class PresetPopUpMenuTest : public PresetWindowTest {};

} // namespace

TEST_F(PresetPopUpMenuTest, buildsItsItemsFromTheGroupsAndTheSetting) {
    auto menu = make<PresetPopUpMenu>(std::string("Presets"));
    EXPECT_EQ(describe(*menu), "") << "nothing at all: an empty menu";
    auto top = make<appkit::MenuItem>("Top");
    auto bottom = make<appkit::MenuItem>("Bottom");
    menu->setTopItems(std::vector{top});
    menu->setBottomItems(std::vector{bottom});
    EXPECT_EQ(describe(*menu), "") << "the host's items wait for a rebuild";
    menu->reloadPresetItems();
    EXPECT_EQ(describe(*menu), "Top:0 - Bottom:0") << "one separator between them";

    // The preset without a name and the group named with blanks both come out as "Untitled". That
    // group has no presets either, and still gets an item with an empty submenu.
    ASSERT_TRUE(presets().insertGroups(
        {group("A", {preset("a1"), preset("")}), group("B", {preset("b1")}), group("   ")}, 0));
    menu->setBottomItems(std::nullopt);
    int rebuilds = 0;
    menu->setReloadCompletion([&rebuilds] { ++rebuilds; });
    menu->reloadPresetItems();
    EXPECT_EQ(rebuilds, 1);
    // Preset tags count on across groups: A holds 0 and 1, B goes on with 2. Group items carry -1,
    // and the separator after the presets stays even without bottom items. "Top" has tag 0 just
    // like a1, so a tag alone does not tell a host's item from a preset.
    EXPECT_EQ(describe(*menu), "Top:0 - A:-1>[a1:0 Untitled:1] B:-1>[b1:2] Untitled:-1>[] -");

    setShowsGroups(false);
    EXPECT_EQ(describe(*menu), "Top:0 - a1:0 Untitled:1 b1:2 -") << "the setting rebuilds the menu";
    // The flat layout keeps the numbers of the grouped one, so 2 is still the first preset of the
    // second group. -1 is the tag of group items and 3 is one past the last preset; both must give
    // null.
    EXPECT_EQ(menu->presetItem(2), presetAt(1, 0));
    EXPECT_FALSE(menu->presetItem(-1));
    EXPECT_FALSE(menu->presetItem(3));

    // Any change of a group or preset rebuilds it; another setting does not.
    const int before = rebuilds;
    presetAt(0, 0)->setName("a0");
    EXPECT_EQ(describe(*menu), "Top:0 - a0:0 Untitled:1 b1:2 -");
    quillet::standardUserDefaults().set(quillet::UserDefaultsKeys::generalUserChoiceDateStyle(),
                                        velloran::DateStyleGeneralUserChoice::full);
    // Counted over both changes, the rename and the date style: one more rebuild in total means
    // that the second caused none.
    EXPECT_EQ(rebuilds, before + 1);

    auto separated = make<PresetPopUpMenu>(std::string());
    // The host's items already end with a separator; another one added by the menu would read "-
    // -".
    separated->setTopItems(std::vector{top, appkit::MenuItem::separatorItem()});
    separated->reloadPresetItems();
    EXPECT_EQ(describe(*separated).find("- -"), std::string::npos) << "no second separator";
    // The value went into the shared defaults, not into this test's menus, so the groups are
    // turned on again.
    setShowsGroups(true);
}

// A preset chosen from the menu edits real copies of photos through the engine, read back from the files.
TEST_F(PresetPopUpMenuTest, aChosenPresetEditsRealPhotos) {
    ledgerine::EditionManager::shared().setWritesDisabled(false);
    auto engine = std::make_shared<ledgerine::ExifToolEngine>();
    ledgerine::setSharedEngine(engine);
    std::vector<fs::path> paths;
    for (const char* name : {"a.jpg", "b.jpg"}) {
        paths.push_back(testFolder() / name);
        ledgerine::fixtures::writeFile(paths.back(),
                                       ledgerine::fixtures::bytes(ledgerine::fixtures::jpeg8x8));
        // Start values on which the actions show: a lower-case name and a text with blanks around
        // it. No city is written, so one found later comes from the preset.
        ledgerine::ExifToolEngine().write(
            paths.back(),
            {ledgerine::TagAssignment::set("IFD0", "Artist", "ann lee"),
             ledgerine::TagAssignment::set("IFD0", "Make", " Maker "),
             ledgerine::TagAssignment::set("ExifIFD", "DateTimeOriginal", "2021:06:05 14:03:02")});
    }
    std::vector<ledgerine::TagStorageSource> sources(paths.begin(), paths.end());
    auto import = make<ledgerine::ImportTagEditorsTask>(ledgerine::ImportTagEditorsTask::Settings(sources));
    ledgerine::TaskManager::shared().add(import);
    // The import's result is read only after the queued task has been run here.
    ledgerine::TaskManager::shared().runNow();
    ASSERT_EQ(import->result().size(), 2u);

    using Action = PresetEdition::UseCustomActionSettings::Action;
    ASSERT_TRUE(presets().insertGroups(
        {group("People",
               {preset(
                   "Tidy",
                   {{tagName("EXIF:Artist"),
                     PresetEdition::customAction(PresetEdition::UseCustomActionSettings(Action::capitalize))},
                    {tagName("EXIF:Make"), PresetEdition::customAction(PresetEdition::UseCustomActionSettings(
                                               Action::trimWhitespaces))},
                    // From a file: an action the date's editor never offers.
                    {tagName("EXIF:DateTimeOriginal"),
                     PresetEdition::customAction(PresetEdition::UseCustomActionSettings(Action::uppercase))},
                    {tagName("IPTC:City"),
                     PresetEdition::customValue(PresetEdition::UseCustomValueSettings("Paris"))}})})},
        0));
    auto host = make<Host>();
    host->editors = import->result();
    host->menu = make<PresetPopUpMenu>(std::string());
    host->menu->setApplyPresetTarget(host);
    host->menu->setApplyPresetAction(foundation::Selector("applyPreset:"));
    host->menu->reloadPresetItems();
    // With no top items set, item 0 is the group, and it has a submenu only while groups are
    // shown.
    ASSERT_TRUE(driver().chooseMenuItem(host->menu->items().at(0)->submenu(), "Tidy"));
    ASSERT_EQ(host->applied.size(), 1u);
    // The choice only queued the edition task; it has to run before the files are read.
    ledgerine::TaskManager::shared().runNow();

    for (const auto& path : paths) {
        SCOPED_TRACE(path.filename().string());
        // Read from the file and not from the editors, so a value changed only in memory would
        // fail.
        const auto stored = ledgerine::TagStorage::fromMetadata(engine->read(path));
        EXPECT_EQ(stored.currentValue(tagName("EXIF:Artist")), "Ann Lee");
        EXPECT_EQ(stored.currentValue(tagName("EXIF:Make")), "Maker");
        EXPECT_EQ(stored.currentValue(tagName("IPTC:City")), "Paris");
        // The date keeps its start value while the other three entries of the same preset are
        // still applied.
        EXPECT_EQ(stored.currentValue(tagName("EXIF:DateTimeOriginal")), "2021:06:05 14:03:02")
            << "the engine refuses a text action on a date";
    }
    host->editors.clear();
    // The engine was set for the whole process, so it is taken away again for the tests that
    // follow.
    ledgerine::setSharedEngine(nullptr);
}

} // namespace preset_pop_up_menu_tests
