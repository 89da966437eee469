/*
 * Keeps a number within a range and moves it by one increment for each press on the upper or lower
 * half, then sends the action. Values set by code go through setDoubleValue(), which limits them.
 */
#include <appkit/Stepper.h>

#include <appkit/PropertyTable.h>
#include <appkit/StylePainter.h>

#include <algorithm>

namespace appkit {

void Stepper::registerProperties(PropertyTable& table) {
    table.add("minValue", &Stepper::setMinValue);
    table.add("maxValue", &Stepper::setMaxValue);
    table.add("increment", &Stepper::setIncrement);
    table.add("valueWraps", &Stepper::setValueWraps);
    table.add("autorepeat", &Stepper::setAutorepeat);
}

void Stepper::setObjectValue(std::any value) {
    // The base class turns the value into a number; its doubleValue() is named in full because the
    // override here returns m_value.
    Control::setObjectValue(std::move(value));
    setDoubleValue(Control::doubleValue());
}

void Stepper::setDoubleValue(double value) {
    // Ordering the two ends first keeps std::clamp valid when the minimum is above the maximum.
    m_value = std::clamp(value, std::min(m_min, m_max), std::max(m_min, m_max));
    setNeedsDisplay();
    didChangeValue(objectValueKeyPath);
}

void Stepper::stepUp() {
    if (!isEnabled()) return;
    // Wrapping lands on the minimum and drops the excess: from 50 by 25 with a maximum of 59 gives
    // the minimum, not 15 past it.
    if (m_wraps && m_value + m_increment > m_max)
        m_value = m_min;
    else
        m_value = std::min(m_value + m_increment, m_max);
    sendActionForClick();
}

void Stepper::stepDown() {
    if (!isEnabled()) return;
    if (m_wraps && m_value - m_increment < m_min)
        m_value = m_max;
    else
        m_value = std::max(m_value - m_increment, m_min);
    sendActionForClick();
}

void Stepper::mouseDown(const Event& event) {
    auto point = convertPointFrom(event.locationInWindow, nullptr);
    auto b = bounds();
    bool upper = isFlipped() ? point.y < b.midY() : point.y >= b.midY();
    if (upper)
        stepUp();
    else
        stepDown();
}

void Stepper::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    StylePainter::paintStepper(context, bounds(), isFlipped(), isEnabled());
}

} // namespace appkit
