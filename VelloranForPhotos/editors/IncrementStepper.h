#pragma once

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/Stepper.h>

namespace velloran {

// A stepper that steps the number of another control (its `control`, connected by the interface file)
// rather than a value of its own. A click first rounds the control's number to `places` decimals, then
// adds or takes `incrementValue`, keeps the result within the bounds of the control's number formatter,
// writes it into the control and fires the control's own action.
//
// The stepper's own value only tells which arrow was clicked: from the configuration on, its range is
// 0 to the increment, so that a click up leaves it at its maximum and a click down at 0.
class IncrementStepper : public appkit::Stepper {
    VL_OBJECT(IncrementStepper, appkit::Stepper)
public:
    static void registerOutlets(appkit::OutletTable& table);
    static void registerProperties(appkit::PropertyTable& table);

    const foundation::Ref<appkit::Control>& control() const { return m_control.ifConnected(); }
    void setControl(const foundation::Ref<appkit::Control>& control) { m_control.set(control); }
    int places() const { return m_places; }
    void setPlaces(int places) { m_places = places; }
    double incrementValue() const { return m_incrementValue; }
    void setIncrementValue(double value) { m_incrementValue = value; }

    void awakeFromNib() override;
    void performIncrement(const foundation::Ref<foundation::Object>& sender);

protected:
    IncrementStepper() = default;
    explicit IncrementStepper(const graphics::Rect& frame) : appkit::Stepper(frame) {}
    static void registerActions(foundation::ActionTable& table);
    void didInit() override;

private:
    // Target and action, the direction range, no wrapping, autorepeat.
    void configure();

    appkit::Outlet<appkit::Control> m_control;
    int m_places{2};
    double m_incrementValue{0.1};
};

} // namespace velloran
