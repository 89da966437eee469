/*
 * Adds four behaviour flags to a window and declines the role of main window whatever they say.
 * Setting a flag stores it and does nothing else, so a panel already on screen is not changed by
 * the setter itself.
 */
#pragma once

#include <appkit/Window.h>

namespace appkit {

// A window that floats, becomes key but not main, and may hide when the application goes inactive.
class Panel : public Window {
    VL_OBJECT(Panel, Window)
public:
    bool isFloatingPanel() const { return m_floating; }
    void setFloatingPanel(bool floating) { m_floating = floating; }
    bool hidesOnDeactivate() const { return m_hidesOnDeactivate; }
    void setHidesOnDeactivate(bool flag) { m_hidesOnDeactivate = flag; }
    bool becomesKeyOnlyIfNeeded() const { return m_becomesKeyOnlyIfNeeded; }
    void setBecomesKeyOnlyIfNeeded(bool flag) { m_becomesKeyOnlyIfNeeded = flag; }
    bool worksWhenModal() const { return m_worksWhenModal; }
    void setWorksWhenModal(bool flag) { m_worksWhenModal = flag; }
    bool canBecomeMainWindow() const override { return false; }

protected:
    Panel() = default;
    Panel(const graphics::Rect& contentRect, WindowStyleMask style) : Window(contentRect, style) {}

private:
    bool m_floating{false};
    // The one flag that starts on; a panel meant to stay visible while the application is inactive
    // must clear it.
    bool m_hidesOnDeactivate{true};
    bool m_becomesKeyOnlyIfNeeded{false};
    bool m_worksWhenModal{false};
};

} // namespace appkit
