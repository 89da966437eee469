/*
 * Tests number entry at two levels: a stepper wired by hand to a text field, and the complete
 * number editor with its own field and stepper. Values enter through loads, preset rows, typing
 * and steps. The tests then compare the text the field shows with the string the editor would
 * store, where nullopt stands for no edit.
 */
#include "EditorTestSupport.h"

#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/IncrementStepper.h>
#include <VelloranForPhotos/editors/NumberEditionViewController.h>

#include <appkit/TextField.h>

#include <foundation/NumberFormatter.h>

#include <optional>
#include <string>

namespace number_edition_view_controller_tests {

using namespace editors_test;
using velloran::IncrementStepper;
using velloran::NumberEditionViewController;

namespace {

// Target for the field's action. The name registered in the action table has to equal the one
// given to setAction, or the field's message finds no method here.
class Counter : public foundation::Object {
    VL_OBJECT(Counter, foundation::Object)
public:
    int count{0};
    void changed(const Ref<foundation::Object>&) { ++count; }

protected:
    Counter() = default;
    static void registerActions(foundation::ActionTable& table) { table.add("changed:", &Counter::changed); }
};

// Puts a stepper beside the field it controls, with no editor involved. A step travels from the
// stepper to the field, and from there as an action to the counter.
class IncrementStepperTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        window = make<appkit::Window>(graphics::Rect{0, 0, 200, 60}, appkit::windowStyle::standard);
        window->setContentView(make<appkit::View>(graphics::Rect{0, 0, 200, 60}));
        field = make<appkit::TextField>();
        field->setFrame({10, 20, 100, 24});
        field->setTarget(counter);
        field->setAction("changed:");
        stepper = make<IncrementStepper>(graphics::Rect{120, 18, 19, 28});
        // The stepper knows just the field; target and action belong to the field. A rising count
        // therefore shows that a step sends the field's action.
        stepper->setControl(field);
        window->contentView()->addSubview(field);
        window->contentView()->addSubview(stepper);
        window->makeKeyAndOrderFront();
    }

    // Made together with the fixture, so it exists when SetUp hands it to the field as target.
    Ref<Counter> counter = make<Counter>();
    Ref<appkit::TextField> field;
    Ref<IncrementStepper> stepper;
};

class NumberEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        editor = open<NumberEditionViewController>(velloran::EditorClasses::NumberEditionViewController());
        field = editor->valueTextField();
    }
    Ref<NumberEditionViewController> editor;
    Ref<appkit::TextField> field;
};

} // namespace

