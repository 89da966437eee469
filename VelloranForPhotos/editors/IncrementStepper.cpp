/*
 * Lets the arrows of one control change the number of another. configure() sets the stepper up so
 * that its own value can be just 0 or the increment, and performIncrement(), its own target and
 * action, reads that value as a direction and applies the change to the connected control. The
 * receiver of that control's action then takes part as if the user had changed the number there.
 */
#include <VelloranForPhotos/editors/IncrementStepper.h>

#include <quillet/ui/ControlHelpers.h>

#include <appkit/Control.h>
#include <appkit/OutletTable.h>
#include <appkit/PropertyTable.h>

#include <foundation/NumberFormatter.h>

#include <cmath>

namespace velloran {

void IncrementStepper::registerOutlets(appkit::OutletTable& table) {
    table.add("control", &IncrementStepper::m_control, appkit::OutletTable::Need::optional);
}

void IncrementStepper::registerProperties(appkit::PropertyTable& table) {
    table.add("places", &IncrementStepper::setPlaces);
    table.add("incrementValue", &IncrementStepper::setIncrementValue);
}

void IncrementStepper::registerActions(foundation::ActionTable& table) {
    table.add("performIncrement:", &IncrementStepper::performIncrement);
}

void IncrementStepper::didInit() {
    appkit::Stepper::didInit();
    // Made in code with a frame: ready at once. From an interface file: when it wakes, once the file's
    // values are set.
    if (!frame().size.isEmpty()) configure();
}

void IncrementStepper::awakeFromNib() {
    appkit::Stepper::awakeFromNib();
    configure();
}

void IncrementStepper::configure() {
    setTarget(selfRef());
    setAction(foundation::Selector("performIncrement:"));
    setMinValue(0);
    setDoubleValue(0);
    // The range is fixed here with the increment of this moment. A later setIncrementValue()
    // changes just the amount that performIncrement() adds or takes; the direction test still
    // works, as it compares with maxValue().
    setIncrement(m_incrementValue);
    setMaxValue(m_incrementValue);
    setValueWraps(false);
    setAutorepeat(true);
}

void IncrementStepper::performIncrement(const foundation::Ref<foundation::Object>&) {
    auto control = m_control.ifConnected();
    if (!control || !control->isEnabled()) return;
    // With 2 places and an increment of 0.1, a control at 1.237 goes to 1.24 and then to 1.34 on a
    // click up, or to 1.14 on a click down.
    const double scale = std::pow(10.0, m_places);
    // std::round takes halves away from zero.
    double value = std::round(control->doubleValue() * scale) / scale;
    value += doubleValue() == maxValue() ? m_incrementValue : -m_incrementValue;
    if (auto formatter = foundation::dynamicCast<foundation::NumberFormatter>(control->formatter())) {
        // A control without a number formatter, or a formatter without bounds, leaves the result
        // unlimited. The minimum is applied last, so it wins if the two bounds cross.
        if (auto maximum = formatter->maximum(); maximum && *maximum < value) value = *maximum;
        if (auto minimum = formatter->minimum(); minimum && value <= *minimum) value = *minimum;
    }
    // The number goes in before the action fires, so that the action's receiver reads the new one.
    quillet::setDoubleBindingValue(*control, value);
    quillet::performAction(*control);
}

} // namespace velloran
