/*
 * Tests the sheet that edits a file filter through two text fields with match pop-ups and four
 * segmented controls. Each test seeds a controller, presents it, works the controls and clicks an
 * action, then compares the controller's filter with one built by filter(). The rule behind the
 * tests is that the controller's filter and the controls are separate: the controls are read on
 * validation only, and they are refilled when the filter changes. Validate and cancel act only on
 * a window attached as a sheet.
 */
#include <VelloranForPhotos/files/FileFilterOptionsWindowController.h>

#include "FileSheetTestSupport.h"

#include <VelloranForPhotos/kit/UserDefaultsKeys.h>

#include <quillet/TypedUserDefaults.h>

#include <appkit/PopUpButton.h>
#include <appkit/SegmentedControl.h>
#include <appkit/TextField.h>

using foundation::make;
using foundation::Ref;
using velloran::FileFilterOptionsWindowController;
using velloran::MetadataFileFilter;
using Constraint = MetadataFileFilter::StringConstraint;
using FileEdition = MetadataFileFilter::FileEditionConstraint;
using FileMedia = MetadataFileFilter::FileMediaConstraint;
using GpsEdition = MetadataFileFilter::GpsEditionConstraint;
using GpsValue = MetadataFileFilter::GpsValueConstraint;

namespace {

// Constraints left out are ignore, so a call names only what its test is about.
MetadataFileFilter filter(Constraint name, Constraint value, FileEdition edition = FileEdition::ignore,
                          FileMedia media = FileMedia::ignore, GpsEdition gpsEdition = GpsEdition::ignore,
                          GpsValue gpsValue = GpsValue::ignore) {
    MetadataFileFilter f;
    f.filenameConstraint = std::move(name);
    f.tagValueConstraint = std::move(value);
    f.fileEditionConstraint = edition;
    f.fileMediaConstraint = media;
    f.gpsEditionConstraint = gpsEdition;
    f.gpsValueConstraint = gpsValue;
    return f;
}

class FileFilterSheetTest : public filesheets_test::FileSheetTest {
protected:
    // The seed is set before the window is presented. Each call makes a new controller and looks
    // the controls up again, so a test can open several sheets in turn, but references copied from
    // an earlier one belong to the old sheet.
    void open(const MetadataFileFilter& seed) {
        controller = make<FileFilterOptionsWindowController>();
        controller->setFileFilter(seed);
        present(controller);
        nameField = viewIn<appkit::TextField>("filename");
        nameMatch = viewIn<appkit::PopUpButton>("filenameMatch");
        valueField = viewIn<appkit::TextField>("tagValue");
        valueMatch = viewIn<appkit::PopUpButton>("tagValueMatch");
        // Tests address these by position: 0 is the file edition, 1 the file media, 2 the GPS
        // edition and 3 the GPS value.
        segments = {
            viewIn<appkit::SegmentedControl>("fileEdition"), viewIn<appkit::SegmentedControl>("fileMedia"),
            viewIn<appkit::SegmentedControl>("gpsEdition"), viewIn<appkit::SegmentedControl>("gpsValue")};
    }

