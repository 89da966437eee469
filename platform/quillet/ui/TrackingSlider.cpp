/*
 * Passes a slider's tracking phases, except none, to its handler and registers the class with the
 * interface registry.
 */
#include <quillet/ui/TrackingSlider.h>

#include <appkit/InterfaceRegistry.h>

namespace quillet {

void TrackingSlider::trackingPhaseChanged(appkit::TrackingPhase phase) {
    if (phase == appkit::TrackingPhase::none || !m_handler) return;
    // Calling a copy lets the handler replace or clear m_handler while it runs.
    auto handler = m_handler;
    handler(*this);
}

void registerUIClasses() {
    appkit::InterfaceRegistry::registerClass<TrackingSlider>();
}

} // namespace quillet
