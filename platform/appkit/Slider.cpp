/*
 * Keeps a number within a range and lets the user change it by dragging a knob or a dial. Mouse
 * events pass through trackTo, which turns the point into a value with valueAt, fits it with
 * clamped and reports the phase. For a linear slider, knobRect does the reverse and turns the
 * value into a place. A continuous slider sends its action during the drag, any other one when it
 * ends. The phase is none between drags.
 */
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
    // The two limits are sorted first, since std::clamp needs the lower one before the higher.
    value = std::clamp(value, std::min(m_min, m_max), std::max(m_min, m_max));
    if (m_tickValuesOnly && m_ticks > 1) {
        // The ticks include both ends, so five ticks from 0 to 10 are 2.5 apart, and 6 becomes 5:
        // 6 / 2.5 = 2.4 rounds to 2 steps. With a single tick the division would be by zero, hence
        // the test for more than one.
        double step = (m_max - m_min) / static_cast<double>(m_ticks - 1);
        value = m_min + std::round((value - m_min) / step) * step;
    }
    return value;
}

void Slider::setObjectValue(std::any value) {
    Control::setObjectValue(std::move(value));
    setDoubleValue(Control::doubleValue());
}

// Setting the value in code redraws the slider but sends no action.
void Slider::setDoubleValue(double value) {
    m_value = clamped(value);
    setNeedsDisplay();
}

// Plays a whole drag from a list of values, with the same phases as the mouse. A continuous slider
// sends the action for each value, even a repeated one; any other sends it once at the end, even
// for an empty list.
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

void Slider::mouseDown(const Event& event) {
    if (!isEnabled()) return;
    m_phase = TrackingPhase::began;
    trackingPhaseChanged(m_phase);
    trackTo(event);
}

void Slider::mouseDragged(const Event& event) {
    // The phase is none if the press was never taken, as on a disabled slider, so the drag is
    // ignored.
    if (m_phase == TrackingPhase::none) return;
    trackTo(event);
}

void Slider::mouseUp(const Event& event) {
    if (m_phase == TrackingPhase::none) return;
    trackTo(event);
    m_phase = TrackingPhase::ended;
    trackingPhaseChanged(m_phase);
    // The action goes out even if the value did not change, and the phase is reset only after it.
    if (!isContinuous()) sendActionForClick();
    m_phase = TrackingPhase::none;
}

void Slider::trackTo(const Event& event) {
    const double value = clamped(valueAt(convertPointFrom(event.locationInWindow, nullptr)));
    const bool changed = value != m_value;
    m_value = value;
    m_phase = TrackingPhase::dragged;
    trackingPhaseChanged(m_phase);
    // The phase is reported for each movement, but a redraw and an action need a new value. With
    // tick values only, small movements often end on the same tick.
    if (!changed) return;
    setNeedsDisplay();
    if (isContinuous()) sendActionForClick();
}

double Slider::valueAt(graphics::Point point) const {
    const auto b = bounds();
    double fraction = 0;
    if (m_type == SliderType::circular) {
        // The least at the top, growing clockwise, as drawn.
        const double up = isFlipped() ? -1 : 1;
        // Passing x before y to atan2 puts zero at the top and makes the angle grow clockwise. A
        // point to the right gives a fraction of 0.25; one to the left gives -π/2, which becomes
        // 3π/2, or 0.75.
        double angle = std::atan2(point.x - b.midX(), up * (point.y - b.midY()));
        if (angle < 0) angle += 2 * M_PI;
        fraction = angle / (2 * M_PI);
    } else {
        const auto knob = knobRect();
        if (m_vertical) {
            const double travel = b.height() - knob.height();
            const double fromBottom = isFlipped() ? b.maxY() - point.y : point.y - b.minY();
            fraction = travel > 0 ? (fromBottom - knob.height() / 2) / travel : 0;
        } else {
            const double travel = b.width() - knob.width();
            // The knob's centre follows the mouse, so half a knob is taken off. In a slider 118
            // wide with an 18-point knob, travel is 100 and x = 59 gives 0.5.
            fraction = travel > 0 ? (point.x - b.minX() - knob.width() / 2) / travel : 0;
        }
    }
    return m_min + std::clamp(fraction, 0.0, 1.0) * (m_max - m_min);
}

graphics::Rect Slider::knobRect() const {
    auto b = bounds();
    if (m_type == SliderType::circular) {
        double side = std::max(0.0, std::min(b.width(), b.height()) - 2);
        return graphics::Rect(0, 0, side, side).centered(b);
    }
    double across = m_vertical ? b.width() : b.height();
    // The knob leaves a point free on each side and grows to 18 at most: a slider 16 high has a
    // knob of 14.
    double knob = std::clamp(across - 2, 0.0, 18.0);
    // An empty range puts the knob at the start instead of dividing by zero, and the clamp keeps
    // it inside the bounds if m_value lies outside the range.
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
        // The dial's rectangle does not depend on the value, so the fraction is passed separately;
        // for a linear slider, the place of the knob already holds it.
        double fraction = m_max > m_min ? std::clamp((m_value - m_min) / (m_max - m_min), 0.0, 1.0) : 0.0;
        StylePainter::paintCircularSlider(context, knobRect(), fraction, isFlipped(), isEnabled());
        return;
    }
    StylePainter::paintLinearSlider(context, bounds(), knobRect(), m_vertical, isFlipped(), m_ticks,
                                    isEnabled());
}

} // namespace appkit
