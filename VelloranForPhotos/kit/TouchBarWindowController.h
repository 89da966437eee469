#pragma once

#include <quillet/Forward.h>

#include <appkit/WindowController.h>

#include <string>

namespace velloran {

// A window controller whose touch bar comes from a builder it owns. The builder is made with the
// controller; the subclass fills it (usually from windowDidLoad(), which then clears the touch bar the
// window may have asked for early) and refreshes it when its state changes, and makeTouchBar() answers
// the builder's bar.
//
// It declares no class name of its own: to interface files and the host its subclasses are window
// controllers, as they were before they shared it.
class TouchBarWindowController : public appkit::WindowController {
public:
    const foundation::Ref<quillet::DynamicTouchBar>& dynamicTouchBar() const { return m_dynamicTouchBar; }

    foundation::Ref<appkit::TouchBar> makeTouchBar() override;

protected:
    explicit TouchBarWindowController(std::string windowNibName);
    void didInit() override;

private:
    foundation::Ref<quillet::DynamicTouchBar> m_dynamicTouchBar;
};

} // namespace velloran
