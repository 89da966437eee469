#include "ScreenNotifications.h"

#include <appkit/ScreenModule.h>

#include <foundation/Log.h>

#include <gio/gio.h>

#include <cstdlib>

namespace screen {

namespace {

// How long the service may take to answer; the program does not wait for it.
constexpr int callTimeoutMilliseconds = 5000;

} // namespace

ScreenNotifications::~ScreenNotifications() {
    if (m_bus) g_object_unref(m_bus);
}

void ScreenNotifications::deliver(const std::string& title, const std::string& body) {
    if (!m_triedBus) {
        m_triedBus = true;
        // Without an address GIO would start a bus through X11 of its own: a desktop without one has none.
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (!address || !*address) return;
        GError* error = nullptr;
        m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!m_bus) {
            foundation::Log::info(std::string("no session bus for notifications: ") + error->message);
            g_error_free(error);
            return;
        }
    }
    if (!m_bus) return;
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // The desktop ties the word to the program's entry, its icon and its settings, by the entry's name:
    // the application id, without ".desktop".
    if (const auto& entry = appkit::ScreenModule::applicationID(); !entry.empty())
        g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(entry.c_str()));
    g_dbus_connection_call(
        m_bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.Notifications", "Notify",
        g_variant_new("(susssasa{sv}i)", applicationName, 0u, iconName, title.c_str(), body.c_str(), &actions,
                      &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, callTimeoutMilliseconds, nullptr,
        [](GObject* bus, GAsyncResult* result, gpointer) {
            GError* error = nullptr;
            GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
            if (answer) g_variant_unref(answer);
            // No service on the bus: the word is simply not shown.
            if (error) {
                foundation::Log::info(std::string("notification not shown: ") + error->message);
                g_error_free(error);
            }
        },
        nullptr);
}

void ScreenNotifications::flush() {
    if (m_bus) g_dbus_connection_flush_sync(m_bus, nullptr, nullptr);
}

} // namespace screen
