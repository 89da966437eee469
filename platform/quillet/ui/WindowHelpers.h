#pragma once

#include <appkit/Forward.h>

namespace quillet {

// Commits the text being edited in the window (the field editor's), even when the field would rather
// keep editing, so that an action reads what the user typed. The window keeps no text field focused.
void forceEndEditing(appkit::Window& window);

// Ends the window with a response: a sheet ends on its parent with the code, an application-modal
// window stops its session with it, and any other window simply closes.
void close(appkit::Window& window, appkit::ModalResponse code);

// Loads the window (or view) now when it is not loaded yet; nothing more when it is.
void forceLoadIfNeeded(appkit::WindowController& controller);
void forceLoadIfNeeded(appkit::ViewController& controller);

} // namespace quillet
