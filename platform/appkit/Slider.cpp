#include <appkit/Slider.h>

#include <appkit/PropertyTable.h>

#include <algorithm>
#include <cmath>

namespace appkit {

void Slider::registerProperties(PropertyTable& table) {
    table.add("minValue", &Slider::setMinValue);
    table.add("maxValue", &Slider::setMaxValue);
    table.add("sliderType", &Slider::setSliderType);
    table.add("vertical", &Slider::setVertical);
    table.add("numberOfTickMarks", &Slider::setNumberOfTickMarks);
    table.add("allowsTickMarkValuesOnly", &Slider::setAllowsTickMarkValuesOnly);
    table.add("altIncrementValue", &Slider::setAltIncrementValue);
}

double Slider::clamped(double value) const {
    value = std::clamp(value, std::min(m_min, m_max), std::max(m_min, m_max));
    if (m_tickValuesOnly && m_ticks > 1) {
        double step = (m_max - m_min) / static_cast<double>(m_ticks - 1);
        value = m_min + std::round((value - m_min) / step) * step;
    }
    return value;
}

void Slider::setObjectValue(std::any value) {
    Control::setObjectValue(std::move(value));
    setDoubleValue(Control::doubleValue());
}

void Slider::setDoubleValue(double value) {
    m_value = clamped(value);
    setNeedsDisplay();
}

void Slider::track(const std::vector<double>& values) {
    if (!isEnabled()) return;
    m_phase = TrackingPhase::began;
    trackingPhaseChanged(m_phase);
    for (double value : values) {
        m_value = clamped(value);
        m_phase = TrackingPhase::dragged;
        trackingPhaseChanged(m_phase);
        if (isContinuous()) sendActionForClick();
    }
    m_phase = TrackingPhase::ended;
    trackingPhaseChanged(m_phase);
    if (!isContinuous()) sendActionForClick();
    m_phase = TrackingPhase::none;
}

void Slider::clickValue(double value) {
    track({value});
}

} // namespace appkit
