/*
 * Checks the page that lists ready-made actions for the edited tags, with a fake sheet supplying
 * the edition cache. Two photos are imported and an action is placed in the cache before setup
 * hands the sheet to the step, so the list opens on that choice. Saving is then judged by its
 * effect: files changed once the queued tasks run, or an empty queue and another step to go to.
 */
#include "EditActionsTestSupport.h"

#include <VelloranForPhotos/edit_actions/EditorEditStepSelectActionViewController.h>
#include <VelloranForPhotos/edit_actions/EditorSelectActionTableCellView.h>
#include <VelloranForPhotos/editors/EditorClasses.h>

namespace editor_edit_step_select_action_view_controller_tests {

using namespace edit_actions_test;
using velloran::EditorEditStepSelectActionViewController;
using velloran::FlatActionEdition;
using velloran::FlatPresetEdition;

namespace {

class SelectActionStepTest : public PhotoEditingTest {
protected:
    Ref<EditorEditStepSelectActionViewController> openOn(std::vector<const tagwright::TagItem*> items,
                                                         FlatActionEdition chosen) {
        // The outer spaces give trimming work at both ends in a.jpg and at the tail only in b.jpg:
        // " Ann " becomes "Ann" and "Bo  " becomes "Bo".
        paths = {photo("a.jpg", {TagAssignment::set("IFD0", "Artist", " Ann ")}),
                 photo("b.jpg", {TagAssignment::set("IFD0", "Artist", "Bo  ")})};
        sheet = make<FakeValuesSheet>();
        sheet->editionCache = velloran::EditorEditionCache(valueSet(import(paths), std::move(items)));
        sheet->editionCache.flatEdition = chosen;
        auto step = make<EditorEditStepSelectActionViewController>();
        show(step->view());
        step->setup(Ref<velloran::EditorEditValuesInterfaceController>(sheet));
        return step;
    }

    std::vector<std::string> paths;
    Ref<FakeValuesSheet> sheet;
};

} // namespace

// The list is the first tag's editor's actions, the cached one selected and marked alone.
TEST_F(SelectActionStepTest, listsTheFirstTagsActionsWithTheChosenOneMarked) {
    const auto uppercase = FlatActionEdition::presetEdition(FlatPresetEdition::uppercaseText);
    auto step = openOn({item("EXIF:Artist")}, uppercase);
    EXPECT_EQ(step->actionEditions(),
              velloran::EditorClasses::TextEditionViewController().supportedFlatActionEditions());
    auto table = step->tableView();
    ASSERT_EQ(table->selectedRowIndexes().count(), 1u);
    // The row is used as an index into actionEditions, which holds only while the table shows the
    // actions in that same order, with no extra rows.
    const int row = static_cast<int>(*table->selectedRowIndexes().first());
    EXPECT_EQ(step->actionEditions()[static_cast<std::size_t>(row)], uppercase);
    for (int shown = 0; shown < table->numberOfRows(); ++shown) {
        auto cell = foundation::dynamicCast<velloran::EditorSelectActionTableCellView>(
            table->viewAt(0, shown, false));
        // A row that yields no cell of this type is skipped, so marks are compared only where a
        // view exists.
        if (cell) {
            EXPECT_EQ(cell->isSelected(), shown == row) << shown;
        }
    }

    // A date first lists the date actions, whatever follows it.
    auto dates = openOn({item("EXIF:DateTimeOriginal"), item("EXIF:Artist")}, uppercase);
    EXPECT_EQ(dates->actionEditions(),
              velloran::EditorClasses::DateTimeEditionViewController().supportedFlatActionEditions());
}

// Trim saved with apply edits every file; an action with settings saved with apply changes the cache only.
TEST_F(SelectActionStepTest, aQuickActionAppliesToEveryFileAndOneWithSettingsOnlyChoosesIt) {
    auto step = openOn({item("EXIF:Artist")},
                       FlatActionEdition::presetEdition(FlatPresetEdition::trimWhitespacesText));
    // True asks for the action to be applied, but that only queues tasks; the files change when
    // runTasks works through them.
    step->saveEditorChangesToCache(true);
    runTasks();
    EXPECT_EQ(stored(paths[0], "EXIF:Artist"), "Ann");
    EXPECT_EQ(stored(paths[1], "EXIF:Artist"), "Bo");

    step =
        openOn({item("EXIF:Artist")}, FlatActionEdition::presetEdition(FlatPresetEdition::searchAndReplace));
    step->saveEditorChangesToCache(true);
    // The queue is read without running it, so an edit queued by mistake would still be there.
    EXPECT_TRUE(ledgerine::TaskManager::shared().tasks().empty());
    EXPECT_EQ(step->nextEditorEditionStep(), velloran::EditorEditionCache::Step::actionEdition);
}

} // namespace editor_edit_step_select_action_view_controller_tests
