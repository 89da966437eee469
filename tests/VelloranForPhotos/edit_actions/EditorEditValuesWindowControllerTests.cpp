/*
 * Runs the real sheet controller from opening to Apply, mostly by clicks and typing, over three
 * photos whose tags differ. A test opens the sheet on some tags, walks through its pages and asks
 * the controller which page is shown. The end of the sheet arrives as a response code, while edits
 * arrive as queued tasks, so checks on the files come after runTasks. The pasteboard and the task
 * queue are shared objects, and the fixture clears the pasteboard before and after each test.
 */
#include "EditActionsTestSupport.h"

#include <VelloranForPhotos/edit_actions/EditorEditStepActionSettingsViewController.h>
#include <VelloranForPhotos/edit_actions/EditorEditStepDateDistributionViewController.h>
#include <VelloranForPhotos/edit_actions/EditorEditStepEditRawViewController.h>
#include <VelloranForPhotos/edit_actions/EditorEditStepEditValueViewController.h>
#include <VelloranForPhotos/edit_actions/EditorEditStepSelectActionViewController.h>
#include <VelloranForPhotos/edit_actions/EditorEditStepSelectTagsViewController.h>
#include <VelloranForPhotos/edit_actions/EditorEditValuesWindowController.h>
#include <VelloranForPhotos/edit_actions/EditorSelectActionTableCellView.h>
#include <VelloranForPhotos/edit_actions/PresetEditStepSearchAndReplaceViewController.h>
#include <VelloranForPhotos/editors/TextEditionViewController.h>
#include <VelloranForPhotos/kit/PlaceholderTextView.h>

#include <ledgerine/model/TagPasteboard.h>

#include <quillet/ui/DynamicTouchBar.h>

#include <appkit/MenuItem.h>
#include <appkit/PopUpButton.h>

#include <cstdlib>
#include <optional>

namespace editor_edit_values_window_controller_tests {

using namespace edit_actions_test;
using velloran::EditorEditionCache;
using velloran::EditorEditValuesWindowController;
using velloran::FlatActionEdition;
using velloran::FlatPresetEdition;
using Step = EditorEditionCache::Step;

namespace {

class EditValuesSheetTest : public PhotoEditingTest {
protected:
    void SetUp() override {
        PhotoEditingTest::SetUp();
        ledgerine::TagPasteboard::shared().clear();
        // Every photo has an artist and all three differ, only a.jpg has a city, and c.jpg has no
        // date. Artist is thus a case of several values, City of a value beside none, and the
        // dates include a photo with nothing to replace.
        paths = {photo("a.jpg", {TagAssignment::set("IFD0", "Artist", "Ann"),
                                 TagAssignment::set("IPTC", "City", "Brest"),
                                 TagAssignment::set("ExifIFD", "DateTimeOriginal", "2021:06:05 14:03:02")}),
                 photo("b.jpg", {TagAssignment::set("IFD0", "Artist", "Bo"),
                                 TagAssignment::set("ExifIFD", "DateTimeOriginal", "2020:01:01 10:00:00")}),
                 photo("c.jpg", {TagAssignment::set("IFD0", "Artist", "Cy")})};
        editors = import(paths);
    }
    // The sheet is ended while its parent and this fixture still exist, because ending it can call
    // the handler that captures this.
    void TearDown() override {
        close();
        sheet = nullptr;
        parent = nullptr;
        ledgerine::TagPasteboard::shared().clear();
        PhotoEditingTest::TearDown();
    }

    void close() {
        // isWindowLoaded is asked first because window() loads the window on demand; without it, a
        // sheet that was never shown would be loaded just to be closed.
        if (sheet && sheet->isWindowLoaded() && sheet->window()->sheetParent())
            sheet->window()->sheetParent()->endSheet(sheet->window(), appkit::modalResponseCancel);
        // Ending the sheet can store the cancel code through the handler, so the reset comes last;
        // otherwise the next sheet would seem to have ended already.
        response.reset();
    }

