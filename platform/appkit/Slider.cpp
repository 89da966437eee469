#include <appkit/Slider.h>

#include <appkit/PropertyTable.h>
#include <appkit/StylePainter.h>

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

graphics::Rect Slider::knobRect() const {
    auto b = bounds();
    if (m_type == SliderType::circular) {
        double side = std::max(0.0, std::min(b.width(), b.height()) - 2);
        return graphics::Rect(0, 0, side, side).centered(b);
    }
    double across = m_vertical ? b.width() : b.height();
    double knob = std::clamp(across - 2, 0.0, 18.0);
    double fraction = m_max > m_min ? std::clamp((m_value - m_min) / (m_max - m_min), 0.0, 1.0) : 0.0;
    if (m_vertical) {
        // The least value is at the bottom, as the user sees it.
        double travel = std::max(0.0, b.height() - knob);
        double y = isFlipped() ? b.maxY() - knob - fraction * travel : b.minY() + fraction * travel;
        return {b.midX() - knob / 2, y, knob, knob};
    }
    double travel = std::max(0.0, b.width() - knob);
    return {b.minX() + fraction * travel, b.midY() - knob / 2, knob, knob};
}

void Slider::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    if (m_type == SliderType::circular) {
        double fraction = m_max > m_min ? std::clamp((m_value - m_min) / (m_max - m_min), 0.0, 1.0) : 0.0;
        StylePainter::paintCircularSlider(context, knobRect(), fraction, isFlipped(), isEnabled());
        return;
    }
    StylePainter::paintLinearSlider(context, bounds(), knobRect(), m_vertical, isFlipped(), m_ticks,
                                    isEnabled());
}

} // namespace appkit
