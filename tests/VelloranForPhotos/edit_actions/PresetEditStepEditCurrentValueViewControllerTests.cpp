/*
 * Drives the page that edits one tag's value inside its two hosts, a fake preset wizard and a fake
 * values sheet backed by photo files. A test first fills the host (a tag item and settings, or an
 * edition cache over a value set), then opens the page through one of two helpers, because setup
 * is where the page meets its host. Edits go through the page's own controls, and the tests expect
 * the host to receive them on a save call. Wizard results are read from the fake's settings and
 * save count, sheet results from the files once the queued tasks have run.
 */
#include "EditActionsTestSupport.h"

#include <VelloranForPhotos/edit_actions/PresetEditStepEditCurrentValueViewController.h>
#include <VelloranForPhotos/editors/DateTimeActionViewController.h>
#include <VelloranForPhotos/editors/NumberEditionViewController.h>
#include <VelloranForPhotos/editors/TextEditionViewController.h>
#include <VelloranForPhotos/kit/PlaceholderTextView.h>

#include <appkit/PopUpButton.h>

namespace preset_edit_step_edit_current_value_view_controller_tests {

using namespace edit_actions_test;
using velloran::PresetEditStepEditCurrentValueViewController;
using CurrentValueSettings = PresetEditStepEditCurrentValueViewController::Settings;
using Insertion = CurrentValueSettings::Insertion;

namespace {

class EditCurrentValueStepTest : public PhotoEditingTest {
protected:
    Ref<PresetEditStepEditCurrentValueViewController> openInWizard(const Ref<FakePresetWizard>& wizard) {
        auto step = make<PresetEditStepEditCurrentValueViewController>();
        show(step->view());
        // The explicit Ref picks the wizard overload of setup, and with it the host that the page
        // reads from and saves to; openInSheet does the same for the sheet.
        step->setup(Ref<velloran::PresetEditEditionInterfaceController>(wizard));
        return step;
    }

    Ref<PresetEditStepEditCurrentValueViewController> openInSheet(const Ref<FakeValuesSheet>& sheet) {
        auto step = make<PresetEditStepEditCurrentValueViewController>();
        show(step->view());
        step->setup(Ref<velloran::EditorEditValuesInterfaceController>(sheet));
        return step;
    }

