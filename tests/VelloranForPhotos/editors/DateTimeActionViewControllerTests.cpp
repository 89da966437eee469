/*
 * Drives the date action editor through its three modes, "Set to", "Change" and "Shift by", and
 * compares what it would write with the text of a select, update or shift DateEdition. In the last
 * two modes a component's box says whether it takes part and its field gives the number. Each test
 * first loads a value set or a preset row and only then chooses a mode or types, because a load
 * picks the mode and fills the components. A loaded tag value writes nothing until the user
 * changes something.
 */
#include "EditorTestSupport.h"

#include <VelloranForPhotos/editors/DateTimeActionViewController.h>
#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/kit/VlDatePicker.h>

#include <ledgerine/editions/DateEdition.h>

#include <appkit/Button.h>
#include <appkit/PopUpButton.h>
#include <appkit/StackView.h>
#include <appkit/TextField.h>

#include <foundation/NumberFormatter.h>

#include <string>
#include <vector>

namespace date_time_action_view_controller_tests {

using namespace editors_test;
using ledgerine::DateEdition;
using ledgerine::DateValues;
using velloran::DateTimeActionViewController;
using Component = DateTimeActionViewController::Component;

namespace {

// The current time in these tests, fixed so that a date taken from now can be compared exactly.
const foundation::Date summerEvening = foundation::Date::fromTimeIntervalSince1970(1718997245);
// The order of this array is the order of the vectors that boxes(), fields() and enabled() return.
// Index 2 is the year and index 4 the minute; the expected vectors below depend on it.
constexpr Component components[] = {Component::day,  Component::month,  Component::year,
                                    Component::hour, Component::minute, Component::second};

class DateTimeActionTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The clock is fixed before the editor opens, so that a now taken while opening is the
        // same one the tests expect.
        foundation::Date::setNowForTesting(summerEvening);
        editor = open<DateTimeActionViewController>(velloran::EditorClasses::DateTimeActionViewController());
        popUp = editor->editionPopUpButton();
    }
    std::vector<bool> boxes() const {
        std::vector<bool> on;
        for (auto component : components)
            on.push_back(editor->componentButton(component)->state() == appkit::ControlStateValue::on);
        return on;
    }
    std::vector<long> fields() const {
        std::vector<long> values;
        for (auto component : components)
            values.push_back(static_cast<long>(editor->componentField(component)->integerValue()));
        return values;
    }
    // A component counts as enabled only when both its field and its box are; either one switched
    // off gives false.
    std::vector<bool> enabled() const {
        std::vector<bool> on;
        for (auto component : components)
            on.push_back(editor->componentField(component)->isEnabled() &&
                         editor->componentButton(component)->isEnabled());
        return on;
    }
    // Types into the component's field and leaves it, as the user does.
    void enter(Component component, const std::string& number) {
        ASSERT_TRUE(driver().type(editor->componentField(component), number));
    }
    // Gives the text expected in the "Set to" mode. It is built with DateEdition itself, so the
    // tests need not spell out its format.
    std::string selectEdition(foundation::Date date) const {
        return DateEdition::select(DateValues(date)).description();
    }

    // One tag holds a date and a time, the other only a time. The second makes the editor switch
    // off day, month and year.
    const tagwright::TagItem& dateTime = catalogueItem("EXIF:ModifyDate");
    const tagwright::TagItem& time = catalogueItem("IPTC:TimeCreated");
    Ref<DateTimeActionViewController> editor;
    Ref<appkit::PopUpButton> popUp;
};

} // namespace

TEST_F(DateTimeActionTest, theModesAreOfferedAndSeveralValuesSelectNow) {
    EXPECT_EQ(popUp->itemTitles(), (std::vector<std::string>{"Set to", "Change", "Shift by"}));
    auto set = severalValues(dateTime, "2020:01:01 00:00:00", "2021:01:01 00:00:00");
    editor->setTagValueSet(&set);
    EXPECT_EQ(popUp->indexOfSelectedItem(), 0);
    EXPECT_FALSE(editor->selectDateContainerView()->isHidden());
    EXPECT_TRUE(editor->modifyDateContainerView()->isHidden());
    EXPECT_EQ(editor->selectDatePicker()->datePickerElements(), 238u);
    // The picker already stands at now, but that is only a starting point and must not reach the
    // files by itself.
    EXPECT_EQ(editor->getEditedStringValue(), std::nullopt) << "untouched, now is not written";
    // Pressing the button counts as an edit even though the date it sets is the one already shown.
    ASSERT_TRUE(driver().clickControl(window, "setSelectedDateNow:"));
    EXPECT_EQ(editor->getEditedStringValue(), selectEdition(summerEvening));
}

