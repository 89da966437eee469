#pragma once

#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace screen {

// Words for the person through the desktop's notification service: org.freedesktop.Notifications on the
// session bus, asked without waiting for its answer. Without a session bus, or with no service on it,
// nothing shows and nothing fails; the program never starts a bus of its own for it.
class ScreenNotifications {
public:
    ScreenNotifications() = default;
    ~ScreenNotifications();
    ScreenNotifications(const ScreenNotifications&) = delete;
    ScreenNotifications& operator=(const ScreenNotifications&) = delete;

    void deliver(const std::string& title, const std::string& body);
    // What is on its way leaves before the program ends.
    void flush();

    static constexpr const char* applicationName = "Velloran for Photos";
    static constexpr const char* iconName = "velloran-photos";

private:
    GDBusConnection* m_bus{nullptr};
    bool m_triedBus{false};
};

} // namespace screen
