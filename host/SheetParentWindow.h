#pragma once

#include <appkit/Forward.h>
#include <appkit/Window.h>

#include <foundation/Object.h>

#include <graphics/Geometry.h>

#include <string>

namespace host {

// Ends the sheets the window shows, the innermost first, each as Cancel, and the ones queued behind
// them: a person who closes a window leaves no sheet of it waiting for an answer.
void endAttachedSheets(appkit::Window& window);

// A plain window of the host's for a sheet to hang from. Closing it ends its sheets as Cancel; it lives
// while it shows.
class SheetParentWindow : public foundation::Object, public appkit::WindowDelegate {
    VL_OBJECT(SheetParentWindow, foundation::Object)
public:
    // A titled, closable window with an empty content view of the size, in front.
    static foundation::Ref<appkit::Window> open(graphics::Size size, std::string title);

    bool windowShouldClose(appkit::Window& window) override;
    void windowWillClose(appkit::Window& window) override;

protected:
    SheetParentWindow() = default;

private:
    foundation::Ref<appkit::Window> m_window;
};

} // namespace host
