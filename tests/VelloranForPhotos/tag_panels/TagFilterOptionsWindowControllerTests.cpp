/*
 * Exercises the sheet that edits a tag value filter: a filter is seeded into the controller, shown
 * in text fields, a pop-up and segmented controls, and read back from the controller after Apply.
 * The fixture's open() seeds first, presents next and then looks up the controls, so its members
 * refer to the sheet opened last. The tests cover the round trip, text still being typed, blank
 * text, Reset, Cancel, the touch bar and a window without a sheet parent. The last test carries a
 * confirmed filter through the user defaults into a second sheet.
 */
#include <VelloranForPhotos/tag_panels/TagFilterOptionsWindowController.h>

#include "SheetTestSupport.h"

#include <VelloranForPhotos/kit/ModelAdditions.h>
#include <VelloranForPhotos/kit/UserDefaultsKeys.h>

#include <quillet/TypedUserDefaults.h>

#include <appkit/PopUpButton.h>
#include <appkit/SegmentedControl.h>
#include <appkit/TextField.h>

using foundation::make;
using foundation::Ref;
using ledgerine::TagValueTableFilter;
using velloran::TagFilterOptionsWindowController;
using Constraint = TagValueTableFilter::StringConstraint;
using Edition = TagValueTableFilter::ValueEditionConstraint;
using State = TagValueTableFilter::ValueStateConstraint;

namespace {

// The edition and state default to ignore, so a call names only the constraints its test is about.
TagValueTableFilter filter(Constraint name, Constraint value, Edition edition = Edition::ignore,
                           State state = State::ignore) {
    TagValueTableFilter f;
    f.tagNameConstraint = std::move(name);
    f.tagValueConstraint = std::move(value);
    f.valueEditionConstraint = edition;
    f.valueStateConstraint = state;
    return f;
}

class TagFilterSheetTest : public tagpanels_test::SheetTest {
protected:
    // Makes a new controller and sheet at each call, which is why the controls are looked up
    // again. The seed is set before the sheet is presented, so the controls must show it from the
    // start.
    Ref<TagFilterOptionsWindowController> open(const TagValueTableFilter& seed) {
        controller = make<TagFilterOptionsWindowController>();
        controller->setTagFilter(seed);
        present(controller);
        nameField = viewIn<appkit::TextField>("tagName");
        nameMatch = viewIn<appkit::PopUpButton>("tagNameMatch");
        valueField = viewIn<appkit::TextField>("tagValue");
        edition = viewIn<appkit::SegmentedControl>("valueEdition");
        state = viewIn<appkit::SegmentedControl>("valueState");
        return controller;
    }
    // Waits after the click so that the sheet's end has been handled before the caller reads
    // result. The return value tells only that the button could be clicked, not that the filter
    // was accepted.
    bool apply() {
        bool clicked = driver().clickControl(sheet, "validateSheet:");
        settle();
        return clicked;
    }