TEST_F(DateTimeActionTest, anUpdateLoadsIntoItsModeWithOnlyItsComponentsChecked) {
    // Only month and hour are given. The components left out come back as unchecked boxes with a 0
    // in their fields.
    DateValues values;
    values.month = 3;
    values.hour = 7;
    auto set = oneValue(dateTime, DateEdition::update(values).description());
    editor->setTagValueSet(&set);
    EXPECT_EQ(popUp->indexOfSelectedItem(), 1);
    EXPECT_FALSE(editor->modifyDateContainerView()->isHidden());
    EXPECT_EQ(boxes(), (std::vector<bool>{false, true, false, true, false, false}));
    EXPECT_EQ(fields(), (std::vector<long>{0, 3, 0, 7, 0, 0}));
    // An unchecked component stays enabled, so that the user can type into it and so make it take
    // part.
    EXPECT_EQ(enabled(), std::vector<bool>(6, true));
}

TEST_F(DateTimeActionTest, theFieldsTakeTheCalendarsRangeToUpdateAndAnyAmountToShift) {
    // An update without components is enough to bring up the "Change" mode, whose ranges are
    // checked first.
    auto set = oneValue(dateTime, DateEdition::update({}).description());
    editor->setTagValueSet(&set);
    struct Bound {
        Component component;
        double minimum;
        double maximum;
    };
    for (const auto& bound : {Bound{Component::day, 1, 31}, Bound{Component::month, 1, 12},
                              Bound{Component::hour, 0, 23}, Bound{Component::second, 0, 59}}) {
        auto formatter = foundation::dynamicCast<foundation::NumberFormatter>(
            editor->componentField(bound.component)->formatter());
        ASSERT_TRUE(formatter);
        EXPECT_EQ(formatter->minimum(), bound.minimum);
        EXPECT_EQ(formatter->maximum(), bound.maximum);
    }
    // Switching the mode changes the ranges of the fields, so each formatter is fetched again
    // below. A shift goes both ways, which is why its minimum is negative.
    ASSERT_TRUE(driver().choosePopUpItem(popUp, "Shift by"));
    for (auto component : components) {
        auto formatter = foundation::dynamicCast<foundation::NumberFormatter>(
            editor->componentField(component)->formatter());
        EXPECT_EQ(formatter->minimum(), -1000000);
        EXPECT_EQ(formatter->maximum(), 1000000);
    }
}

TEST_F(DateTimeActionTest, enteringANumberMakesItsComponentTakePart) {
    auto set = severalValues(dateTime, "2020:01:01 00:00:00", "2021:01:01 00:00:00");
    editor->setTagValueSet(&set);
    // The shift mode starts without any component, so the box checked below can come only from
    // typing.
    ASSERT_TRUE(driver().choosePopUpItem(popUp, "Shift by"));
    enter(Component::minute, "5");
    EXPECT_EQ(boxes(), (std::vector<bool>{false, false, false, false, true, false}));
    DateValues shift;
    shift.minute = 5;
    EXPECT_EQ(editor->getEditedStringValue(), DateEdition::shift(shift).description());
    // The second number joins the first instead of replacing it: the edition now shifts by -1 day
    // and 5 minutes, and the expected values are built up in the same way.
    enter(Component::day, "-1");
    shift.day = -1;
    EXPECT_EQ(editor->getEditedStringValue(), DateEdition::shift(shift).description());
}

// Seen: clicking into a component's field and leaving it ticked its box, so that "minute = 0" went to
// every file. Focusing, leaving and Return in an untouched field are no edits; typing the value it
// already shows is none either.
TEST_F(DateTimeActionTest, anUntouchedComponentFieldJoinsNothing) {
    DateValues values;
    values.hour = 7;
    auto set = oneValue(dateTime, DateEdition::update(values).description());
    editor->setTagValueSet(&set);
    // Only the hour is checked here. Each visit to a field below must leave it so.
    const auto before = boxes();
    ASSERT_TRUE(driver().click(editor->componentField(Component::minute)));
    // The click on the day takes the focus away from the minute, which ends the editing there
    // without a change.
    ASSERT_TRUE(driver().click(editor->componentField(Component::day)));
    ASSERT_TRUE(driver().pressReturn(window));
    // Ends the editing in whichever field still has it, the way out of a field that involves
    // neither a click nor Return.
    window->endEditingFor(nullptr);
    ASSERT_TRUE(driver().click(editor->componentField(Component::hour)));
    ASSERT_TRUE(driver().pressReturn(window));
    enter(Component::hour, "7");
    EXPECT_EQ(boxes(), before);
    EXPECT_FALSE(editor->isEdited());
    EXPECT_EQ(editor->getEditedStringValue(), std::nullopt) << "nothing to write";

    // The unchecked minute field shows 0, so typing 0 changes nothing and the minute stays out.
    enter(Component::minute, "0");
    EXPECT_EQ(boxes(), before) << "the minute it showed, typed again";
    // 30 differs from the 0 shown, so the minute joins. The hour 7 from the load is kept, and the
    // edition holds both.
    enter(Component::minute, "30");
    values.minute = 30;
    EXPECT_EQ(editor->getEditedStringValue(), DateEdition::update(values).description());
}

