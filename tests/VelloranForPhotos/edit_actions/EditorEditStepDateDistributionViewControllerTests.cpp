/*
 * Tests the page that gives each file of a list its own date, and the helpers that compare and
 * change date editions. The page turns its controls into a plan, made of a start and a step in
 * seconds, and saving applies that plan to the files in list order. The first test reads plans
 * straight from the page for many inputs, the second follows one plan into real photos, and the
 * last needs neither page nor files. Dates are compared as clock text, so the page tests run with
 * the time zone held at UTC.
 */
#include "EditActionsTestSupport.h"

#include <VelloranForPhotos/edit_actions/DateEditionHelpers.h>
#include <VelloranForPhotos/edit_actions/EditorEditStepDateDistributionViewController.h>

#include <appkit/PopUpButton.h>

#include <cstdlib>

namespace editor_edit_step_date_distribution_view_controller_tests {

using namespace edit_actions_test;
using velloran::EditorEditStepDateDistributionViewController;
using Plan = EditorEditStepDateDistributionViewController::Plan;
using Part = EditorEditStepDateDistributionViewController::Part;

namespace {

// 2021-06-05 10:00:00 UTC, in seconds from the reference date.
constexpr double tenOClock = 644580000;

// Holds TZ at UTC for the length of a test and then puts it back, so that tenOClock reads as
// 10:00:00 on any machine.
class DateDistributionStepTest : public PhotoEditingTest {
protected:
    void SetUp() override {
        PhotoEditingTest::SetUp();
        // Copied into a string, because the setenv below may make the pointer from getenv invalid.
        if (const char* zone = std::getenv("TZ")) previousZone = zone;
        setenv("TZ", "UTC", 1);
    }
    void TearDown() override {
        // A variable that was not set before is removed again, which is not the same as leaving it
        // empty.
        if (previousZone)
            setenv("TZ", previousZone->c_str(), 1);
        else
            unsetenv("TZ");
        PhotoEditingTest::TearDown();
    }

    // The view goes into a window before setup(), since the driver's clicks and typing need one.
    // The sheet's cache must be filled before this call.
    Ref<EditorEditStepDateDistributionViewController> openStep(const Ref<FakeValuesSheet>& sheet) {
        auto step = make<EditorEditStepDateDistributionViewController>();
        show(step->view());
        step->setup(Ref<velloran::EditorEditValuesInterfaceController>(sheet));
        return step;
    }

    // Picks the item by its tag, 1 for increment and 0 for split. A failed assertion returns from
    // this helper only, and the calling test goes on.
    void chooseIncrement(const Ref<EditorEditStepDateDistributionViewController>& step, bool increment) {
        ASSERT_TRUE(driver().choosePopUpItemWithTag(step->methodPopUpButton(), increment ? 1 : 0));
    }

    std::optional<std::string> previousZone;
};

} // namespace

// The plan: split evenly from start to end in list order (one file takes the start), or count up by the
// parts that are on; an amount past the largest number plans nothing.
TEST_F(DateDistributionStepTest, plansTheDatesOfTheFilesInListOrder) {
    auto step = openStep(make<FakeValuesSheet>());
    step->distributeStartPicker()->setDateValue(foundation::Date{tenOClock});
    step->distributeEndPicker()->setDateValue(foundation::Date{tenOClock + 7200});
    // The step is the span divided by the gaps between files: 7200 s over 3 - 1 = 2 gaps gives
    // 3600. One file has no gap, so its step is 0, and with no files there is no plan.
    EXPECT_EQ(step->splitPlan(3), (Plan{tenOClock, 3600}));
    EXPECT_EQ(step->splitPlan(1), (Plan{tenOClock, 0}));
    EXPECT_EQ(step->splitPlan(0), std::nullopt);
    step->distributeEndPicker()->setDateValue(foundation::Date{tenOClock - 7200});
    // The same division with a negative span: -7200 over 2 gaps gives -3600.
    EXPECT_EQ(step->splitPlan(3), (Plan{tenOClock, -3600})) << "an end before the start descends";

    chooseIncrement(step, true);
    step->incrementStartPicker()->setDateValue(foundation::Date{tenOClock});
    EXPECT_EQ(step->incrementPlan(), (Plan{tenOClock, 0})) << "no part on";
    struct Row {
        Part part;
        const char* amount;
        double step;
    };
    // Steps are in seconds. A year counts as 365 days, 365 x 86400 = 31536000, and a month as a
    // twelfth of that, 2628000, whatever the calendar says. Fractions count too: 1.5 days is
    // 129600.
    const Row rows[] = {{Part::year, "1", 31536000}, {Part::month, "1", 2628000}, {Part::day, "1.5", 129600},
                        {Part::hour, "2", 7200},     {Part::minute, "3", 180},    {Part::second, "4", 4}};
    bool byReturn = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.amount);
        // Every part is turned off first, so the step of this row comes from its own amount alone.
        for (int part = Part::year; part <= Part::second; ++part)
            step->modifyDateButton(part)->setState(appkit::ControlStateValue::off);
        // Half the amounts are committed with Return, the others by leaving the field.
        ASSERT_TRUE(
            driver().type(step->modifyDateField(row.part), row.amount,
                          byReturn ? testkit::Driver::Editing::keepEditing : testkit::Driver::Editing::end));
        if (byReturn) {
            ASSERT_TRUE(driver().pressReturn(window));
        }
        byReturn = !byReturn;
        EXPECT_EQ(step->modifyDateButton(row.part)->state(), appkit::ControlStateValue::on)
            << "typing an amount turns its part on";
        // The start stays the same in every row; only the step follows the part and its amount,
        // such as 2 hours giving 7200.
        EXPECT_EQ(step->incrementPlan(), (Plan{tenOClock, row.step}));
    }
    // Clicking into an amount and leaving it, or Return there, selects nothing: no part turns on.
    for (int part = Part::year; part <= Part::second; ++part)
        step->modifyDateButton(part)->setState(appkit::ControlStateValue::off);
    ASSERT_TRUE(driver().click(step->modifyDateField(Part::day)));
    ASSERT_TRUE(driver().pressReturn(window));
    ASSERT_TRUE(driver().click(step->modifyDateField(Part::hour)));
    // Ends the edit in the hour field with nothing typed, the case of a person who clicks in and
    // then leaves.
    window->endEditingFor(nullptr);
    EXPECT_EQ(step->incrementPlan(), (Plan{tenOClock, 0}));
    // 1e400 is beyond the range of a double, which ends near 1.8e308, so no finite step can come
    // of it.
    ASSERT_TRUE(driver().type(step->modifyDateField(Part::day), "1e400"));
    EXPECT_EQ(step->incrementPlan(), std::nullopt);
}

