#include "Desktop.h"

namespace screentest {

Desktop::Desktop(const Options& options) : m_server(options.width, options.height) {
    if (options.sessionBus == SessionBusUse::ofItsOwn) m_bus = std::make_unique<SessionBus>();
    if (options.windowManagement == WindowManagement::openbox)
        m_windowManager = std::make_unique<WindowManager>(m_server);
}

std::map<std::string, std::string> Desktop::environment() const {
    std::map<std::string, std::string> environment;
    if (m_bus) environment["DBUS_SESSION_BUS_ADDRESS"] = m_bus->address();
    return environment;
}

std::string nameOf(WindowManagement windowManagement) {
    switch (windowManagement) {
    case WindowManagement::none:
        return "noWindowManager";
    case WindowManagement::openbox:
        return "openbox";
    }
    return "unknown";
}

void PrintTo(WindowManagement windowManagement, std::ostream* out) {
    *out << nameOf(windowManagement);
}

} // namespace screentest