    Ref<FileFilterOptionsWindowController> controller;
    Ref<appkit::TextField> nameField;
    Ref<appkit::PopUpButton> nameMatch;
    Ref<appkit::TextField> valueField;
    Ref<appkit::PopUpButton> valueMatch;
    std::array<Ref<appkit::SegmentedControl>, 4> segments;
};

TEST_F(FileFilterSheetTest, aSeededFilterShowsInTheControlsAndValidatesUnchanged) {
    struct Case {
        const char* name;
        MetadataFileFilter seed;
        std::string nameText;
        long nameItem;
        std::string valueText;
        long valueItem;
        // Selected segments in the order of the fixture's array. Segment 0 is ignore throughout; 1
        // and 2 are edited and unedited for both editions, files and folders for the media, with
        // and without for the GPS value. The last case, unedited, files, edited, without, is
        // therefore 2, 1, 1, 2.
        std::array<long, 4> segments;
    };
    // Pop-up item 0 is contains and item 1 is matches. No constraint also shows as item 0, with an
    // empty field, so the text is what tells the two apart.
    const Case cases[] = {
        {"default", {}, "", 0, "", 0, {0, 0, 0, 0}},
        {"nameContains",
         filter(Constraint::contains("IMG"), Constraint::none(), FileEdition::edited),
         "IMG",
         0,
         "",
         0,
         {1, 0, 0, 0}},
        // The value's pattern leaves the file name controls to the file name constraint.
        {"valueMatches",
         filter(Constraint::none(), Constraint::matches("^Canon"), FileEdition::ignore, FileMedia::folders),
         "",
         0,
         "^Canon",
         1,
         {0, 2, 0, 0}},
        {"everything",
         filter(Constraint::matches("\\.jpe?g$"), Constraint::contains("Paris"), FileEdition::unedited,
                FileMedia::files, GpsEdition::edited, GpsValue::without),
         "\\.jpe?g$",
         1,
         "Paris",
         0,
         {2, 1, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.seed);
        EXPECT_EQ(nameField->stringValue(), c.nameText);
        EXPECT_EQ(nameMatch->indexOfSelectedItem(), c.nameItem);
        EXPECT_EQ(valueField->stringValue(), c.valueText);
        EXPECT_EQ(valueMatch->indexOfSelectedItem(), c.valueItem);
        EXPECT_EQ(valueMatch->itemTitles(),
                  (std::vector<std::string>{"Contains", "Matches regular expression"}));
        for (std::size_t i = 0; i < segments.size(); ++i)
            EXPECT_EQ(segments[i]->selectedSegment(), c.segments[i]) << i;
        // Nothing was touched, so reading the controls must give back exactly the filter that
        // filled them.
        ASSERT_TRUE(click("validateSheet:"));
        EXPECT_EQ(result, appkit::modalResponseOK);
        EXPECT_EQ(controller->fileFilter(), c.seed);
    }
    EXPECT_EQ(segments[3]->labelForSegment(1), "With location");
}

TEST_F(FileFilterSheetTest, editedControlsBecomeTheFilterOnValidate) {
    struct Case {
        const char* name;
        std::string nameText;
        long nameItem;
        std::string valueText;
        long valueItem;
        Constraint nameConstraint;
        Constraint valueConstraint;
    };
    const Case cases[] = {
        {"typedTexts", "DSC", 0, "Lyon", 1, Constraint::contains("DSC"), Constraint::matches("Lyon")},
        // A blank field is no constraint whatever its pop-up says.
        {"blankFields", "   ", 1, "", 1, Constraint::none(), Constraint::none()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both texts start as "old", so a field that validation failed to read would show up in
        // the comparison.
        open(filter(Constraint::contains("old"), Constraint::contains("old")));
        ASSERT_TRUE(driver().type(nameField, c.nameText));
        ASSERT_TRUE(nameMatch->chooseItemAt(c.nameItem));
        // The value text is still being typed when the user validates.
        ASSERT_TRUE(driver().type(valueField, c.valueText, testkit::Driver::Editing::keepEditing));
        // The pop-up is changed while the value field is still being edited; neither this nor the
        // click on validate may lose the typed text.
        ASSERT_TRUE(valueMatch->chooseItemAt(c.valueItem));
        // Segment 2 of the GPS edition is unedited, the value expected below in both cases.
        ASSERT_TRUE(segments[2]->clickSegment(2));
        ASSERT_TRUE(click("validateSheet:"));
        EXPECT_EQ(result, appkit::modalResponseOK);
        EXPECT_EQ(controller->fileFilter(), filter(c.nameConstraint, c.valueConstraint, FileEdition::ignore,
                                                   FileMedia::ignore, GpsEdition::unedited));
    }
}

TEST_F(FileFilterSheetTest, noSelectedSegmentOrItemValidatesAsNoConstraint) {
    open(filter(Constraint::contains("a"), Constraint::none(), FileEdition::edited, FileMedia::files,
                GpsEdition::edited, GpsValue::with));
    // An index of -1 selects nothing. The name field still holds "a", yet with no pop-up item
    // chosen its text counts as no constraint, and the result equals the default filter.
    for (auto& segment : segments)
        segment->setSelectedSegment(-1);
    nameMatch->selectItemAt(-1);
    ASSERT_TRUE(click("validateSheet:"));
    EXPECT_EQ(controller->fileFilter(), MetadataFileFilter{});
}

TEST_F(FileFilterSheetTest, resetLooksAtTheFilterNotAtTheControls) {
    open(filter(Constraint::contains("seed"), Constraint::none(), FileEdition::edited));
    // The filter differs from the default, so reset replaces it at once and refills the controls,
    // without ending the sheet.
    ASSERT_TRUE(click("resetFilter:"));
    EXPECT_EQ(nameField->stringValue(), "");
    EXPECT_EQ(segments[0]->selectedSegment(), 0);
    EXPECT_EQ(host->attachedSheet(), sheet) << "the sheet stays open";
    ASSERT_TRUE(click("cancelSheet:"));
    EXPECT_EQ(result, appkit::modalResponseCancel);
    // Cancel does not bring the seed back, because reset had already changed the filter itself and
    // not just the controls.
    EXPECT_EQ(controller->fileFilter(), MetadataFileFilter{});

    // Already the default filter: the unvalidated edits stay.
    open({});
    // Typing does not touch the filter, so it still equals the default when reset is clicked, and
    // reset leaves the controls alone.
    ASSERT_TRUE(driver().type(nameField, "typed"));
    ASSERT_TRUE(click("resetFilter:"));
    EXPECT_EQ(nameField->stringValue(), "typed");
}

TEST_F(FileFilterSheetTest, settingAFilterReloadsOnlyWhenItDiffers) {
    auto seed = filter(Constraint::contains("iso"), Constraint::none());
    open(seed);
    ASSERT_TRUE(driver().type(nameField, "typed"));
    // An equal filter causes no reload, so the typed text survives. The different one below
    // refills both fields, and the typed text is lost.
    controller->setFileFilter(seed);
    EXPECT_EQ(nameField->stringValue(), "typed");
    controller->setFileFilter(filter(Constraint::none(), Constraint::matches("x+")));
    EXPECT_EQ(nameField->stringValue(), "");
    EXPECT_EQ(valueField->stringValue(), "x+");
    // Cancel keeps the last filter set, not what the controls show.
    ASSERT_TRUE(driver().type(valueField, "typed"));
    ASSERT_TRUE(click("cancelSheet:"));
    EXPECT_EQ(controller->fileFilter(), filter(Constraint::none(), Constraint::matches("x+")));
}

TEST_F(FileFilterSheetTest, theTouchBarCancelsAndApplies) {
    for (const auto& [title, response] :
         {std::pair{"Cancel", appkit::modalResponseCancel}, std::pair{"Apply", appkit::modalResponseOK}}) {
        SCOPED_TRACE(title);
        open(filter(Constraint::contains("lens"), Constraint::none()));
        // The bar the controller offers must be the same object that holds the buttons pressed
        // below.
        EXPECT_EQ(controller->touchBar(), controller->dynamicTouchBar()->touchBar());
        auto button = touchButton(*controller->dynamicTouchBar(), title);
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isEnabled());
        button->performClick();
        // The button is clicked directly and not through the driver, so the run loop is given its
        // turn here before the result is read.
        settle();
        EXPECT_EQ(result, response);
    }
}

TEST_F(FileFilterSheetTest, withoutASheetParentValidateAndCancelDoNothing) {
    // This window is shown on its own and never attached to the host, so neither action has a
    // sheet to end.
    auto loose = make<FileFilterOptionsWindowController>();
    loose->setFileFilter(filter(Constraint::contains("seed"), Constraint::none()));
    auto window = loose->window();
    window->makeKeyAndOrderFront();
    auto field =
        std::dynamic_pointer_cast<appkit::TextField>(driver().view(window->contentView(), "filename"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->stringValue(), "seed") << "a filter set before loading shows when the window loads";
    ASSERT_TRUE(driver().type(field, "typed", testkit::Driver::Editing::keepEditing));
    ASSERT_TRUE(driver().clickControl(window, "validateSheet:"));
    ASSERT_TRUE(driver().clickControl(window, "cancelSheet:"));
    settle();
    // The click on a button ends the typing, as it ends it before every button's action; the text stays
    // in the field, and the actions take nothing from it.
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->stringValue(), "typed");
    // Validation without a sheet parent does not read the controls either: the filter is still the
    // seed although the field says "typed".
    EXPECT_EQ(loose->fileFilter(), filter(Constraint::contains("seed"), Constraint::none()));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(FileFilterSheetTest, aValidatedFilterStoredInTheSettingsSeedsTheNextSheet) {
    const auto& key = quillet::UserDefaultsKeys::lastFileFilter();
    open(quillet::standardUserDefaults().get(key));
    ASSERT_TRUE(driver().type(nameField, "RAW"));
    ASSERT_TRUE(segments[1]->clickSegment(1));
    ASSERT_TRUE(click("validateSheet:"));
    // The test writes the filter to the settings itself, then reads it back, so the comparison
    // below also covers the filter's stored form.
    quillet::standardUserDefaults().set(key, controller->fileFilter());

    auto stored = quillet::standardUserDefaults().get(key);
    // The text RAW with the pop-up on its first item becomes a contains constraint, and segment 1
    // of the file media is files.
    EXPECT_EQ(stored,
              filter(Constraint::contains("RAW"), Constraint::none(), FileEdition::ignore, FileMedia::files));
    open(stored);
    EXPECT_EQ(nameField->stringValue(), "RAW");
    EXPECT_EQ(segments[1]->selectedSegment(), 1);
}

} // namespace