    // Works only while the page shows a text editor. A failed ASSERT returns from this helper
    // alone, so the calling test carries on without the typed text.
    void type(const Ref<PresetEditStepEditCurrentValueViewController>& step, const std::string& typed) {
        auto editor =
            foundation::dynamicCast<velloran::TextEditionViewController>(step->editionViewController());
        ASSERT_TRUE(editor);
        auto text = editor->customValueTextView();
        window->makeFirstResponder(text);
        // An empty selection at the end makes insertText add to the text instead of replacing a
        // selected part: " Lee" typed after "Ann" gives "Ann Lee".
        text->setSelectedRange({text->string().size(), 0});
        text->insertText(typed);
    }
};

} // namespace

// The editor and the insertion modes follow the tag: three modes for a text, replace alone for a number,
// the date action editor for a date.
TEST_F(EditCurrentValueStepTest, theEditorAndTheModesFollowTheTag) {
    struct Row {
        const char* tag;
        const char* editor;
        bool popUpShown;
    };
    const Row rows[] = {{"EXIF:Artist", "TextEditionViewController", true},
                        {"EXIF:ISO", "NumberEditionViewController", false},
                        {"EXIF:DateTimeOriginal", "DateTimeActionViewController", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tag);
        auto wizard = make<FakePresetWizard>();
        wizard->tagItem = item(row.tag);
        auto step = openInWizard(wizard);
        ASSERT_TRUE(step->editionViewController());
        EXPECT_EQ(step->editionViewController()->className(), row.editor);
        // Comparing the whole list also catches a second editor view left in the container, not
        // just a missing one.
        EXPECT_EQ(step->valueContainerView()->subviews(),
                  std::vector<Ref<appkit::View>>{step->editionViewController()->view()});
        EXPECT_EQ(!step->insertionPopUpButton()->isHidden(), row.popUpShown);
        EXPECT_EQ(step->allInsertions().size(), row.popUpShown ? 3u : 1u);
        // The wizard was given no value settings here, so this is the mode the page starts with by
        // itself.
        EXPECT_EQ(step->settings().insertion, Insertion::replace);
    }
}

// An entry's settings show in the wizard; an editor with nothing to give keeps the value on save.
TEST_F(EditCurrentValueStepTest, theWizardShowsTheEntryAndKeepsItsValueWhenTheEditorGivesNone) {
    auto wizard = make<FakePresetWizard>();
    wizard->tagItem = item("EXIF:Artist");
    // Append differs from the replace mode a page starts with, so the pop-up title checked below
    // can only come from these settings.
    wizard->valueSettings = CurrentValueSettings("Ann", Insertion::append);
    auto step = openInWizard(wizard);
    auto editor = foundation::dynamicCast<velloran::TextEditionViewController>(step->editionViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->customValueTextView()->string(), "Ann");
    EXPECT_EQ(step->insertionPopUpButton()->titleOfSelectedItem(), "Put after the value");

    ASSERT_TRUE(driver().choosePopUpItem(step->insertionPopUpButton(), "Put before the value"));
    EXPECT_EQ(wizard->valueSettings->insertion, Insertion::append) << "the mode reaches the cache on save";
    type(step, " Lee");
    // The flag decides whether the host also saves the edition. With false the settings reach the
    // cache and the save count stays 0; the later call with true raises it to 1.
    step->saveChangesToPresetEditionCache(false);
    EXPECT_EQ(*wizard->valueSettings, CurrentValueSettings("Ann Lee", Insertion::prepend));
    EXPECT_EQ(wizard->saves, 0);

    // A number editor emptied while its field has the focus shows the field empty and gives the empty
    // value, which is what it then holds (the field editor no longer keeps the old text behind it).
    wizard->tagItem = item("EXIF:ISO");
    wizard->valueSettings = CurrentValueSettings("200");
    auto number = openInWizard(wizard);
    auto field =
        foundation::dynamicCast<velloran::NumberEditionViewController>(number->editionViewController())
            ->valueTextField();
    // The case depends on an open editing session: the field editor holds its own copy of "200",
    // and currentEditor is dereferenced just below.
    EXPECT_TRUE(field->isEditing());
    number->editionViewController()->setPresetRowValue(nullptr);
    EXPECT_EQ(field->currentEditor()->string(), "");
    number->saveChangesToPresetEditionCache(true);
    EXPECT_EQ(wizard->valueSettings->value, "");
    EXPECT_EQ(wizard->saves, 1);
}

// In the sheet the editor holds the whole set; what the user types goes after each file's value, in both
// tags, and an editor left untouched over different values writes nothing at all.
TEST_F(EditCurrentValueStepTest, theSheetWritesTheTypedValueAndNothingWhenTheEditorGivesNone) {
    // The artists differ and only a.jpg has a city, so neither tag has one value shared by the
    // whole set, and b.jpg and c.jpg lack the second tag altogether.
    const std::vector<std::string> paths{photo("a.jpg", {TagAssignment::set("IFD0", "Artist", "Ann"),
                                                         TagAssignment::set("IPTC", "City", "Brest")}),
                                         photo("b.jpg", {TagAssignment::set("IFD0", "Artist", "Bo")}),
                                         photo("c.jpg", {TagAssignment::set("IFD0", "Artist", "Cy")})};
    auto sheet = make<FakeValuesSheet>();
    sheet->editionCache =
        velloran::EditorEditionCache(valueSet(import(paths), {item("EXIF:Artist"), item("IPTC:City")}));

    auto untouched = openInSheet(sheet);
    // Saved with apply on, so it is the untouched editor that keeps the files unchanged and not a
    // missing apply.
    untouched->saveChangesToEditorEditionCache(true);
    runTasks();
    EXPECT_EQ(stored(paths[0], "EXIF:Artist"), "Ann");
    // Compared with nullopt because an empty string here would mean that the tag had been written.
    EXPECT_EQ(stored(paths[1], "IPTC:City"), std::nullopt);

    auto step = openInSheet(sheet);
    // Appending lets one typed "!" give a different result in each file, so a value copied from
    // one file to another would show up.
    ASSERT_TRUE(driver().choosePopUpItem(step->insertionPopUpButton(), "Put after the value"));
    type(step, "!");
    step->saveChangesToEditorEditionCache(false);
    runTasks();
    EXPECT_EQ(stored(paths[0], "EXIF:Artist"), "Ann") << "nothing without apply";
    // The same page is saved again with no typing in between, so the save without apply has to
    // leave both the text and the mode in place.
    step->saveChangesToEditorEditionCache(true);
    runTasks();
    EXPECT_EQ(stored(paths[0], "EXIF:Artist"), "Ann!");
    EXPECT_EQ(stored(paths[0], "IPTC:City"), "Brest!");
    EXPECT_EQ(stored(paths[1], "EXIF:Artist"), "Bo!");
    EXPECT_EQ(stored(paths[2], "EXIF:Artist"), "Cy!");
    EXPECT_EQ(stored(paths[1], "IPTC:City"), "!") << "appended to no value";
}

// A date tag in the sheet takes a date edit, never its text.
TEST_F(EditCurrentValueStepTest, aDateTagInTheSheetTakesADateEdit) {
    // The two dates start out different, so equal dates at the end cannot come from files that
    // were left alone.
    const std::vector<std::string> paths{
        photo("a.jpg", {TagAssignment::set("ExifIFD", "DateTimeOriginal", "2021:06:05 14:03:02")}),
        photo("b.jpg", {TagAssignment::set("ExifIFD", "DateTimeOriginal", "2020:01:01 00:00:00")})};
    auto sheet = make<FakeValuesSheet>();
    sheet->editionCache =
        velloran::EditorEditionCache(valueSet(import(paths), {item("EXIF:DateTimeOriginal")}));
    auto step = openInSheet(sheet);
    auto editor =
        foundation::dynamicCast<velloran::DateTimeActionViewController>(step->editionViewController());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(step->insertionPopUpButton()->isHidden());
    ASSERT_TRUE(driver().clickControl(editor->view(), "setSelectedDateNow:"));
    auto value = editor->getEditedStringValue();
    ASSERT_TRUE(value);
    step->saveChangesToEditorEditionCache(true);
    runTasks();
    const auto first = stored(paths[0], "EXIF:DateTimeOriginal");
    // Has to come before the comparison: two missing values are both nullopt and would compare
    // equal.
    ASSERT_TRUE(first);
    EXPECT_EQ(first, stored(paths[1], "EXIF:DateTimeOriginal")) << "both files take the selected date";
    EXPECT_NE(*first, *value) << "the edit's description is never written as text";
}

} // namespace preset_edit_step_edit_current_value_view_controller_tests