// The number is rounded to the stepper's places, moved by the increment and held in the
// formatter's bounds. With two places 1.236 becomes 1.24, and 0.1 more gives 1.34; unrounded it
// would end at 1.336. Going down from 0.5 by 1 gives -0.5, which the minimum lifts to 0.
TEST_F(IncrementStepperTest, aClickRoundsTheNumberStepsItKeepsItInTheFormattersBoundsAndSends) {
    struct Row {
        const char* name;
        int places;
        double increment;
        double start;
        const char* clicks; // u up, d down
        std::optional<double> minimum;
        std::optional<double> maximum;
        double result;
    };
    const Row rows[] = {
        {"up by one", 8, 1.0, 2.5, "u", {}, {}, 3.5},
        {"down by one", 8, 1.0, 2.5, "d", {}, {}, 1.5},
        {"rounded to the places first", 2, 0.1, 1.236, "u", {}, {}, 1.34},
        {"up stops at the maximum", 8, 1, 10, "u", {}, 10, 10},
        {"down goes to the minimum", 8, 1, 0.5, "d", 0, {}, 0},
        {"two ups", 8, 1, 3, "uu", {}, {}, 5},
        {"up then down", 8, 1, 3, "ud", {}, {}, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        stepper->setPlaces(row.places);
        stepper->setIncrementValue(row.increment);
        auto formatter = make<foundation::NumberFormatter>();
        // Eight digits hold the start values in full, so the rounding of 1.236 is owed to the
        // stepper's places and not to the formatter.
        formatter->setMaximumFractionDigits(8);
        formatter->setMinimum(row.minimum);
        formatter->setMaximum(row.maximum);
        field->setFormatter(formatter);
        field->setDoubleValue(row.start);
        // Reset after the field is filled, so that the count covers the clicks alone.
        counter->count = 0;
        for (const char* click = row.clicks; *click; ++click)
            ASSERT_TRUE(*click == 'u' ? driver().stepUp(stepper) : driver().stepDown(stepper));
        EXPECT_NEAR(field->doubleValue(), row.result, 1e-9);
        // The action goes out once per click even when a bound keeps the number where it was: the
        // row that stays at 10 still counts one.
        EXPECT_EQ(counter->count, static_cast<int>(std::string(row.clicks).size())) << "the field's action";
    }
}

TEST_F(IncrementStepperTest, aFreshStepperStepsATenthAndADisabledFieldIsNotStepped) {
    field->setDoubleValue(1);
    ASSERT_TRUE(driver().stepUp(stepper));
    EXPECT_NEAR(field->doubleValue(), 1.1, 1e-9);
    field->setEnabled(false);
    // Called directly, with no click in between, so it is the stepper itself that has to respect
    // the disabled field. Neither the number nor the count may move.
    stepper->performIncrement(nullptr);
    EXPECT_NEAR(field->doubleValue(), 1.1, 1e-9);
    EXPECT_EQ(counter->count, 1);
}

// One editor takes the rows in turn, so a row that shows nothing also proves that the text before
// it was cleared: "1,600" must give way to "" when "fast" is loaded. Passing false to oneValue
// makes the value not editable, which disables the field but still shows the number.
TEST_F(NumberEditorTest, aLoadShowsTheNumberThroughTheTagsFormatter) {
    const auto& iso = catalogueItem("EXIF:ISO");
    struct Row {
        const char* name;
        ledgerine::ValueSet set;
        std::string shown;
        bool enabled;
    };
    const Row rows[] = {
        {"one whole number", oneValue(iso, "12"), "12", true},
        {"thousands grouped", oneValue(iso, "1600"), "1,600", true},
        {"no number", oneValue(iso, "fast"), "", true},
        {"several values", severalValues(iso, "100", "200"), "", true},
        {"not editable", oneValue(iso, "12", false), "12", false},
    };
    for (const auto& row : rows) {
        editor->setTagValueSet(&row.set);
        EXPECT_EQ(field->stringValue(), row.shown) << row.name;
        EXPECT_EQ(field->isEnabled(), row.enabled) << row.name;
        EXPECT_EQ(editor->getEditedStringValue(), std::nullopt) << row.name << ": untouched";
    }
}

TEST_F(NumberEditorTest, typingOrSteppingGivesTheNumberAsTheTagStoresItWithinTheTypesBounds) {
    const auto& iso = catalogueItem("EXIF:ISO");
    // Two differing values leave the field empty, so the 400 below can come from typing alone.
    auto set = severalValues(iso, "100", "200");
    editor->setTagValueSet(&set);
    ASSERT_TRUE(driver().type(field, "400"));
    EXPECT_EQ(editor->getEditedStringValue(), "400");
    ASSERT_TRUE(driver().type(field, "70000"));
    EXPECT_EQ(field->stringValue(), "400") << "an ISO of 70000 is refused, the number stays";
    // 65535 is the largest number the tag holds, so one step up would reach 65536 and is held
    // back.
    field->setDoubleValue(65535);
    ASSERT_TRUE(driver().stepUp(editor->valueStepper()));
    EXPECT_EQ(editor->getEditedStringValue(), "65535");

    // A real number steps by one, kept to eight places.
    const auto& rating = catalogueItem("XMP-xmp:Rating");
    auto one = oneValue(rating, "2.5");
    editor->setTagValueSet(&one);
    ASSERT_TRUE(driver().stepUp(editor->valueStepper()));
    // The field pads to two decimals, while the string for the tag drops the padding.
    EXPECT_EQ(field->stringValue(), "3.50");
    EXPECT_EQ(editor->getEditedStringValue(), "3.5");
}

// Seen: Return in an untouched number field marked the editor edited and rewrote its value rounded to
// eight places. Return and leaving send the field's action still, and change nothing.
TEST_F(NumberEditorTest, returnOrLeavingAnUntouchedFieldIsNoEdit) {
    const auto& rating = catalogueItem("XMP-xmp:Rating");
    // Twelve decimals are more than the eight the formatter keeps, so a trip through the shown
    // text would alter the number.
    auto third = oneValue(rating, "0.333333333333");
    editor->setTagValueSet(&third);
    const auto shown = field->objectValue();
    ASSERT_TRUE(driver().click(field));
    ASSERT_TRUE(driver().pressReturn(window));
    // Return may leave the field in editing; this ends it the way leaving the field does.
    window->endEditingFor(nullptr);
    EXPECT_FALSE(editor->isEdited());
    EXPECT_EQ(editor->getEditedStringValue(), std::nullopt);
    // The pointer form of any_cast yields null for another type, so a wrong type stops the test
    // here before the casts below can throw.
    ASSERT_TRUE(std::any_cast<double>(&shown));
    EXPECT_EQ(std::any_cast<double>(field->objectValue()), std::any_cast<double>(shown)) << "not rounded";

    // The text is left uncommitted, so it is Return that turns it into an edit, unlike the Return
    // on the untouched field above.
    ASSERT_TRUE(driver().type(field, "0.5", testkit::Driver::Editing::keepEditing));
    ASSERT_TRUE(driver().pressReturn(window));
    EXPECT_TRUE(editor->isEdited());
    EXPECT_EQ(editor->getEditedStringValue(), "0.5");
}

// The locked load comes first to disable the field, so the custom row has to enable it again. Its
// 800 counts as edited without typing. The copy row then gives an empty string and not nullopt,
// which keeps it distinct from an untouched editor.
TEST_F(NumberEditorTest, aPresetRowShowsItsValueInAnEnabledFieldAndAnotherEditionLeavesItEmpty) {
    const auto& iso = catalogueItem("EXIF:ISO");
    auto locked = oneValue(iso, "12", false);
    editor->setTagValueSet(&locked);
    auto row = customValueRow(iso, "800");
    editor->setPresetRowValue(&row);
    EXPECT_TRUE(field->isEnabled());
    EXPECT_EQ(field->stringValue(), "800");
    EXPECT_EQ(editor->getEditedStringValue(), "800");
    auto copy = copyTagRow(iso);
    editor->setPresetRowValue(&copy);
    EXPECT_EQ(field->stringValue(), "");
    EXPECT_EQ(editor->getEditedStringValue(), "");
}

} // namespace number_edition_view_controller_tests
