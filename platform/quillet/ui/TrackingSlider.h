#pragma once

#include <appkit/Slider.h>

#include <functional>

namespace quillet {

// A slider that tells its handler about every step of a drag: when it begins (the value still as it
// was), at each new value, and when it ends. The handler reads the phase from trackingPhase().
class TrackingSlider : public appkit::Slider {
    VL_OBJECT(TrackingSlider, appkit::Slider)
public:
    using Handler = std::function<void(TrackingSlider& slider)>;

    void setTrackingHandler(Handler handler) { m_handler = std::move(handler); }

protected:
    TrackingSlider() = default;
    void trackingPhaseChanged(appkit::TrackingPhase phase) override;

private:
    Handler m_handler;
};

// Makes the user-interface classes of this library known by name to interface files; call once at
// start-up, after appkit's.
void registerUIClasses();

} // namespace quillet
