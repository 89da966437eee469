#include <quillet/ui/WindowHelpers.h>

#include <appkit/ViewController.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

namespace quillet {

void forceEndEditing(appkit::Window& window) {
    // Resigning commits through the field's delegate; a field that refuses to resign is committed anyway.
    if (!window.makeFirstResponder(window.selfRef<appkit::Window>())) window.endEditingFor(nullptr);
}

void forceLoadIfNeeded(appkit::WindowController& controller) {
    if (!controller.isWindowLoaded()) controller.window();
}

void forceLoadIfNeeded(appkit::ViewController& controller) {
    if (!controller.isViewLoaded()) controller.view();
}

} // namespace quillet
