/*
 * These helpers end text editing in a window, close a window in the way it was shown, and load a
 * controller's window or view ahead of use.
 */
#include <quillet/ui/WindowHelpers.h>

#include <appkit/Application.h>
#include <appkit/ViewController.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

namespace quillet {

void forceEndEditing(appkit::Window& window) {
    // Resigning commits through the field's delegate; a field that refuses to resign is committed anyway.
    if (!window.makeFirstResponder(window.selfRef<appkit::Window>())) window.endEditingFor(nullptr);
}

void close(appkit::Window& window, appkit::ModalResponse code) {
    auto self = window.selfRef<appkit::Window>();
    // Checked first, so a sheet's code goes to its parent and never to stopModal().
    if (auto parent = window.sheetParent()) {
        parent->endSheet(self, code);
        return;
    }
    auto& application = *appkit::Application::shared();
    if (application.modalWindow() == self) {
        application.stopModal(code);
        window.close();
        return;
    }
    window.close();
}

void forceLoadIfNeeded(appkit::WindowController& controller) {
    // The getter is called for its loading; its result is not needed.
    if (!controller.isWindowLoaded()) controller.window();
}

void forceLoadIfNeeded(appkit::ViewController& controller) {
    if (!controller.isViewLoaded()) controller.view();
}

} // namespace quillet
