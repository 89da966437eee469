#pragma once

#include "Forward.h"

#include <appkit/Forward.h>

namespace screen {

// What the parts of the backend (windows, surfaces, input, menus, file choosers, the clipboard) need of
// the window server that holds them, and no more: the one scratch image, which window on the screen shows
// a model window, and the view dump's turn. GtkWindowServer gives them; a part takes this instead, so that
// it sees neither the other parts nor GTK's window bookkeeping.
class ScreenServices {
public:
    // The image the windows draw their frames in, in turn.
    virtual ScreenScratch& scratch() = 0;
    // The window on the screen that shows a model window (or a popover's content); null when none does.
    virtual ScreenWindow* screenWindow(const appkit::Window& window) const = 0;
    // Input came or work was queued: the model's loop runs it, and the view dump is rewritten after.
    virtual void noteActivity() = 0;
    // A window's frame reached the screen; showsChanges when it shows what the model changed rather than
    // only what GTK asked to paint again. The view dump waits for such frames.
    virtual void didDraw(bool showsChanges) = 0;

protected:
    ScreenServices() = default;
    ~ScreenServices() = default;
    ScreenServices(const ScreenServices&) = delete;
    ScreenServices& operator=(const ScreenServices&) = delete;
};

} // namespace screen
