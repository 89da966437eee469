/*
 * Short call sequences on a control, field or button that the caller passes in; nothing is kept
 * between calls.
 */
#include <quillet/ui/ControlHelpers.h>

#include <appkit/Button.h>
#include <appkit/Control.h>
#include <appkit/MenuItem.h>
#include <appkit/TextField.h>

#include <foundation/NumberFormatter.h>

namespace quillet {

void setDoubleBindingValue(appkit::Control& control, double value) {
    control.setDoubleValue(value);
    // The push takes no number of its own, so the control must hold the new one first.
    control.pushValueToBinding(appkit::Control::valueBinding);
}

void performAction(appkit::Control& control) {
    control.sendAction(control.action(), control.target());
}

void setIntegerMinMax(appkit::TextField& field, long minimum, long maximum) {
    // A formatter of another type fails this cast just as a missing one does and is replaced; an
    // existing number formatter is changed in place, so other fields sharing it get the new limits
    // too.
    auto formatter = foundation::dynamicCast<foundation::NumberFormatter>(field.formatter());
    if (!formatter) {
        formatter = foundation::make<foundation::NumberFormatter>();
        field.setFormatter(formatter);
    }
    formatter->setMinimumFractionDigits(0);
    formatter->setMaximumFractionDigits(0);
    formatter->setMinimum(static_cast<double>(minimum));
    formatter->setMaximum(static_cast<double>(maximum));
}

void setOnIf(appkit::Button& button, bool condition) {
    button.setState(condition ? appkit::ControlStateValue::on : appkit::ControlStateValue::off);
}

foundation::Ref<appkit::MenuItem> menuItem(std::string title, long tag) {
    auto item = foundation::make<appkit::MenuItem>(std::move(title));
    item->setTag(tag);
    return item;
}

} // namespace quillet
