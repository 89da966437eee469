/*
 * Tests small helpers for controls: whole-number bounds on a text field, setting a value through a
 * binding, and sending a control's action from code. The bounds live in a number formatter
 * attached to the field. Setting a value and sending the action are separate steps, and the second
 * test counts the actions to keep them apart.
 */
#include <quillet/ui/ControlHelpers.h>

#include <testkit/UITest.h>

#include <appkit/Control.h>
#include <appkit/TextField.h>

#include <foundation/NumberFormatter.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using foundation::make;
using foundation::Ref;

namespace {

// Serves as the action target; the count tells whether and how often the action was sent.
class ActionCounter : public foundation::Object {
    VL_OBJECT(ActionCounter, foundation::Object)
public:
    int count{0};
    void changed(const Ref<foundation::Object>&) { ++count; }

protected:
    ActionCounter() = default;
    static void registerActions(foundation::ActionTable& table) {
        // The name must match the string given to setAction, as that is how the action finds this
        // method.
        table.add("changed:", &ActionCounter::changed);
    }
};

using ControlHelpersTest = testkit::UITest;

} // namespace

TEST_F(ControlHelpersTest, anIntegerFieldTakesOnlyWholeNumbersWithinItsBounds) {
    auto field = make<appkit::TextField>();
    quillet::setIntegerMinMax(*field, 1, 31);
    auto formatter = foundation::dynamicCast<foundation::NumberFormatter>(field->formatter());
    ASSERT_TRUE(formatter);
    // 0 and 32 lie just outside the bounds of 1 to 31, and the last text is not a number.
    for (const char* refused : {"0", "32", "1.5x"})
        EXPECT_EQ(formatter->number(refused), std::nullopt) << refused;
    // With whole numbers only, 12.6 is rounded to the nearest one for display.
    field->setDoubleValue(12.6);
    EXPECT_EQ(field->stringValue(), "13");

    // New bounds change the field's own formatter, whatever else it was set up with.
    formatter->setUsesGroupingSeparator(true);
    quillet::setIntegerMinMax(*field, -1000000, 1000000);
    EXPECT_EQ(field->formatter(), formatter);
    // This was below the old minimum of 1, so accepting it proves that the bounds were replaced on
    // the formatter already in use.
    EXPECT_EQ(formatter->number("-40"), -40);
    EXPECT_TRUE(formatter->usesGroupingSeparator());
}

TEST_F(ControlHelpersTest, aBindingValueReachesTheBoundControlAndPerformActionSendsTheControlsAction) {
    auto model = make<appkit::Control>();
    auto field = make<appkit::Control>();
    // Ties the field's value to the model's object value, so a value set through the binding must
    // show up in both.
    field->bind(appkit::Control::valueBinding, model, appkit::Control::objectValueKeyPath);
    auto counter = make<ActionCounter>();
    field->setTarget(counter);
    field->setAction("changed:");

    quillet::setDoubleBindingValue(*field, 4.5);
    EXPECT_EQ(field->doubleValue(), 4.5);
    EXPECT_EQ(model->doubleValue(), 4.5);
    EXPECT_EQ(counter->count, 0) << "setting the value sends nothing";
    quillet::performAction(*field);
    EXPECT_EQ(counter->count, 1);
}
