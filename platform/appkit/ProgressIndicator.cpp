#include <appkit/ProgressIndicator.h>

#include <appkit/PropertyTable.h>

#include <algorithm>

namespace appkit {

void ProgressIndicator::registerProperties(PropertyTable& table) {
    table.add("style", &ProgressIndicator::setStyle);
    table.add("indeterminate", &ProgressIndicator::setIndeterminate);
    table.add("minValue", &ProgressIndicator::setMinValue);
    table.add("maxValue", &ProgressIndicator::setMaxValue);
    table.add("doubleValue", &ProgressIndicator::setDoubleValue);
    table.add("displayedWhenStopped", &ProgressIndicator::setDisplayedWhenStopped);
    table.add("controlSize", &ProgressIndicator::setControlSize);
}

void ProgressIndicator::setDoubleValue(double value) {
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

bool ProgressIndicator::isShowing() const {
    return !isHiddenOrHasHiddenAncestor() && (m_animating || m_displayedWhenStopped);
}

} // namespace appkit
