#pragma once

namespace appkit {
class ViewController;
class Window;
class WindowController;
} // namespace appkit

namespace quillet {

// Commits the text being edited in the window (the field editor's), even when the field would rather
// keep editing, so that an action reads what the user typed. The window keeps no text field focused.
void forceEndEditing(appkit::Window& window);

// Loads the window (or view) now when it is not loaded yet; nothing more when it is.
void forceLoadIfNeeded(appkit::WindowController& controller);
void forceLoadIfNeeded(appkit::ViewController& controller);

} // namespace quillet
