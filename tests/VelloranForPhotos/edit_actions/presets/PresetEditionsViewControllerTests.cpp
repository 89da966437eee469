/*
 * Drives the pane that lists the properties and entries of the selected group or preset as table
 * rows. The fixture opens the manager window and keeps the pane and its table, and the tests then
 * change the selection, the model or the table and compare the rows. For a preset with entries,
 * rows 0 to 2 are its header, name and description, row 3 is the entries header, and entry n
 * stands at row n + 4. Table changes are read after settle(), while content asked of the pane
 * directly needs no wait.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetEditionsViewController.h>

#include "PresetWindowTestSupport.h"

#include <VelloranForPhotos/edit_actions/presets/PresetEditNameWindowController.h>
#include <VelloranForPhotos/kit/ContentValue.h>

#include <appkit/Button.h>
#include <appkit/TableView.h>

#include <filesystem>

namespace preset_editions_view_controller_tests {

using namespace presets_test;
using foundation::IndexSet;
using velloran::ContentValue;
using velloran::PresetEditableProperty;
using velloran::PresetEditionsViewController;

namespace {

PresetItem::Entry keepEntry(const char* tag) {
    return {tagName(tag), PresetEdition::keep()};
}

// Content that is not a text item gives "?", so a wrong kind of content fails a comparison instead
// of stopping the test.
std::string textOf(const ContentValue& content) {
    const auto* text = std::get_if<ContentValue::TextItem>(&content.item);
    return text ? text->text : "?";
}

class PresetEditionsTest : public PresetWindowTest {
protected:
    // Call it before touching pane or table, which are empty until then. An ASSERT that fails in
    // here leaves only this helper, not the test that called it.
    void openPane() {
        open();
        pane = controller->editionsViewController();
        table = pane->tableView();
        ASSERT_TRUE(table);
    }
    // Asks the pane and not the table, so it reflects the model at the moment of the call. A row
    // past the list makes at() throw.
    ContentValue contentAt(int row) const {
        return pane->contentValue(pane->editableProperties().at(static_cast<std::size_t>(row))).value();
    }
    // Reads the first preset of the first group from the model, so that preset must exist.
    std::vector<std::string> entryTags() const {
        std::vector<std::string> tags;
        for (const auto& entry : presetAt(0, 0)->entries())
            tags.emplace_back(entry.tagName.rawValue());
        return tags;
    }

    Ref<PresetEditionsViewController> pane;
    Ref<appkit::TableView> table;
};

} // namespace

TEST_F(PresetEditionsTest, showsTheFirstSelectedItemsRows) {
    // The blank name and description lead to the placeholder checks, and the two entries give one
    // tag from the catalogue and one outside it.
    ASSERT_TRUE(presets().insertGroups(
        {group("Travel",
               {preset("", {keepEntry("EXIF:Artist"), keepEntry("Unknown:Tag")}), preset("Empty")})},
        0));
    openPane();
    using P = PresetEditableProperty;
    struct Case {
        const char* name;
        std::vector<Ref<EquatableObject>> selection;
        std::vector<P::Case> rows;
        bool canAdd;
    };
    // The order of the cases matters: the last one leaves the preset with entries selected, and
    // the content checks after the loop read its rows.
    const Case cases[] = {
        {"nothing selected", {}, {}, false},
        {"a group", {groupAt(0)}, {P::groupHeader, P::groupName, P::groupDescription}, false},
        {"a preset without entries",
         {presetAt(0, 1)},
         {P::presetHeader, P::presetName, P::presetDescription},
         true},
        {"a preset with entries, shown before another selected preset",
         {presetAt(0, 0), presetAt(0, 1)},
         {P::presetHeader, P::presetName, P::presetDescription, P::editionHeader, P::editionEntry,
          P::editionEntry},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.selection);
        std::vector<P::Case> rows;
        for (const auto& property : pane->editableProperties())
            rows.push_back(property.value());
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(table->numberOfRows(), static_cast<int>(c.rows.size()));
        EXPECT_EQ(pane->addEditionButton()->isEnabled(), c.canAdd);
        // The placeholder and the content are opposites: exactly one of them shows, depending on
        // whether something is selected.
        EXPECT_EQ(pane->placeholderView()->isHidden(), !c.selection.empty());
        EXPECT_EQ(pane->contentView()->isHidden(), c.selection.empty());
        for (int row = 0; row < table->numberOfRows(); ++row)
            EXPECT_EQ(pane->shouldSelectRow(*table, row), !pane->editableProperties()[row].isHeader());
    }

    // A blank name or description shows its placeholder, set apart; the entries their editor's content.
    const ContentValue::Mode placeholder{ContentValue::Mode::secondary, ContentValue::Mode::italic};
    EXPECT_EQ(textOf(contentAt(1)), "Untitled");
    EXPECT_EQ(contentAt(1).mode, placeholder);
    EXPECT_EQ(textOf(contentAt(2)), "No description");
    EXPECT_EQ(contentAt(2).mode, placeholder);
    EXPECT_FALSE(contentAt(4).title.empty());
    EXPECT_TRUE(contentAt(5).title.empty()) << "a tag outside the catalogue shows an empty row";
    EXPECT_EQ(pane->heightOfRow(*table, 0), PresetEditionsViewController::headerRowHeight);

    // Only a blank name gets the placeholder. Spaces around real text are kept, and the
    // placeholder's mode goes away with it.
    presetAt(0, 0)->setName("  Paris ");
    presetAt(0, 0)->setDetail("Where we stayed");
    EXPECT_EQ(textOf(contentAt(1)), "  Paris ") << "a name is shown as typed";
    EXPECT_EQ(contentAt(1).mode, ContentValue::Mode());
    EXPECT_EQ(textOf(contentAt(2)), "Where we stayed");

    // Six rows lose two entries and their header, which leaves three. One entry inserted again
    // brings its header back, which makes five.
    presetAt(0, 0)->removeEntries(IndexSet{0, 1});
    settle();
    EXPECT_EQ(table->numberOfRows(), 3) << "the entries header goes with the last entry";
    presetAt(0, 0)->insertEntries({keepEntry("EXIF:Make")}, 0);
    settle();
    EXPECT_EQ(table->numberOfRows(), 5);
}

// A plain click opens the row's sheet and leaves no row selected; a Command-click only selects.
TEST_F(PresetEditionsTest, aClickOnARowOpensItsSheet) {
    fillGroups();
    openPane();
    select({presetAt(0, 0)});
    ASSERT_TRUE(driver().clickRow(table, 1, appkit::modifier::command));
    settle();
    EXPECT_EQ(table->selectedRowIndexes(), IndexSet(1));
    EXPECT_FALSE(controller->editWindowController());

    // Row 2 is the description, hence the description sheet's nib below. The row that the
    // Command-click selected is deselected as well.
    ASSERT_TRUE(driver().clickRow(table, 2));
    settle();
    EXPECT_TRUE(table->selectedRowIndexes().isEmpty());
    auto sheet = controller->editWindowController();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowNibName(), "PresetEditDescriptionWindow");
    // Ending the sheet must also make the controller let go of it, even when the answer is cancel.
    ASSERT_TRUE(driver().endSheet(sheet->window(), appkit::modalResponseCancel));
    settle();
    EXPECT_FALSE(controller->editWindowController());
}

TEST_F(PresetEditionsTest, entriesAreDeletedFromTheirMenuAndReorderedByDrag) {
    ASSERT_TRUE(
        presets().insertGroups({group("G", {preset("P", {keepEntry("EXIF:Artist"), keepEntry("EXIF:Make"),
                                                         keepEntry("EXIF:Model"), keepEntry("IPTC:City")})})},
                               0));
    openPane();
    select({presetAt(0, 0)});
    // Row 3 is the entries header and has no menu, while row 4 is the first entry.
    EXPECT_FALSE(pane->canRightClickAt(*table, 3));
    EXPECT_TRUE(pane->canRightClickAt(*table, 4));

    // The third entry, by its own row's menu: index 2, saved at once.
    ASSERT_TRUE(driver().rightClickRow(table, 6));
    ASSERT_TRUE(driver().chooseContextMenuItemWithAction("deleteClickedEntries:"));
    settle();
    EXPECT_EQ(entryTags(), (std::vector<std::string>{"EXIF:Artist", "EXIF:Make", "IPTC:City"}));
    // The delete is written at once, so the store file exists and nothing is pending. This also
    // gives the drags below a clean flag to start from.
    EXPECT_FALSE(presets().hasUnsavedChanges());
    EXPECT_TRUE(std::filesystem::exists(presets().storagePath()));

    using Operation = appkit::TableViewDropOperation;
    struct Case {
        const char* name;
        IndexSet rows;
        int row;
        Operation operation;
        std::vector<std::string> tags; // empty: refused
    };
    // The cases build on each other. Artist, Make and City stand at rows 4 to 6; moving 5 and 6
    // above 4 gives Make, City, Artist. Row 4 is then Make, and dropping it above 7, past the last
    // row, gives City, Artist, Make. The last two cases must leave that order alone.
    const Case cases[] = {
        {"two entries to the front",
         IndexSet{5, 6},
         4,
         Operation::above,
         {"EXIF:Make", "IPTC:City", "EXIF:Artist"}},
        {"one to the end", IndexSet{4}, 7, Operation::above, {"IPTC:City", "EXIF:Artist", "EXIF:Make"}},
        {"onto a row", IndexSet{4}, 5, Operation::on, {}},
        {"above the entries header", IndexSet{4}, 3, Operation::above, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = entryTags();
        const bool accepted = driver().dragRows(table, c.rows, table, c.row, c.operation);
        settle();
        EXPECT_EQ(accepted, !c.tags.empty());
        EXPECT_EQ(entryTags(), c.tags.empty() ? before : c.tags);
    }
    EXPECT_TRUE(presets().hasUnsavedChanges()) << "a move is not saved by the pane";
}

} // namespace preset_editions_view_controller_tests