TEST_F(DateTimeActionTest, eachModeKeepsItsOwnValuesWhenTheUserSwitches) {
    auto set = noValue(dateTime);
    editor->setTagValueSet(&set);
    ASSERT_TRUE(driver().choosePopUpItem(popUp, "Change"));
    // The year belongs to the "Change" mode alone. It must be gone under "Shift by" and back after
    // the return.
    enter(Component::year, "2001");
    ASSERT_TRUE(driver().choosePopUpItem(popUp, "Shift by"));
    EXPECT_EQ(boxes(), std::vector<bool>(6, false)) << "the shift's own, empty values";
    enter(Component::hour, "2");
    ASSERT_TRUE(driver().choosePopUpItem(popUp, "Change"));
    EXPECT_EQ(boxes(), (std::vector<bool>{false, false, true, false, false, false}));
    EXPECT_EQ(fields()[2], 2001);
    DateValues update;
    update.year = 2001;
    // The hour typed under "Shift by" is not part of this edition; only the year is written.
    EXPECT_EQ(editor->getEditedStringValue(), DateEdition::update(update).description());
}

TEST_F(DateTimeActionTest, timeTagsOfferOnlyTheClockAndNeverCheckDateComponents) {
    DateValues values;
    // The stored edition carries a day although the tag keeps only a time, so the editor has to
    // leave the day out by itself.
    values.day = 4;
    values.hour = 9;
    auto set = oneValue(time, DateEdition::update(values).description());
    editor->setTagValueSet(&set);
    EXPECT_EQ(editor->selectDatePicker()->datePickerElements(), 14u);
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false, true, true, true}));
    EXPECT_EQ(boxes(), (std::vector<bool>{false, false, false, true, false, false}))
        << "a day carried by the value is not checked for a time tag";
    ASSERT_TRUE(driver().choosePopUpItem(popUp, "Shift by"));
    // A change of mode must not switch the date fields on again: the tag decides this, not the
    // mode.
    EXPECT_EQ(enabled()[0], false);
}

TEST_F(DateTimeActionTest, aStoredDateSelectsItAndAZonelessOneKeepsItsWallClock) {
    // The text has no offset, so 10:00 is read as 10:00 in the user's zone. Read as UTC, it would
    // come out as another hour.
    auto set = oneValue(dateTime, "2024:01:02 10:00:00");
    editor->setTagValueSet(&set);
    EXPECT_EQ(popUp->indexOfSelectedItem(), 0);
    auto values = editor->defaultSelectEdition().values();
    ASSERT_TRUE(values);
    EXPECT_EQ(values->hour, 10) << "the wall clock the tag holds, in the user's zone";
    EXPECT_EQ(values->day, 2);
    auto unreadable = oneValue(dateTime, "soon");
    editor->setTagValueSet(&unreadable);
    // Text that cannot be read as a date falls back to now.
    EXPECT_EQ(editor->defaultSelectEdition(), DateEdition::select(DateValues(summerEvening)));
}

TEST_F(DateTimeActionTest, aReloadFeedsNothingBackAndNoModeGivesNothing) {
    auto row = customValueRow(dateTime, DateEdition::shift({}).description());
    editor->setPresetRowValue(&row);
    // Sets the number from code, as a reload does, and not as a user's entry. The 30 must
    // therefore not find its way into the edition, which stays an empty shift.
    editor->componentField(Component::minute)->setIntegerValue(30);
    editor->reloadComponents();
    EXPECT_EQ(editor->getEditedStringValue(), DateEdition::shift({}).description());
    // The mark that a reload is under way has to be cleared at its end.
    EXPECT_FALSE(editor->isReloading());
    // -1 leaves no mode selected. Even a preset row, which gave a value a moment ago, then gives
    // nothing.
    popUp->selectItemAt(-1);
    EXPECT_EQ(editor->getEditedStringValue(), std::nullopt);
}

TEST_F(DateTimeActionTest, aCompactLayoutStacksTheComponentsCloser) {
    editor->setShouldShrinkContent(true);
    EXPECT_EQ(editor->componentsStackView()->orientation(), appkit::LayoutOrientation::vertical);
    EXPECT_EQ(editor->componentsStackView()->spacing(), 8.0);
    // The layout is switched back as well, since the same editor has to undo what the compact
    // layout changed.
    editor->setShouldShrinkContent(false);
    EXPECT_EQ(editor->componentsStackView()->orientation(), appkit::LayoutOrientation::horizontal);
    EXPECT_EQ(editor->componentsStackView()->spacing(), 2.0);
}

} // namespace date_time_action_view_controller_tests
