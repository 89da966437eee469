/*
 * Stores the state of a progress bar or spinner and draws it through StylePainter. The properties
 * can be set from an interface file. Starting, stopping or changing the value asks for a redraw,
 * and draw then decides from the stored state whether and what to paint.
 */
#include <appkit/ProgressIndicator.h>

#include <appkit/PropertyTable.h>
#include <appkit/StylePainter.h>

#include <algorithm>

namespace appkit {

void ProgressIndicator::registerProperties(PropertyTable& table) {
    table.add("style", &ProgressIndicator::setStyle);
    table.add("indeterminate", &ProgressIndicator::setIndeterminate);
    table.add("minValue", &ProgressIndicator::setMinValue);
    table.add("maxValue", &ProgressIndicator::setMaxValue);
    // Properties are applied in the file's order and the value is clamped on arrival, so the
    // bounds belong before it: 150 written ahead of a maxValue of 200 is cut to the default
    // maximum, 100.
    table.add("doubleValue", &ProgressIndicator::setDoubleValue);
    table.add("displayedWhenStopped", &ProgressIndicator::setDisplayedWhenStopped);
    table.add("controlSize", &ProgressIndicator::setControlSize);
}

void ProgressIndicator::setDoubleValue(double value) {
    // std::clamp needs its low bound first, hence the min and max for reversed bounds: with m_min
    // 10 and m_max 0, a value of 12 becomes 10.
    m_value = std::clamp(value, std::min(m_min, m_max), std::max(m_min, m_max));
    setNeedsDisplay();
}

void ProgressIndicator::startAnimation(const Ref<foundation::Object>&) {
    m_animating = true;
    setNeedsDisplay();
}

void ProgressIndicator::stopAnimation(const Ref<foundation::Object>&) {
    m_animating = false;
    setNeedsDisplay();
}

void ProgressIndicator::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    if (!isShowing()) return;
    if (m_style == ProgressIndicatorStyle::spinning) {
        StylePainter::paintSpinner(context, bounds());
        return;
    }
    // Left empty for an indeterminate bar and for equal bounds, which would divide by zero.
    // Otherwise bounds 0 and 100 with value 25 give 0.25.
    std::optional<double> fraction;
    if (!m_indeterminate && m_max != m_min) fraction = (m_value - m_min) / (m_max - m_min);
    StylePainter::paintProgressBar(context, bounds(), fraction);
}

bool ProgressIndicator::isShowing() const {
    return !isHiddenOrHasHiddenAncestor() && (m_animating || m_displayedWhenStopped);
}

} // namespace appkit