    // The sheet on a window of its own, opened on the tags across the three photos.
    void open(std::vector<const tagwright::TagItem*> items) {
        // A test may open several sheets in turn: the one before is ended here, and response is
        // empty again until the new one ends.
        close();
        sheet = make<EditorEditValuesWindowController>();
        // The cache goes in before window() is first asked for, so the window loads with its tags
        // already known.
        sheet->setCache(EditorEditionCache(valueSet(editors, std::move(items))));
        parent = make<appkit::Window>(graphics::Rect{0, 0, 800, 600}, appkit::windowStyle::standard);
        parent->setContentView(make<appkit::View>(graphics::Rect{0, 0, 800, 600}));
        parent->makeKeyAndOrderFront();
        parent->beginSheet(sheet->window(), [this](appkit::ModalResponse code) { response = code; });
    }

    // Serves as a check as well as a getter, which is why some tests drop the result. ASSERT
    // macros return void and cannot be used in a function with a result, so a wrong page is
    // reported by EXPECT and null is returned.
    template <class Page> Ref<Page> page() const {
        auto shown = foundation::dynamicCast<Page>(sheet->currentViewController());
        EXPECT_TRUE(shown) << "the page shown is " << sheet->currentViewController()->className();
        return shown;
    }

    void chooseAction(FlatPresetEdition action) {
        auto actions = page<velloran::EditorEditStepSelectActionViewController>();
        const auto& list = actions->actionEditions();
        // The row is looked up in the page's own list, so the tests do not depend on where an
        // action stands in it. A failed ASSERT leaves this helper only, and the calling test goes
        // on.
        auto found = std::find(list.begin(), list.end(), FlatActionEdition::presetEdition(action));
        ASSERT_NE(found, list.end());
        ASSERT_TRUE(driver().clickRow(actions->tableView(), static_cast<int>(found - list.begin())));
    }

    void typeInTextEditor(const std::string& typed) {
        auto value = page<velloran::EditorEditStepEditValueViewController>();
        auto editor =
            foundation::dynamicCast<velloran::TextEditionViewController>(value->editionViewController());
        ASSERT_TRUE(editor);
        auto text = editor->customValueTextView();
        // The text is inserted as typing would do it, not set as the view's string, because the
        // editor must notice a change by the user; an untouched editor writes nothing over
        // different values.
        sheet->window()->makeFirstResponder(text);
        text->insertText(typed);
    }

    bool clickContinue() { return driver().click(sheet->continueButton()); }

    // Positions in the result are segment indexes. The tests rely on 0 for copy, 1 for cut, 5 for
    // the action list and 6 for the raw step.
    std::vector<bool> segmentsEnabled() const {
        std::vector<bool> enabled;
        auto segments = sheet->actionsSegmentControl();
        for (long i = 0; i < segments->segmentCount(); ++i)
            enabled.push_back(segments->isEnabledForSegment(i));
        return enabled;
    }

