/*
 * Links a window and its controller through an outlet and a back pointer, and loads the window
 * from its interface file on the first window() call. A window given at creation is adopted in
 * didInit, a later one through setWindow; both mark it loaded, so window() then reads no file.
 * Teardown and replacement clear the back pointer only where it still names this controller.
 */
#include <appkit/WindowController.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/OutletTable.h>
#include <appkit/Window.h>

#include <foundation/Fatal.h>

namespace appkit {

WindowController::WindowController(const Ref<Window>& window) : m_initialWindow(window) {}

void WindowController::didInit() {
    Responder::didInit();
    if (m_initialWindow) {
        adoptWindow(m_initialWindow);
        m_initialWindow = nullptr;
        m_windowLoaded = true;
    }
}

void WindowController::deinit() {
    if (auto window = m_window.ifConnected(); window && window->windowController().get() == this)
        window->setWindowController(nullptr);
    Responder::deinit();
}

void WindowController::registerOutlets(OutletTable& table) {
    table.add("window", &WindowController::m_window);
}

void WindowController::adoptWindow(const Ref<Window>& window) {
    m_window.set(window);
    if (window) window->setWindowController(selfRef<WindowController>());
}

Ref<Window> WindowController::window() {
    // While m_loading is set, a windowWillLoad or loadWindow override may call window() without
    // starting a second load; it gets what the outlet holds so far, perhaps null.
    if (!m_windowLoaded && !m_loading) {
        m_loading = true;
        windowWillLoad();
        loadWindow();
        m_loading = false;
        m_windowLoaded = true;
        // Loading fills the outlet without going through adoptWindow, so the back pointer is set
        // here, before windowDidLoad can look at it.
        if (auto window = m_window.ifConnected()) window->setWindowController(selfRef<WindowController>());
        windowDidLoad();
    }
    return m_window.ifConnected();
}

void WindowController::setWindow(const Ref<Window>& window) {
    if (auto old = m_window.ifConnected(); old && old != window && old->windowController().get() == this)
        old->setWindowController(nullptr);
    adoptWindow(window);
    m_windowLoaded = true;
}

void WindowController::loadWindow() {
    auto name = windowNibName();
    if (name.empty())
        foundation::fatal(std::string(className()) + " has no window and no interface file to load one from");
    auto contents = InterfaceLoader::load(name, selfRef());
    m_topLevelObjects = std::move(contents.topLevelObjects);
    if (!m_window.ifConnected())
        foundation::fatal("The interface file \"" + name + "\" does not connect the window outlet of " +
                          std::string(className()));
}

void WindowController::showWindow(const Ref<foundation::Object>& sender) {
    if (auto w = window()) w->makeKeyAndOrderFront(sender);
}

void WindowController::close() {
    if (auto w = m_window.ifConnected()) w->close();
}

} // namespace appkit