// Over real photos: each file gets its own date in every chosen tag; an endless step writes nothing.
TEST_F(DateDistributionStepTest, eachFileTakesItsDateInEveryTag) {
    std::vector<std::string> paths;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        paths.push_back(
            photo(name, {TagAssignment::set("ExifIFD", "DateTimeOriginal", "2000:01:01 00:00:00")}));
    auto sheet = make<FakeValuesSheet>();
    // The photos carry DateTimeOriginal but not CreateDate, so the save has to replace one tag and
    // add the other.
    sheet->editionCache = velloran::EditorEditionCache(
        valueSet(import(paths), {item("EXIF:DateTimeOriginal"), item("EXIF:CreateDate")}));
    auto step = openStep(sheet);
    EXPECT_FALSE(step->splitMethodContainer()->isHidden());
    EXPECT_TRUE(step->incrementMethodContainer()->isHidden());
    chooseIncrement(step, true);
    EXPECT_TRUE(step->splitMethodContainer()->isHidden());
    EXPECT_FALSE(step->incrementMethodContainer()->isHidden());

    step->incrementStartPicker()->setDateValue(foundation::Date{tenOClock});
    ASSERT_TRUE(driver().type(step->modifyDateField(Part::day), "1e400"));
    step->saveEditorChangesToCache(true);
    // Checked before any valid amount is typed, so a task found here could only come from the
    // endless step.
    EXPECT_TRUE(ledgerine::TaskManager::shared().tasks().empty());

    // The amounts typed with no Return, as a person types them before Continue.
    ASSERT_TRUE(driver().type(step->modifyDateField(Part::day), "1"));
    ASSERT_TRUE(driver().type(step->modifyDateField(Part::hour), "12"));
    // The hour field is still being edited at this point, so the save has to take in its text
    // first.
    step->saveEditorChangesToCache(true);
    runTasks();
    // One day and 12 hours add up to a step of 36 hours: the second file lands on the 6th at 22:00
    // and the third, 72 hours after the start, on the 8th at 10:00.
    const char* expected[] = {"2021:06:05 10:00:00", "2021:06:06 22:00:00", "2021:06:08 10:00:00"};
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(stored(paths[i], "EXIF:DateTimeOriginal"), expected[i]) << paths[i];
        EXPECT_EQ(stored(paths[i], "EXIF:CreateDate"), expected[i]) << paths[i];
    }

    // An item of no method hides both and saves nothing.
    step->methodPopUpButton()->selectItemAt(-1);
    // The action is called directly here, so that the page reacts to the selection made from code.
    step->changeMethod(nullptr);
    EXPECT_TRUE(step->splitMethodContainer()->isHidden() && step->incrementMethodContainer()->isHidden());
    step->saveEditorChangesToCache(true);
    EXPECT_TRUE(ledgerine::TaskManager::shared().tasks().empty());
}

// isSame looks at the kind of edition and ignores its date, while == compares the date as well.
// withValues returns a changed edition and setValues changes the one it is given.
TEST(DateEditionHelpers, compareByKindAndMoveOnlyTheDatesThatAreCarried) {
    using ledgerine::DateEdition;
    using ledgerine::DateValues;
    const DateValues first(foundation::Date{tenOClock});
    // A minute apart, so that a date which was not replaced shows up as a difference.
    const DateValues second(foundation::Date{tenOClock + 60});
    EXPECT_TRUE(velloran::isSame(DateEdition::select(first), DateEdition::select(second)));
    EXPECT_FALSE(velloran::isSame(DateEdition::select(first), DateEdition::update(first)));
    EXPECT_TRUE(velloran::isSame(DateEdition::remove(), DateEdition::remove()));
    EXPECT_FALSE(velloran::isSame(DateEdition::remove(), DateEdition::restore()));
    EXPECT_TRUE(velloran::isUpdate(DateEdition::update(first)));
    EXPECT_TRUE(velloran::isShift(DateEdition::shift(first)));
    EXPECT_FALSE(velloran::isShift(DateEdition::update(first)));

    EXPECT_EQ(velloran::withValues(DateEdition::shift(first), second), DateEdition::shift(second));
    auto edition = DateEdition::update(first);
    velloran::setValues(edition, second);
    EXPECT_EQ(edition, DateEdition::update(second));
    // Removing and restoring carry no date, so both helpers must leave them equal to what they
    // were rather than give them one.
    for (const auto& empty : {DateEdition::remove(), DateEdition::restore()}) {
        EXPECT_EQ(velloran::withValues(empty, first), empty);
        auto changed = empty;
        velloran::setValues(changed, first);
        EXPECT_EQ(changed, empty);
        EXPECT_EQ(empty.values(), std::nullopt);
    }
}

} // namespace editor_edit_step_date_distribution_view_controller_tests
