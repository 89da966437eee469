/*
 * Drives the outline that shows groups with their presets, and checks it against the model from
 * both sides. Changes made in the model must reach the rows, the selection and the cells, and
 * clicks, drops and menu actions in the outline must reach the model. The fixture reads the rows
 * back as text, while describe() gives the model's state as a string such as "G(A,B),H(D)".
 * Notices are given time with settle() before rows are compared, except where a cell has to follow
 * its item at once. One test stands apart and checks the interface files themselves.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetGroupsViewController.h>

#include "PresetWindowTestSupport.h"

#include <VelloranForPhotos/edit_actions/presets/PresetCountTableCellView.h>
#include <VelloranForPhotos/edit_actions/presets/PresetMoreTableCellView.h>
#include <VelloranForPhotos/edit_actions/presets/PresetNameTableCellView.h>

#include <appkit/DraggingSession.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/MenuItem.h>
#include <appkit/OutlineView.h>
#include <appkit/TableColumn.h>
#include <appkit/TextField.h>

#include <foundation/NotificationCenter.h>

#include <functional>

namespace preset_groups_view_controller_tests {

using namespace presets_test;
using foundation::IndexSet;

namespace {

class PresetGroupsTest : public PresetWindowTest {
protected:
    // Fetches the outline anew at each call, so a test that opens the window repeatedly does not
    // go on with an earlier one.
    void openOutline() {
        open();
        outline = controller->groupsViewController()->outlineView();
        ASSERT_TRUE(outline);
    }
    // The outline's rows: groups flush, presets indented by two spaces.
    std::vector<std::string> rows() const {
        std::vector<std::string> names;
        // Walks the rows the outline shows, not the model, so a change the outline missed appears
        // as a difference. A closed group would lack its presets here, which is how the tests see
        // that groups are open.
        for (int row = 0; row < outline->numberOfRows(); ++row) {
            const auto item = outline->itemAtRow(row);
            if (auto g = foundation::dynamicCast<PresetGroup>(item))
                names.push_back(g->name());
            else if (auto p = foundation::dynamicCast<PresetItem>(item))
                names.push_back("  " + p->name());
            else
                names.push_back("?");
        }
        return names;
    }
    // Gives "?" when the cell is not a text cell, which keeps that case apart from a cell whose
    // text is empty.
    std::string textAt(int row, const std::string& columnIdentifier) {
        auto cell = foundation::dynamicCast<velloran::FileTextTableCellView>(
            outline->viewAt(outline->column(columnIdentifier), row, true));
        return cell ? cell->textTextField()->stringValue() : "?";
    }
    int rowOf(const Ref<foundation::Object>& item) const { return outline->rowForItem(item); }

    Ref<appkit::OutlineView> outline;
};

} // namespace

TEST(PresetInterfaceFiles, connectOnlyOutletsActionsAndKeysTheirClassesHave) {
    // The classes are registered before the first file is checked, because the check compares each
    // file with the classes it names.
    appkit::registerClasses();
    velloran::registerKitClasses();
    velloran::registerPresetClasses();
    for (const char* name : {"PresetGroupsView", "PresetEditionsView", "PresetManagerWindow",
                             "PresetEditNameWindow", "PresetEditDescriptionWindow"}) {
        SCOPED_TRACE(name);
        // The files are read from the source tree, whose path the build supplies. An interface
        // file that is added has to be named in the list above to be checked.
        auto problems = appkit::checkInterfaceFile(std::string(VL_SOURCE_DIR) +
                                                   "/VelloranForPhotos/resources/" + name + ".ui.json");
        EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
    }
}

// The outline shows the model's groups, always open, and follows every change wherever it is made.
TEST_F(PresetGroupsTest, followsTheGroupsThroughTheModelsNotices) {
    fillGroups();
    openOutline();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Travel", "  Paris", "  Rome", "Family", "  Ann"}));

    struct Case {
        const char* name;
        std::function<void(PresetGroupsTest&)> change;
        std::vector<std::string> rows;
    };
    // Each case starts from the rows the previous one left, so the expected lists add up and the
    // order cannot be changed freely.
    const Case cases[] = {
        {"a group inserted shows open",
         [](auto&) { presets().insertGroups({group("Work", {preset("Desk")})}, 1); },
         {"Travel", "  Paris", "  Rome", "Work", "  Desk", "Family", "  Ann"}},
        {"a preset inserted",
         [](auto& t) { t.groupAt(0)->insertPresets({preset("Oslo")}, 1); },
         {"Travel", "  Paris", "  Oslo", "  Rome", "Work", "  Desk", "Family", "  Ann"}},
        {"a preset removed",
         [](auto& t) { t.groupAt(0)->removePresets(IndexSet{0}); },
         {"Travel", "  Oslo", "  Rome", "Work", "  Desk", "Family", "  Ann"}},
        {"a group removed",
         [](auto&) { presets().removeGroups(IndexSet{1}); },
         {"Travel", "  Oslo", "  Rome", "Family", "  Ann"}},
        {"a notice the outline cannot read reloads everything",
         [](auto&) {
             // The notice is posted without saying what changed, so the outline cannot apply a
             // single step. The model is unchanged, and the reload must give the same rows as the
             // case before.
             foundation::NotificationCenter::defaultCenter().post(PresetManager::didChangeGroupsNotification,
                                                                  PresetManager::shared());
         },
         {"Travel", "  Oslo", "  Rome", "Family", "  Ann"}},
        {"the store loaded again", [](auto&) { presets().load(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(*this);
        settle();
        EXPECT_EQ(rows(), c.rows);
    }
}

TEST_F(PresetGroupsTest, theSelectionIsTheManagersAndNeverShowsARemovedItem) {
    openOutline();
    // Setting an empty selection while there are no groups at all must be harmless; the groups
    // come only after it.
    presets().setSelectedItems({});
    EXPECT_TRUE(presets().selectedItems().empty());

    fillGroups();
    settle();
    // Rows are Travel 0, Paris 1, Rome 2, Family 3, Ann 4, so Rome and Family are rows 2 and 3.
    // Once Rome is removed, Family moves up to row 2 and the selected index has to follow it.
    select({presetAt(0, 1), groupAt(1)});
    EXPECT_EQ(outline->selectedRowIndexes(), (IndexSet{2, 3}));

    // The selected preset leaves its group: its row goes, the group's row stays selected.
    groupAt(0)->removePresets(IndexSet{1});
    settle();
    EXPECT_EQ(outline->selectedRowIndexes(), IndexSet(2));
    ASSERT_EQ(presets().selectedItems().size(), 1u);
    EXPECT_EQ(presets().selectedItems()[0], groupAt(1));

    // Clicks and Command-clicks write the rows' items, in row order.
    ASSERT_TRUE(driver().clickRow(outline, rowOf(presetAt(1, 0))));
    ASSERT_TRUE(driver().clickRow(outline, rowOf(groupAt(0)), appkit::modifier::command));
    EXPECT_EQ(presets().selectedItems(), (std::vector<Ref<EquatableObject>>{groupAt(0), presetAt(1, 0)}));

    // Ann is selected but removed only along with her group, so presets inside a removed group
    // must leave the selection too.
    presets().removeGroups(IndexSet{0, 1});
    settle();
    EXPECT_TRUE(presets().selectedItems().empty());
    EXPECT_TRUE(outline->selectedRowIndexes().isEmpty());
}

// Where a dragged row lands, and which drops are refused.
TEST_F(PresetGroupsTest, dropsMoveARowWhereTheUserDroppedIt) {
    using Operation = appkit::TableViewDropOperation;
    struct Case {
        const char* name;
        IndexSet dragged; // rows of: G, A, B, C, H, D
        int row;
        Operation operation;
        std::string groups; // empty: refused, unchanged
    };
    // Rows are G 0, A 1, B 2, C 3, H 4, D 5, and 6 is the gap below the last row. Dropping A above
    // row 3 means child index 2 of G; taking A out first turns that into 1, which gives G(B,A,C).
    // The gap at 6 counts as the top level, so it takes a group and refuses a preset.
    const Case cases[] = {
        {"a preset onto a group: first in it", IndexSet{1}, 4, Operation::on, "G(B,C),H(A,D)"},
        {"down within its group, between B and C", IndexSet{1}, 3, Operation::above, "G(B,A,C),H(D)"},
        {"up within its group", IndexSet{3}, 1, Operation::above, "G(C,A,B),H(D)"},
        {"into another group's gap", IndexSet{2}, 5, Operation::above, "G(A,C),H(B,D)"},
        {"a group below the other", IndexSet{0}, 6, Operation::above, "H(D),G(A,B,C)"},
        {"two rows: only the first moves", IndexSet{1, 2}, 4, Operation::on, "G(B,C),H(A,D)"},
        {"a group onto a group", IndexSet{0}, 4, Operation::on, ""},
        {"a group into a group", IndexSet{4}, 2, Operation::above, ""},
        {"a preset to the top level", IndexSet{1}, 6, Operation::above, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading drops the groups of the previous case, so each case starts from the same six
        // rows. This works only as long as the store holds none of them.
        presets().load();
        ASSERT_TRUE(presets().insertGroups(
            {group("G", {preset("A"), preset("B"), preset("C")}), group("H", {preset("D")})}, 0));
        openOutline();
        const std::string before = describe();
        const bool accepted = driver().dragRows(outline, c.dragged, outline, c.row, c.operation);
        settle();
        // The driver's answer and the model must agree: a refused drop reports false and leaves
        // the groups as they were.
        EXPECT_EQ(accepted, !c.groups.empty());
        EXPECT_EQ(describe(), c.groups.empty() ? before : c.groups);
    }

    // A child index past the end appends.
    presets().load();
    ASSERT_TRUE(
        presets().insertGroups({group("G", {preset("A"), preset("B")}), group("H", {preset("D")})}, 0));
    openOutline();
    // A session is begun by hand because acceptDrop is called directly here, with a child index of
    // 99 that no visible gap stands for. H has one preset, so A lands after D. The test ends the
    // session itself, since no drop does it.
    auto session = outline->beginDraggingRows(IndexSet{1});
    ASSERT_TRUE(session);
    EXPECT_TRUE(controller->groupsViewController()->acceptDrop(*outline, *session->info(), groupAt(1), 99));
    session->cancel();
    settle();
    EXPECT_EQ(describe(), "G(B),H(D,A)");
}

TEST_F(PresetGroupsTest, cellsShowTheirOwnItemAndFollowOnlyIt) {
    ASSERT_TRUE(presets().insertGroups(
        {group("", {preset(""), preset("Rome", {{tagName("EXIF:Artist"), PresetEdition::keep()}})})}, 0));
    openOutline();
    const auto name = velloran::PresetNameTableCellView::columnIdentifier();
    const auto count = velloran::PresetCountTableCellView::columnIdentifier();
    EXPECT_EQ(textAt(0, name), "Untitled");
    EXPECT_EQ(textAt(1, name), "Untitled");
    EXPECT_EQ(textAt(0, count), "") << "a group shows no count";
    EXPECT_EQ(textAt(1, count), "0");
    EXPECT_EQ(textAt(2, count), "1");

    // The cells are read before settle(), so they must follow their own item at once. Rome goes
    // from one entry to two, while the count of the blank preset stays 0 and the new Oslo alters
    // neither.
    presetAt(0, 0)->setName("Paris");
    presetAt(0, 1)->insertEntries({{tagName("EXIF:Make"), PresetEdition::keep()}}, 0);
    groupAt(0)->insertPresets({preset("Oslo")}, 2);
    EXPECT_EQ(textAt(1, name), "Paris");
    EXPECT_EQ(textAt(2, name), "Rome");
    EXPECT_EQ(textAt(1, count), "0");
    EXPECT_EQ(textAt(2, count), "2");
    // Read again after the outline has caught up with the inserted preset: the group's count must
    // still be blank.
    settle();
    EXPECT_EQ(textAt(0, count), "");
}

// The row's menu acts on the row's own item, wherever the selection is, and only in the manager window.
TEST_F(PresetGroupsTest, theMoreCellActsOnItsOwnRow) {
    fillGroups();
    openOutline();
    // Paris is selected, but the cell belongs to row 4, which is Ann. Deleting through the cell
    // must remove Ann and leave Paris.
    select({presetAt(0, 0)});
    auto more = foundation::dynamicCast<velloran::PresetMoreTableCellView>(
        outline->viewAt(outline->column(velloran::PresetMoreTableCellView::columnIdentifier()), 4, true));
    ASSERT_TRUE(more);
    for (const char* action : {"createPreset:", "duplicateItem:", "deleteItem:"})
        EXPECT_TRUE(more->validateAction(action, nullptr)) << action;
    more->deleteItem(nullptr);
    settle();
    EXPECT_EQ(describe(), "Travel(Paris,Rome),Family()");

    // The cell has a valid group as its item, so the missing manager window is the only reason
    // left for refusing the actions.
    auto alone = make<velloran::PresetMoreTableCellView>();
    alone->setObjectValue(Ref<foundation::Object>(groupAt(0)));
    for (const char* action : {"createPreset:", "duplicateItem:", "deleteItem:"}) {
        auto item = make<appkit::MenuItem>("", action);
        EXPECT_FALSE(alone->validateUserInterfaceItem(item)) << action << " outside the manager window";
    }
}

} // namespace preset_groups_view_controller_tests
