/*
 * Builds a test's desktop in dependency order: the X server, then the session bus, then the window
 * manager, which is given the bus's address through environment().
 */
#include "Desktop.h"

namespace screentest {

Desktop::Desktop(const Options& options) : m_server(options.width, options.height) {
    // xfwm4 gets a bus even when the options ask for none.
    if (options.sessionBus == SessionBusUse::ofItsOwn || options.windowManagement == WindowManagement::xfwm4)
        m_bus = std::make_unique<SessionBus>();
    if (options.windowManagement != WindowManagement::none)
        m_windowManager = std::make_unique<WindowManager>(m_server, options.windowManagement, environment());
}

std::map<std::string, std::string> Desktop::environment() const {
    std::map<std::string, std::string> environment;
    if (m_bus) environment["DBUS_SESSION_BUS_ADDRESS"] = m_bus->address();
    return environment;
}

} // namespace screentest
