/*
 * Runs the manager window as a whole: its toolbar actions, subtitle, sheets, paste, import and
 * export, and the moments at which the presets are written. Tests act through the driver or the
 * controller, then compare the model through describe() and the disk through storeText(). A change
 * made directly on a model object, such as setName, stays unsaved until something saves, while the
 * window's own actions save at once; several tests rest on that difference. Alerts and panels need
 * their answer queued before the action that raises them.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetManagerWindowController.h>

#include "PresetWindowTestSupport.h"

#include <VelloranForPhotos/edit_actions/presets/PresetEditNameWindowController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditableProperty.h>

#include <ledgerine/StoreNotices.h>
#include <ledgerine/model/TagPasteboard.h>
#include <ledgerine/presets/PresetFile.h>

#include <foundation/Error.h>

#include <appkit/Alert.h>
#include <appkit/Application.h>
#include <appkit/Button.h>
#include <appkit/SavePanel.h>
#include <appkit/SplitView.h>
#include <appkit/TextField.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace preset_manager_window_controller_tests {

using namespace presets_test;
using foundation::IndexSet;
using velloran::PresetEditableProperty;
namespace fs = std::filesystem;

namespace {

// The toolbar helper is public because the case lambdas reach it through a PresetManagerTest
// reference. Protected access would be refused there, since each test body is a class derived from
// this one.
class PresetManagerTest : public PresetWindowTest {
public:
    // What a person does through the window's toolbar: an item, and an item of the menu it opens.
    void fromToolbar(const char* item, const char* menuItem = nullptr) {
        ASSERT_TRUE(driver().clickToolbarItem(window, item));
        // Without a menu item the click alone is the action, as with Delete. Create opens a menu
        // that needs a second choice.
        if (menuItem) {
            ASSERT_TRUE(driver().chooseContextMenuItem(menuItem));
        }
    }

protected:
    // Gives an empty string for a missing file as well, so a text that is not empty also proves
    // that the store was written.
    std::string storeText() const {
        std::ifstream in(presets().storagePath());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Names the next alert's message, answering it.
    void catchAlert(std::string& message) {
        // Call it before the action that raises the alert. The message is captured by reference
        // and must outlive the answer; if no alert comes it stays empty, and the comparison in the
        // test fails.
        driver().answerNext([&message](const appkit::ModalRequest& request) {
            auto alert = std::dynamic_pointer_cast<appkit::Alert>(request.source);
            ASSERT_TRUE(alert);
            message = alert->messageText();
            alert->respond(appkit::alertFirstButtonReturn);
        });
    }
};

// Replaces what the file held, and the folder must already exist. The stream is a temporary, so
// the text is written and the file closed before the next statement reads it.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST_F(PresetManagerTest, createDuplicateAndDeleteLandWhereTheyShouldAndAreSaved) {
    open();
    EXPECT_FALSE(controller->placeholderView()->isHidden()) << "no group: the placeholder";
    EXPECT_TRUE(controller->splitView()->isHidden()) << "alone, not over the panes";
    EXPECT_EQ(window->subtitle(), "Presets in all: 0");

    struct Case {
        const char* name;
        std::function<void(PresetManagerTest&)> act;
        std::string groups;
    };
    // Names the first selected item if it is a preset, which also proves that a new preset was
    // selected; a selected group would keep its name. With nothing selected, at(0) throws. Being
    // static, it can be used inside the case lambdas without a capture.
    static constexpr auto named = [](const char* name) {
        return [name](PresetManagerTest&) {
            if (auto p = foundation::dynamicCast<PresetItem>(presets().selectedItems().at(0)))
                p->setName(name);
        };
    };
    // The steps form one story: each works on the groups the step before left, and its string is
    // the whole state afterwards. An unnamed group shows as "()".
    const Case cases[] = {
        {"a preset with nothing selected: a new group for it",
         [](auto& t) { t.fromToolbar("Create", "New Preset"); }, "()"},
        {"it is selected", named("a"), "(a)"},
        {"a preset beside a selected preset: at the end of its group",
         [](auto& t) {
             t.fromToolbar("Create", "New Preset");
             named("b")(t);
             // After b is made, a is selected again, so c could land right after a or at the end
             // of the group. The expected (a,b,c) settles it: at the end.
             t.select({t.presetAt(0, 0)});
             t.fromToolbar("Create", "New Preset");
             named("c")(t);
         },
         "(a,b,c)"},
        {"a group: after the others, the selection kept",
         [](auto& t) {
             t.fromToolbar("Create", "New Group");
             t.groupAt(1)->setName("H");
         },
         "(a,b,c),H()"},
        {"a preset duplicated: before itself",
         [](auto& t) {
             // The copy takes index 1 and pushes b to 2, so presetAt(0, 1) is now the copy, and
             // renaming it shows which of the two came first.
             t.select({t.presetAt(0, 1)});
             t.fromToolbar("Create", "Duplicate");
             t.presetAt(0, 1)->setName("b2");
         },
         "(a,b2,b,c),H()"},
        {"a group duplicated: the copy before it",
         [](auto& t) {
             t.select({t.groupAt(1)});
             t.fromToolbar("Create", "Duplicate");
             t.groupAt(1)->setName("H2");
         },
         "(a,b2,b,c),H2(),H()"},
        {"a group and one of its presets deleted together, in either order",
         [](auto& t) {
             // The preset is picked along with its own group, so it is covered twice, and the
             // delete must cope with that. Groups 0 and 2 go, and H2 between them stays.
             t.select({t.presetAt(0, 0), t.groupAt(0), t.groupAt(2)});
             t.fromToolbar("Delete");
         },
         "H2()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act(*this);
        settle();
        EXPECT_EQ(describe(), c.groups);
        // Every change is in the store at once; names set by the test after it wait for the next save.
        EXPECT_FALSE(storeText().empty());
    }
    EXPECT_TRUE(controller->placeholderView()->isHidden());
    EXPECT_FALSE(controller->splitView()->isHidden());
    EXPECT_TRUE(presets().selectedItems().empty()) << "deleted items leave the selection";
}

TEST_F(PresetManagerTest, theSubtitleCountsThePresetsAfterEveryChangeOfAGroup) {
    // A preset dragged into another group leaves one group and joins the other: the count stays.
    fillGroups();
    open();
    EXPECT_EQ(window->subtitle(), "Presets in all: 3");
    const auto& outline = controller->groupsViewController()->outlineView();
    // Row 2 is Rome and row 3 is the Family group, so Rome joins Family ahead of Ann.
    ASSERT_TRUE(driver().dragRows(outline, IndexSet{2}, outline, 3, appkit::TableViewDropOperation::on));
    settle();
    EXPECT_EQ(describe(), "Travel(Paris),Family(Rome,Ann)");
    EXPECT_EQ(window->subtitle(), "Presets in all: 3");
    // From here the subtitle is read without settle(), so it has to be up to date as soon as the
    // group changes.
    ASSERT_TRUE(groupAt(1)->insertPresets({preset("Nice")}, 0));
    EXPECT_EQ(window->subtitle(), "Presets in all: 4");
    groupAt(0)->removePresets(IndexSet{0});
    EXPECT_EQ(window->subtitle(), "Presets in all: 3");
}

TEST_F(PresetManagerTest, aCopiedGroupIsDeep) {
    ASSERT_TRUE(presets().insertGroups({group("G", {preset("a")})}, 0));
    open();
    // The copy goes in front, so presetAt(0, 0) is the copy's preset. Deleting it must leave the
    // original's own a, which would not hold if both groups shared one preset list.
    controller->performDuplicatePresetItem(groupAt(0));
    controller->performDeletePresetItem(presetAt(0, 0));
    EXPECT_EQ(describe(), "G(),G(a)");
}

TEST_F(PresetManagerTest, unsavedChangesAreSavedWhenTheWindowClosesAndAtExit) {
    fillGroups();
    open();
    // A rename on the model is not saved by itself, which leaves something for the closing window
    // to write.
    presetAt(0, 0)->setName("Lyon");
    ASSERT_TRUE(presets().hasUnsavedChanges());
    window->performClose(nullptr);
    settle();
    EXPECT_FALSE(presets().hasUnsavedChanges());
    EXPECT_NE(storeText().find("Lyon"), std::string::npos);

    // The window is closed by now, so this second rename can reach the store only through the save
    // at exit.
    presetAt(0, 0)->setName("Nice");
    appkit::Application::shared()->terminate();
    settle();
    EXPECT_NE(storeText().find("Nice"), std::string::npos);
}

TEST_F(PresetManagerTest, pasteAppendsThePasteboardsEntriesToASelectedPreset) {
    fillGroups();
    open();
    select({groupAt(0)});
    EXPECT_FALSE(controller->canPasteMultipleTags());
    select({presetAt(0, 0)});
    EXPECT_FALSE(controller->canPasteMultipleTags()) << "an empty pasteboard";
    controller->pasteMultipleTags(nullptr);
    EXPECT_TRUE(presetAt(0, 0)->entries().empty());

    // Copied tags become entries after the preset's own; a tag outside the catalogue is left out.
    ASSERT_TRUE(presetAt(0, 0)->insertEntries({{tagName("EXIF:Make"), PresetEdition::keep()}}, 0));
    auto& pasteboard = ledgerine::TagPasteboard::shared();
    pasteboard.setItems({{tagName("EXIF:Artist"), "Ann"}, {tagName("Unknown:Tag"), "x"}}, "");
    EXPECT_TRUE(controller->canPasteMultipleTags());
    controller->pasteMultipleTags(nullptr);
    ASSERT_EQ(presetAt(0, 0)->entries().size(), 2u);
    EXPECT_EQ(presetAt(0, 0)->entries()[1],
              PresetItem::Entry(tagName("EXIF:Artist"),
                                PresetEdition::customValue(PresetEdition::UseCustomValueSettings("Ann"))));
    // The insert above left an unsaved change, and the paste saves it along with its own.
    EXPECT_FALSE(presets().hasUnsavedChanges());
    // The pasteboard is shared by the whole process. Items left in it would break a later check
    // that expects it to be empty.
    pasteboard.clear();
}

TEST_F(PresetManagerTest, aPropertySheetEditsTheFirstSelectedItemAndSavesOnOK) {
    fillGroups();
    open();
    // Rome is given first, yet the sheet must open on Paris, because the row order decides and
    // Paris stands higher. The groupName property, used on a preset, still opens the name sheet.
    select({presetAt(0, 1), presetAt(0, 0)});
    controller->editPresetProperty(PresetEditableProperty::groupName);
    settle();
    auto sheet =
        foundation::dynamicCast<velloran::PresetEditNameWindowController>(controller->editWindowController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->valueTextField()->stringValue(), "Paris")
        << "the first selected row; the property only picks the sheet";
    // One sheet at a time.
    controller->editPresetProperty(PresetEditableProperty::presetDescription);
    EXPECT_EQ(controller->editWindowController(), sheet);
    EXPECT_FALSE(controller->canEditPresetEntry());

    ASSERT_TRUE(driver().type(sheet->valueTextField(), "Milan"));
    ASSERT_TRUE(driver().click(Ref<appkit::View>(sheet->validateButton())));
    settle();
    EXPECT_EQ(presetAt(0, 0)->name(), "Milan");
    EXPECT_FALSE(presets().hasUnsavedChanges());
    EXPECT_FALSE(controller->editWindowController());

    // Header rows have nothing to edit, so asking for them must open no sheet.
    for (auto header : {PresetEditableProperty::groupHeader, PresetEditableProperty::editionHeader}) {
        controller->editPresetProperty(header);
        EXPECT_FALSE(controller->editWindowController());
    }
}

TEST_F(PresetManagerTest, presetFilesRoundTripAndABadFileChangesNothing) {
    ASSERT_TRUE(presets().insertGroups(
        {group("Travel", {preset("Paris", {{tagName("IPTC:City"),
                                            PresetEdition::customValue(
                                                PresetEdition::UseCustomValueSettings("Paris"))}}),
                          preset("Rome")}),
         group("Family", {preset("Ann")})},
        0));
    open();
    const auto path = testFolder() / "out.vlpresets";

    // A group and a preset selected: only the group is written; presets alone go into one untitled group.
    select({presetAt(1, 0), groupAt(0)});
    // An export without a URL asks for the place in a panel, so the answer is queued first. The
    // exports further down pass a URL and need no panel.
    driver().chooseInNextPanel(path.string());
    controller->exportPresets(Ref<foundation::Object>());
    settle();
    auto written = ledgerine::PresetFile::from(foundation::URL::fileURL(path.string()));
    ASSERT_EQ(written.groups().size(), 1u);
    EXPECT_EQ(written.groups()[0]->name(), "Travel");
    // Entries are compared with the live preset's, so tag and edition must both survive the
    // writing and the reading.
    EXPECT_EQ(written.groups()[0]->presets()[0]->entries(), presetAt(0, 0)->entries());

    // Rome and Ann come from different groups, and both end up in the one group without a name.
    // The same file is written again, so the earlier Travel group must be gone from it.
    select({presetAt(0, 1), presetAt(1, 0)});
    controller->exportPresets(foundation::URL::fileURL(path.string()));
    written = ledgerine::PresetFile::from(foundation::URL::fileURL(path.string()));
    ASSERT_EQ(written.groups().size(), 1u);
    EXPECT_EQ(written.groups()[0]->name(), "");
    ASSERT_EQ(written.groups()[0]->presets().size(), 2u);
    EXPECT_EQ(written.groups()[0]->presets()[1]->name(), "Ann");

    // Imported groups come after the others, as new objects.
    controller->importPresets(foundation::URL::fileURL(path.string()));
    EXPECT_EQ(describe(), "Travel(Paris,Rome),Family(Ann),(Rome,Ann)");
    // Both are called Ann, but the imported one must be a separate object; otherwise editing one
    // would change the other.
    EXPECT_NE(presetAt(2, 1), presetAt(1, 0));
    EXPECT_FALSE(presets().hasUnsavedChanges());

    // Taken after the good import, so each bad file is measured against the same three groups.
    const std::string before = describe();
    struct Bad {
        const char* name;
        std::string text;
    };
    // The files fail at different depths: the syntax, the format name, the version, one tag name,
    // and the type of a value. The tag name case is otherwise well formed, with the same format
    // and version as the last one, so only the name can cause its refusal.
    const Bad bad[] = {
        {"not JSON", "{"},
        {"another format", R"({"format":"other","version":1,"groups":[]})"},
        {"a later version", R"({"format":"velloran.presets","version":2,"groups":[]})"},
        {"a tag name that could break a write",
         R"({"format":"velloran.presets","version":1,"groups":[{"name":"G","detail":"","presets":[{"name":"p",)"
         R"("detail":"","entries":[{"tagName":"EXIF:Artist -all=","edition":{"keep":{}}}]}]}]})"},
        {"groups of the wrong type", R"({"format":"velloran.presets","version":1,"groups":{}})"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        const auto badPath = testFolder() / "bad.vlpresets";
        writeFile(badPath, b.text);
        std::string message;
        // One alert is answered per file, so the answer is queued again on each pass, and the
        // message starts empty each time.
        catchAlert(message);
        controller->importPresets(foundation::URL::fileURL(badPath.string()));
        settle();
        EXPECT_EQ(message, "The presets could not be imported.");
        EXPECT_EQ(describe(), before);
    }

    // A folder where the file should go is refused and left alone.
    const auto folder = testFolder() / "folder.vlpresets";
    // The folder has something in it, so an export that replaced or emptied the folder would show
    // by the loss of "inside".
    fs::create_directories(folder / "inside");
    std::string message;
    catchAlert(message);
    controller->exportPresets(foundation::URL::fileURL(folder.string()));
    settle();
    EXPECT_EQ(message, "The presets could not be exported.");
    EXPECT_TRUE(fs::exists(folder / "inside"));
}

// A change the store could not read back (a name over its 16 KB) is undone, and the user is told why.
TEST_F(PresetManagerTest, aChangeTheStoreCannotHoldIsUndoneWithAnAlert) {
    open();
    controller->createGroup(nullptr);
    settle();
    // The store as it was after a good save, kept to compare with what is there after the failed
    // one.
    const std::string saved = storeText();
    ASSERT_EQ(presets().groups().size(), 1u);
    // 16 * 1024 + 1 is 16385 characters, one over the limit. Setting the name raises nothing by
    // itself; the next createGroup tries to save, and that is when the limit counts.
    presets().groups()[0]->setName(std::string(16 * 1024 + 1, 'g'));
    std::string message;
    catchAlert(message);
    controller->createGroup(nullptr);
    settle();
    EXPECT_EQ(message, "The change to the presets is undone.");
    EXPECT_EQ(storeText(), saved);
    // Both changes are taken back, not just the last: the second group is gone, and the first has
    // its empty name again.
    ASSERT_EQ(presets().groups().size(), 1u);
    EXPECT_EQ(presets().groups()[0]->name(), "");
}

// A store set aside when it was read is told once, when the window opens.
TEST_F(PresetManagerTest, aStoreSetAsideIsToldWhenTheWindowOpens) {
    // Takes away a notice that an earlier test may have left, so the alert below can only come
    // from this store.
    ledgerine::StoreNotices::take(ledgerine::StoreNotices::Store::presets);
    // Nothing has been saved in this test yet, so the store's folder may not exist, and writeFile
    // does not create it.
    fs::create_directories(fs::path(presets().storagePath()).parent_path());
    writeFile(presets().storagePath(), "{ not presets");
    // The failed load throws to its caller and also leaves the notice that the window will show
    // later.
    EXPECT_THROW(presets().load(), foundation::Error);
    std::string message;
    // Queued before open(), because opening the window is what raises the alert.
    catchAlert(message);
    open();
    settle();
    EXPECT_EQ(message, "A list could not be read, and was put aside.");
    // Showing the notice also takes it, so nothing is left for a second telling.
    EXPECT_EQ(ledgerine::StoreNotices::take(ledgerine::StoreNotices::Store::presets), std::nullopt);
}

} // namespace preset_manager_window_controller_tests