    std::vector<std::string> paths;
    // Same order as paths, so editors[2] belongs to c.jpg.
    std::vector<Ref<ledgerine::TagEditor>> editors;
    Ref<EditorEditValuesWindowController> sheet;
    Ref<appkit::Window> parent;
    // Empty as long as the sheet is open, so comparing with std::nullopt shows that a click
    // changed the page without ending the sheet.
    std::optional<appkit::ModalResponse> response;
};

} // namespace

// Tags of two kinds open on the tag selection; picking the dates moves on to their editor, from which Back
// returns to the whole list.
TEST_F(EditValuesSheetTest, tagsOfSeveralKindsAreNarrowedToOneKindFirst) {
    // Four tags of three kinds: two texts, a date and a keyword list.
    open({item("EXIF:Artist"), item("IPTC:City"), item("EXIF:DateTimeOriginal"), item("XMP-dc:Subject")});
    auto select = page<velloran::EditorEditStepSelectTagsViewController>();
    EXPECT_FALSE(sheet->actionsSegmentControl()->isHidden());
    EXPECT_TRUE(sheet->continueButton()->isHidden());
    EXPECT_TRUE(sheet->goBackButton()->isHidden());
    EXPECT_FALSE(sheet->cancelButton()->isHidden());
    std::map<std::string, std::string> shown;
    // There are components for kinds that have no tag here as well, with their box hidden. Only
    // the visible ones are collected, keyed by class name so that their order does not matter.
    for (const auto& component : select->components())
        if (!component.field->superview()->isHidden())
            shown[std::string(component.editorClass->name())] = component.field->stringValue();
    EXPECT_EQ(shown,
              (std::map<std::string, std::string>{
                  {"TextEditionViewController",
                   "- " + item("EXIF:Artist")->displayName() + "\n- " + item("IPTC:City")->displayName()},
                  {"DateTimeEditionViewController", "- " + item("EXIF:DateTimeOriginal")->displayName()},
                  {"KeywordEditionViewController", "- " + item("XMP-dc:Subject")->displayName()}}));

    // Index 6 is the date editor's component, counted over the full list with the hidden ones
    // included.
    ASSERT_TRUE(driver().click(select->components()[6].button));
    auto value = page<velloran::EditorEditStepEditValueViewController>();
    ASSERT_TRUE(sheet->cache().filteredValueSet);
    EXPECT_EQ(sheet->cache().filteredValueSet->tagItems, std::vector{item("EXIF:DateTimeOriginal")});
    // Picking a kind narrows the tags and not the photos: c.jpg stays in the set although it has
    // no date.
    EXPECT_EQ(sheet->cache().filteredValueSet->editors.size(), 3u);
    EXPECT_EQ(value->editionViewController()->className(), "DateTimeEditionViewController");
    EXPECT_FALSE(sheet->goBackButton()->isHidden());

    ASSERT_TRUE(driver().click(sheet->goBackButton()));
    page<velloran::EditorEditStepSelectTagsViewController>();
}

// One kind opens on its editor; what the user types is written into every tag of every photo on Apply.
TEST_F(EditValuesSheetTest, aTypedValueIsWrittenEverywhereOnApply) {
    open({item("EXIF:Artist"), item("IPTC:City")});
    page<velloran::EditorEditStepEditValueViewController>();
    // The value page is the first page here, so there is nothing to go back to. Reached through
    // the tag selection, the same page shows Back.
    EXPECT_TRUE(sheet->goBackButton()->isHidden());
    EXPECT_EQ(sheet->continueButton()->title(), "Apply");
    EXPECT_TRUE(sheet->continueButton()->isEnabled());
    // Segments: copy and cut need one value; the others are open on an editable set.
    EXPECT_EQ(segmentsEnabled(), (std::vector<bool>{false, false, true, true, true, true, true, true}));
    // The menu reaches the same command without the segments, so its validation has to refuse a
    // copy of several values too.
    auto copy = make<appkit::MenuItem>("Copy", "copyValues:", "");
    EXPECT_FALSE(sheet->validateMenuItem(copy));

    typeInTextEditor("Dee");
    ASSERT_TRUE(clickContinue());
    // The sheet ends once the edits are queued, before any file is written.
    EXPECT_EQ(response, appkit::modalResponseOK);
    runTasks();
    // b.jpg and c.jpg had no city, so the loop also proves that a tag is added where it was
    // absent.
    for (const auto& path : paths) {
        EXPECT_EQ(stored(path, "EXIF:Artist"), "Dee") << path;
        EXPECT_EQ(stored(path, "IPTC:City"), "Dee") << path;
    }
}

// Applying without touching the editor over different values writes nothing.
TEST_F(EditValuesSheetTest, anUntouchedEditorOverDifferentValuesWritesNothing) {
    open({item("EXIF:Artist")});
    ASSERT_TRUE(clickContinue());
    EXPECT_EQ(response, appkit::modalResponseOK);
    // The sheet ends with OK either way, so the empty queue is what tells. If the blank editor
    // counted as a typed value, the artists would be overwritten.
    EXPECT_TRUE(ledgerine::TaskManager::shared().tasks().empty());
    EXPECT_EQ(stored(paths[1], "EXIF:Artist"), "Bo");
}

// The action list: an action without settings applies at once; one with settings leads to its page,
// which applies it; Back never saves.
TEST_F(EditValuesSheetTest, actionsApplyFromTheListOrThroughTheirSettingsPage) {
    open({item("EXIF:Artist")});
    sheet->useQuickActions(nullptr);
    page<velloran::EditorEditStepSelectActionViewController>();
    EXPECT_TRUE(sheet->actionsSegmentControl()->isHidden());
    chooseAction(FlatPresetEdition::uppercaseText);
    // The title follows the selected row: uppercase needs nothing more and can be applied, while
    // search and replace still needs its two texts and so leads on.
    EXPECT_EQ(sheet->continueButton()->title(), "Apply");
    chooseAction(FlatPresetEdition::searchAndReplace);
    EXPECT_EQ(sheet->continueButton()->title(), "Continue");
    // Clicking the row is enough to put the choice in the cache; Continue has not been clicked
    // yet.
    EXPECT_EQ(sheet->cache().flatEdition,
              FlatActionEdition::presetEdition(FlatPresetEdition::searchAndReplace));

    ASSERT_TRUE(clickContinue());
    auto settings = page<velloran::EditorEditStepActionSettingsViewController>();
    auto search = foundation::dynamicCast<velloran::PresetEditStepSearchAndReplaceViewController>(
        settings->settingsViewController());
    ASSERT_TRUE(search);
    EXPECT_EQ(response, std::nullopt);
    EXPECT_TRUE(ledgerine::TaskManager::shared().tasks().empty()) << "the choice is saved, not applied";

    ASSERT_TRUE(driver().click(sheet->goBackButton()));
    page<velloran::EditorEditStepSelectActionViewController>();
    ASSERT_TRUE(driver().click(sheet->goBackButton()));
    page<velloran::EditorEditStepEditValueViewController>();
    // No row is clicked this time. The choice made before going back is still in the cache, so the
    // list opens on it and Continue leads straight to the settings page.
    sheet->useQuickActions(nullptr);
    ASSERT_TRUE(clickContinue());
    // The page is looked up again, as the earlier pointer may belong to a page that is no longer
    // shown.
    search = foundation::dynamicCast<velloran::PresetEditStepSearchAndReplaceViewController>(
        page<velloran::EditorEditStepActionSettingsViewController>()->settingsViewController());
    ASSERT_TRUE(search);
    // Typed with no Return, then Apply: seen to apply nothing and end with success.
    ASSERT_TRUE(driver().type(search->findTextField(), "y"));
    // keepEditing leaves this field in the middle of an edit, so its text reaches the action only
    // if Apply collects it.
    ASSERT_TRUE(driver().type(search->replaceTextField(), "ie", testkit::Driver::Editing::keepEditing));
    EXPECT_EQ(sheet->continueButton()->title(), "Apply");
    ASSERT_TRUE(clickContinue());
    EXPECT_EQ(response, appkit::modalResponseOK);
    runTasks();
    // Replacing "y" by "ie" turns "Cy" into "Cie"; "Ann" has no "y" and stays as it was.
    EXPECT_EQ(stored(paths[2], "EXIF:Artist"), "Cie");
    EXPECT_EQ(stored(paths[0], "EXIF:Artist"), "Ann");
}

// An action without settings chosen on the list is applied to every file on Apply.
TEST_F(EditValuesSheetTest, aQuickActionAppliesToEveryFile) {
    open({item("EXIF:Artist"), item("IPTC:City")});
    // Selecting a segment from code does not send the control's action, so segmentActions is
    // called right after and acts on the selected segment, here the action list.
    sheet->actionsSegmentControl()->setSelectedSegment(5);
    sheet->segmentActions(nullptr);
    auto actions = page<velloran::EditorEditStepSelectActionViewController>();
    EXPECT_EQ(response, std::nullopt) << "the sheet stays open";
    chooseAction(FlatPresetEdition::uppercaseText);
    ASSERT_TRUE(clickContinue());
    EXPECT_EQ(response, appkit::modalResponseOK);
    runTasks();
    EXPECT_EQ(stored(paths[0], "EXIF:Artist"), "ANN");
    EXPECT_EQ(stored(paths[0], "IPTC:City"), "BREST");
    EXPECT_EQ(stored(paths[2], "EXIF:Artist"), "CY");

    // An emptied selection clears the choice, and the sheet cannot go on.
    open({item("EXIF:Artist")});
    sheet->useQuickActions(nullptr);
    actions = page<velloran::EditorEditStepSelectActionViewController>();
    // The new sheet has a new cache, so this starts from the list's opening state and not from the
    // uppercase chosen above.
    actions->tableView()->deselectAll(nullptr);
    EXPECT_EQ(sheet->cache().flatEdition,
              FlatActionEdition::presetEdition(FlatPresetEdition::keepCurrentValue));
    EXPECT_TRUE(sheet->continueButton()->isHidden());
}

// The raw step writes what the user typed, and nothing when the text was left as shown over different
// values.
TEST_F(EditValuesSheetTest, theRawStepWritesOnlyWhatWasTyped) {
    open({item("EXIF:Artist")});
    sheet->actionsSegmentControl()->setSelectedSegment(6);
    sheet->segmentActions(nullptr);
    auto raw = page<velloran::EditorEditStepEditRawViewController>();
    // The three artists differ, so there is no common text to show. The empty text must then count
    // as untouched and not as an empty value to write.
    EXPECT_EQ(raw->valueTextView()->string(), "");
    // The raw page was opened from the value page, whose step is tagEdition, and Back leads there.
    EXPECT_EQ(raw->previousEditorEditionStep(), Step::tagEdition);
    ASSERT_TRUE(clickContinue());
    EXPECT_EQ(response, appkit::modalResponseOK);
    EXPECT_TRUE(ledgerine::TaskManager::shared().tasks().empty());

    open({item("EXIF:Artist")});
    // Opens the same page by a direct call instead of through segment 6.
    sheet->showRawEditingStep();
    raw = page<velloran::EditorEditStepEditRawViewController>();
    sheet->window()->makeFirstResponder(raw->valueTextView());
    raw->valueTextView()->insertText("x");
    // The page has an undo manager of its own, and the inserted text must be recorded there.
    EXPECT_TRUE(raw->localEditionUndoManager()->canUndo());
    ASSERT_TRUE(clickContinue());
    runTasks();
    for (const auto& path : paths)
        EXPECT_EQ(stored(path, "EXIF:Artist"), "x") << path;
}

// Cut on one shared value puts it on the pasteboard, clears it in every file and ends the sheet; the
// touch bar's buttons follow the window's.
TEST_F(EditValuesSheetTest, valueActionsEndTheSheetAndTheTouchBarFollowsTheButtons) {
    open({item("IPTC:City")});
    // Only a.jpg holds a city: the set's summary is several (a value and none).
    EXPECT_FALSE(sheet->canCutValues());
    open({item("EXIF:DateTimeOriginal")});
    auto buttons = sheet->dynamicTouchBar()->buttons();
    // The buttons are matched with the window's by position, 1 with Back and 2 with Continue, so
    // the count is asserted before any is indexed.
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_TRUE(buttons[0]->isEnabled());
    EXPECT_EQ(buttons[1]->isEnabled(), sheet->goBackButton()->isEnabled());
    EXPECT_EQ(buttons[2]->isEnabled(), sheet->continueButton()->isEnabled());

    // The next sheet is put together by hand, not by open, because it takes c.jpg alone and is
    // looked at before its window loads. The parent window of the last open is used again.
    close();
    sheet = make<EditorEditValuesWindowController>();
    sheet->setCache(EditorEditionCache(valueSet({editors[2]}, {item("EXIF:Artist")})));
    EXPECT_FALSE(sheet->isWindowLoaded()) << "nothing shows before the window loads";
    parent->beginSheet(sheet->window(), [this](appkit::ModalResponse code) { response = code; });
    page<velloran::EditorEditStepEditValueViewController>();
    // One photo and one tag make one value, "Cy", so copy and cut are enabled along with the other
    // six.
    EXPECT_EQ(segmentsEnabled(), (std::vector<bool>(8, true)));
    // Segment 1 cuts. Unlike segment 5, which changes the page, it finishes the sheet at once.
    sheet->actionsSegmentControl()->setSelectedSegment(1);
    sheet->segmentActions(nullptr);
    EXPECT_EQ(response, appkit::modalResponseOK);
    // The value is on the pasteboard before the tasks run, while the file still waits to be
    // cleared.
    EXPECT_EQ(ledgerine::TagPasteboard::shared().string(), "Cy");
    runTasks();
    EXPECT_EQ(stored(paths[2], "EXIF:Artist"), std::nullopt);
}

// Dates offer their distribution, which continues to its own page and, on Apply, gives each photo its date.
TEST_F(EditValuesSheetTest, theDateDistributionHasItsOwnPage) {
    open({item("EXIF:DateTimeOriginal")});
    sheet->useQuickActions(nullptr);
    auto actions = page<velloran::EditorEditStepSelectActionViewController>();
    const auto& list = actions->actionEditions();
    // chooseAction takes presets only and the distribution is not one, so its row is searched for
    // here.
    auto found = std::find(list.begin(), list.end(), FlatActionEdition::dateDistribution());
    ASSERT_NE(found, list.end());
    ASSERT_TRUE(driver().clickRow(actions->tableView(), static_cast<int>(found - list.begin())));
    EXPECT_EQ(sheet->continueButton()->title(), "Continue");
    ASSERT_TRUE(clickContinue());
    auto dates = page<velloran::EditorEditStepDateDistributionViewController>();
    // The range runs from now to 7200 seconds, two hours, later. The dates depend on the clock, so
    // the checks below compare them with the old date and with each other and name no exact value.
    dates->distributeStartPicker()->setDateValue(foundation::Date::now());
    dates->distributeEndPicker()->setDateValue(foundation::Date::now().addingTimeInterval(7200));
    ASSERT_TRUE(clickContinue());
    EXPECT_EQ(response, appkit::modalResponseOK);
    runTasks();
    EXPECT_NE(stored(paths[0], "EXIF:DateTimeOriginal"), "2021:06:05 14:03:02");
    // a.jpg and c.jpg are the first and last photos of the list, so a range of two hours has to
    // give them different dates.
    EXPECT_NE(stored(paths[0], "EXIF:DateTimeOriginal"), stored(paths[2], "EXIF:DateTimeOriginal"));
    EXPECT_TRUE(stored(paths[2], "EXIF:DateTimeOriginal")) << "a photo without the date takes one too";
}

// Seen: an amount typed with no Return never ticked its part, so every file took the start date. Three
// photos counted up from 2024-01-01 10:00 by the "2" typed in the hours: 10:00, 12:00, 14:00 in list order.
TEST_F(EditValuesSheetTest, anAmountTypedWithNoReturnCountsWhenApplyIsClicked) {
    // Fixes the time zone to UTC for this test, so that the start date, 8400 days and ten hours
    // after 2001-01-01 UTC, is written as 10:00. The destructor puts the old zone back, or removes
    // TZ if there was none, even when a failed ASSERT leaves the test early.
    struct ZoneGuard {
        std::optional<std::string> previous;
        ZoneGuard() {
            // The value is copied into a string because the pointer from getenv may not survive
            // the setenv that follows.
            if (const char* zone = std::getenv("TZ")) previous = zone;
            setenv("TZ", "UTC", 1);
        }
        ~ZoneGuard() {
            if (previous)
                setenv("TZ", previous->c_str(), 1);
            else
                unsetenv("TZ");
        }
    } utc;
    open({item("EXIF:DateTimeOriginal")});
    sheet->useQuickActions(nullptr);
    auto actions = page<velloran::EditorEditStepSelectActionViewController>();
    const auto& list = actions->actionEditions();
    auto found = std::find(list.begin(), list.end(), FlatActionEdition::dateDistribution());
    ASSERT_NE(found, list.end());
    ASSERT_TRUE(driver().clickRow(actions->tableView(), static_cast<int>(found - list.begin())));
    ASSERT_TRUE(clickContinue());
    auto dates = page<velloran::EditorEditStepDateDistributionViewController>();
    // Tag 1 is the method that counts up from one start date, with its own picker and a field for
    // each part, in place of the start and end used by the test above.
    ASSERT_TRUE(driver().choosePopUpItemWithTag(dates->methodPopUpButton(), 1));
    // 2024-01-01 10:00:00 UTC, in seconds from the reference date.
    dates->incrementStartPicker()->setDateValue(foundation::Date{725796000});
    using Part = velloran::EditorEditStepDateDistributionViewController::Part;
    // Only the hours get an amount, so each photo is exactly two hours after the one before.
    ASSERT_TRUE(
        driver().type(dates->modifyDateField(Part::hour), "2", testkit::Driver::Editing::keepEditing));
    ASSERT_TRUE(clickContinue());
    EXPECT_EQ(response, appkit::modalResponseOK);
    runTasks();
    // The old dates play no part: b.jpg held one from 2020 and c.jpg none, yet both take their
    // place in the count.
    EXPECT_EQ(stored(paths[0], "EXIF:DateTimeOriginal"), "2024:01:01 10:00:00");
    EXPECT_EQ(stored(paths[1], "EXIF:DateTimeOriginal"), "2024:01:01 12:00:00");
    EXPECT_EQ(stored(paths[2], "EXIF:DateTimeOriginal"), "2024:01:01 14:00:00");
}

} // namespace editor_edit_values_window_controller_tests
