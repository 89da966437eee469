#pragma once

#include <appkit/Forward.h>

#include <foundation/Object.h>

#include <graphics/Geometry.h>

namespace appkit {

// A monitor of the desktop, as the window server gives it, in points with y down from the top-left of
// the whole desktop: its frame, the part windows may use (visibleFrame: without the panels and docks,
// the desktop's work area) and the pixels a point. Without a window server there is none.
class Screen : public foundation::Object {
    VL_OBJECT(Screen, foundation::Object)
public:
    // The monitor a new window opens on: the one under the pointer, else the first.
    static Ref<Screen> main();

    const graphics::Rect& frame() const { return m_frame; }
    const graphics::Rect& visibleFrame() const { return m_visibleFrame; }
    double backingScaleFactor() const { return m_scale; }

protected:
    Screen(const graphics::Rect& frame, const graphics::Rect& visibleFrame, double scale)
        : m_frame(frame), m_visibleFrame(visibleFrame), m_scale(scale) {}

private:
    graphics::Rect m_frame;
    graphics::Rect m_visibleFrame;
    double m_scale{1};
};

} // namespace appkit