    Ref<TagFilterOptionsWindowController> controller;
    Ref<appkit::TextField> nameField;
    Ref<appkit::PopUpButton> nameMatch;
    Ref<appkit::TextField> valueField;
    Ref<appkit::SegmentedControl> edition;
    Ref<appkit::SegmentedControl> state;
};

TEST_F(TagFilterSheetTest, aSeededFilterShowsInTheControlsAndAppliesUnchanged) {
    struct Case {
        const char* name;
        TagValueTableFilter seed;
        std::string nameText;
        // The index expected in the name's pop-up: 0 for "Contains", which also stands for no
        // constraint, and 1 for "Matches regular expression".
        long nameItem;
    };
    // The cases differ in which half of the filter is set. For "nameMatches" the field shows
    // "Date.*" and the pop-up item 1, while "valueMatches" leaves the name's text empty at item 0.
    // The value's own controls are not read here; that "^2026" stays a regular expression is
    // covered by comparing the whole filter after Apply.
    const Case cases[] = {
        {"empty", {}, "", 0},
        {"nameContains", filter(Constraint::contains("gps"), Constraint::none()), "gps", 0},
        {"valueMatches", filter(Constraint::none(), Constraint::matches("^2026"), Edition::edited), "", 0},
        {"nameMatches",
         filter(Constraint::matches("Date.*"), Constraint::contains("x"), Edition::unedited, State::without),
         "Date.*", 1},
        {"withValue", filter(Constraint::none(), Constraint::none(), Edition::ignore, State::with), "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Several sheets run in one test, so the previous result is cleared. Otherwise an OK from
        // the case before could pass for this one's.
        result.reset();
        open(c.seed);
        EXPECT_EQ(nameField->stringValue(), c.nameText);
        EXPECT_EQ(nameMatch->indexOfSelectedItem(), c.nameItem);
        EXPECT_EQ(nameMatch->itemTitles(),
                  (std::vector<std::string>{"Contains", "Matches regular expression"}));
        EXPECT_EQ(edition->labelForSegment(edition->selectedSegment()),
                  velloran::localizedTitle(c.seed.valueEditionConstraint));
        ASSERT_TRUE(apply());
        EXPECT_EQ(result, appkit::modalResponseOK);
        EXPECT_EQ(controller->tagFilter(), c.seed);
    }
}

TEST_F(TagFilterSheetTest, aBlankTextAppliesAsNoConstraintWhateverThePopUpSays) {
    open(filter(Constraint::contains("old"), Constraint::none()));
    ASSERT_TRUE(driver().type(nameField, "   "));
    // Item 1 would turn real text into a regular expression. The three spaces must count as no
    // text, giving no constraint instead of a match for spaces.
    ASSERT_TRUE(nameMatch->chooseItemAt(1));
    ASSERT_TRUE(apply());
    EXPECT_EQ(controller->tagFilter().tagNameConstraint, Constraint::none());
}

TEST_F(TagFilterSheetTest, textStillBeingTypedIsApplied) {
    // The user types and clicks Apply without leaving the field.
    open({});
    // The text is still in the field's editing session here, so Apply has to end the editing
    // before it reads the field. The value's pop-up is untouched, which is why a "contains"
    // constraint is expected.
    ASSERT_TRUE(driver().type(valueField, "Canon", testkit::Driver::Editing::keepEditing));
    ASSERT_TRUE(apply());
    EXPECT_EQ(result, appkit::modalResponseOK);
    EXPECT_EQ(controller->tagFilter().tagValueConstraint, Constraint::contains("Canon"));
}

TEST_F(TagFilterSheetTest, resetShowsTheEmptyFilterEvenWhenSeededWithIt) {
    // Regression: a sheet seeded with the empty filter kept the user's unapplied edits on Reset.
    open({});
    ASSERT_TRUE(driver().type(nameField, "make"));
    ASSERT_TRUE(nameMatch->chooseItemAt(1));
    ASSERT_TRUE(edition->clickSegment(2));
    // The controller's filter is already the empty one, since the edits were never applied. Reset
    // therefore has to refill the controls even though the filter does not change.
    ASSERT_TRUE(driver().clickControl(sheet, "resetFilter:"));
    EXPECT_EQ(nameField->stringValue(), "");
    EXPECT_EQ(nameMatch->indexOfSelectedItem(), 0);
    EXPECT_EQ(edition->selectedSegment(), 0);
    EXPECT_EQ(state->selectedSegment(), 0);
    EXPECT_EQ(host->attachedSheet(), sheet) << "the sheet stays open";

    ASSERT_TRUE(driver().clickControl(sheet, "cancelSheet:"));
    settle();
    EXPECT_EQ(result, appkit::modalResponseCancel);
    EXPECT_EQ(controller->tagFilter(), TagValueTableFilter{});
}

TEST_F(TagFilterSheetTest, noSelectedSegmentAppliesIgnore) {
    open(filter(Constraint::none(), Constraint::none(), Edition::edited, State::with));
    // An index of -1 means that no segment is selected. The seed's edited and with must not
    // survive this, nor may -1 be turned into a constraint.
    edition->setSelectedSegment(-1);
    state->setSelectedSegment(-1);
    ASSERT_TRUE(apply());
    EXPECT_EQ(controller->tagFilter().valueEditionConstraint, Edition::ignore);
    EXPECT_EQ(controller->tagFilter().valueStateConstraint, State::ignore);
}

TEST_F(TagFilterSheetTest, anEqualFilterDoesNotReloadTheControls) {
    auto seed = filter(Constraint::contains("iso"), Constraint::none());
    open(seed);
    ASSERT_TRUE(driver().type(nameField, "typed"));
    // The setter compares with the filter the controller holds, "iso", not with the text on
    // screen. An equal filter leaves the controls alone, so what the user has typed is kept. Reset
    // is the opposite case, where the controls are refilled regardless.
    controller->setTagFilter(seed);
    EXPECT_EQ(nameField->stringValue(), "typed");
}

TEST_F(TagFilterSheetTest, theTouchBarCancelsAndApplies) {
    open(filter(Constraint::contains("lens"), Constraint::none()));
    auto cancel = touchButton(*controller->dynamicTouchBar(), "Cancel");
    auto applyButton = touchButton(*controller->dynamicTouchBar(), "Apply");
    ASSERT_TRUE(cancel && applyButton);
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_TRUE(applyButton->isEnabled());
    // Both ways to the touch bar must lead to the same object, or the buttons tested here would
    // not be the ones the window shows.
    EXPECT_EQ(controller->touchBar(), controller->dynamicTouchBar()->touchBar());
    applyButton->performClick();
    settle();
    EXPECT_EQ(result, appkit::modalResponseOK);
}

TEST_F(TagFilterSheetTest, withoutASheetParentApplyAndCancelDoNothing) {
    // Shown as a window of its own: apply neither ends the editing nor takes the typed text, and
    // neither button closes the window.
    auto loose = make<TagFilterOptionsWindowController>();
    loose->setTagFilter(filter(Constraint::contains("seed"), Constraint::none()));
    // This window is ordered front directly and not presented by the fixture, so its field is
    // looked up from its own content view.
    auto window = loose->window();
    window->makeKeyAndOrderFront();
    auto field =
        std::dynamic_pointer_cast<appkit::TextField>(driver().view(window->contentView(), "tagName"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(driver().type(field, "typed", testkit::Driver::Editing::keepEditing));
    // The click itself succeeds, as the button is enabled. The action then has no sheet to end, so
    // it returns with the field still in editing and the seed unchanged.
    ASSERT_TRUE(driver().clickControl(window, "validateSheet:"));
    ASSERT_TRUE(driver().clickControl(window, "cancelSheet:"));
    settle();
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(loose->tagFilter(), filter(Constraint::contains("seed"), Constraint::none()));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(TagFilterSheetTest, aConfirmedFilterStoredInTheSettingsSeedsTheNextSheet) {
    // The viewer's round trip: seed from "LastTagFilter", store the confirmed filter back.
    auto defaults = quillet::standardUserDefaults();
    const auto& key = quillet::UserDefaultsKeys::lastTagFilter();
    open(defaults.get(key));
    ASSERT_TRUE(driver().type(nameField, "aperture"));
    ASSERT_TRUE(edition->clickSegment(1));
    ASSERT_TRUE(apply());
    defaults.set(key, controller->tagFilter());

    host->endSheet(sheet, appkit::modalResponseCancel);
    // Read again through the shared defaults and not taken from the controller, so the filter has
    // been through the settings before it seeds the second sheet.
    auto stored = quillet::standardUserDefaults().get(key);
    EXPECT_EQ(stored, filter(Constraint::contains("aperture"), Constraint::none(), Edition::edited));
    open(stored);
    EXPECT_EQ(nameField->stringValue(), "aperture");
    EXPECT_EQ(edition->selectedSegment(), 1);
}

} // namespace
